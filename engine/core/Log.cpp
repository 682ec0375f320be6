/*
 * Copies each message to every live capture and prints it to stderr if its level reaches the echo
 * threshold. One mutex guards the threshold, the capture buffers and the id counter. A LogCapture
 * holds only an id; its lines live in the shared state from its constructor to its destructor.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

namespace engine {
namespace {
LogLevel InitialEcho() {
    const char* env = std::getenv("SLICEWAY_LOG");
    // Only the exact value "debug" lowers the threshold; unset or anything else means Info.
    return env && std::string_view(env) == "debug" ? LogLevel::Debug : LogLevel::Info;
}
struct LogState {
    std::mutex mutex;
    LogLevel echo = InitialEcho();
    int nextSink = 1;
    std::map<int, std::vector<LogLine>> captures;
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

void SetLogEchoLevel(LogLevel level) {
    std::lock_guard lock(State().mutex);
    State().echo = level;
}

bool LogDebugEnabled() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.echo == LogLevel::Debug || !s.captures.empty();
}

void LogMessage(LogLevel level, const std::string& message) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Runs before the threshold test, so captures also get lines that stderr skips.
    for (auto& [id, lines] : s.captures) lines.push_back({level, message});
    if (level >= s.echo) {
        const char* tag = level == LogLevel::Error     ? "error: "
                          : level == LogLevel::Warning ? "warning: "
                          : level == LogLevel::Debug   ? "debug: "
                                                       : "";
        std::fprintf(stderr, "%s%s\n", tag, message.c_str());
    }
}

LogCapture::LogCapture() {
    std::lock_guard lock(State().mutex);
    m_sink = State().nextSink++;
    // Indexing creates the empty buffer, which is what makes LogMessage start recording for this
    // id.
    State().captures[m_sink];
}
LogCapture::~LogCapture() {
    std::lock_guard lock(State().mutex);
    State().captures.erase(m_sink);
}
std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(State().mutex);
    // The copy is made under the lock, so the caller can read it while other threads log.
    return State().captures[m_sink];
}
bool LogCapture::Contains(std::string_view text) const {
    return Count(text) > 0;
}
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(State().mutex);
    auto& lines = State().captures[m_sink];
    // Counts matching lines, not occurrences: a line holding the text twice adds one.
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) {
        return l.text.find(text) != std::string::npos;
    }));
}
void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    State().captures[m_sink].clear();
}

}  // namespace engine
