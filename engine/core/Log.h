#pragma once
// The engine log. Messages are formatted with the composite formatter ("{0}") and go to stderr and to any
// attached sinks. Thread-safe.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Format.h"

namespace engine {

/// Debug is for detail a developer asks for (SLICEWAY_LOG=debug); stderr shows Info and above by default.
enum class LogLevel { Debug, Info, Warning, Error };

void LogMessage(LogLevel level, const std::string& message);
/// True while stderr echoes Debug or a capture is attached.
bool LogDebugEnabled();

template <class... A>
void LogDebug(std::string_view format, const A&... args) {
    if (!LogDebugEnabled()) return;  // detail is not even formatted unless someone listens
    LogMessage(LogLevel::Debug, Format(format, args...));
}
template <class... A>
void LogInfo(std::string_view format, const A&... args) {
    LogMessage(LogLevel::Info, Format(format, args...));
}
template <class... A>
void LogWarning(std::string_view format, const A&... args) {
    LogMessage(LogLevel::Warning, Format(format, args...));
}
template <class... A>
void LogError(std::string_view format, const A&... args) {
    LogMessage(LogLevel::Error, Format(format, args...));
}

/// Minimum level printed to stderr (sinks see everything).
void SetLogEchoLevel(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

/// Collects every log line while alive; used by tests and the content checker.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<LogLine> Lines() const;
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    void Clear();

  private:
    int m_sink = 0;
};

}  // namespace engine
