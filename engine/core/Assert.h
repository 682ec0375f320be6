#pragma once
// Two tiers for programmer errors.
//   ENGINE_ASSERT(cond, "message")  debug builds: logs the message with file and line, then aborts.
//                                   release builds: compiled out (the condition is not evaluated).
//   ENGINE_CHECK(cond, "message")   every build: evaluates to the condition; when it is false the message is
//                                   logged once per call site and the caller returns a safe value, e.g.
//                                   `if (!ENGINE_CHECK(id, "stale body id")) return {};`. It never aborts, so
//                                   refusals stay testable in debug and sanitizer builds.
// Errors in content, files and services are not programmer errors: they are logged with the quoted message
// and reported as a false or empty result, never asserted.
#include <atomic>

namespace engine::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);
void CheckFailed(const char* condition, const char* message, const char* file, int line);
}  // namespace engine::detail

#ifndef NDEBUG
#define ENGINE_ASSERT(cond, message) \
    ((cond) ? void(0) : ::engine::detail::AssertFailed(#cond, message, __FILE__, __LINE__))
#else
#define ENGINE_ASSERT(cond, message) ((void)0)
#endif

// Each expansion is its own lambda type, so "once" is per call site.
#define ENGINE_CHECK(cond, message)                                                              \
    (static_cast<bool>(cond) ? true : ([](const char* c, const char* m) {                        \
        static std::atomic<bool> s_reported{false};                                              \
        if (!s_reported.exchange(true)) ::engine::detail::CheckFailed(c, m, __FILE__, __LINE__); \
        return false;                                                                            \
    }(#cond, message)))
