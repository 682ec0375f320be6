/*
 * The per-frame update polls the configuration source and holds back while it is unready and any
 * deadline is unexpired. It then runs the subclass's ApplyValues(), whose mapping calls fetch
 * text, parse numbers, and read or write the preferences. Those calls share the log string and two
 * counters, which are cleared just before the mapping and reported right after it. The event is
 * queued last, once the fields are filled and the preferences flushed.
 */
#include "kit/remote/AnalyticsRemoteVarsBase.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace kit {

namespace {

// The result is a view into the caller's text, so it is valid only as long as that text. The casts
// matter because isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// Changing the prefix would orphan numbers already stored on devices. Both number overloads share
// it: "speed" is stored as "maxspeed" either way.
std::string CacheKey(std::string_view key) {
    return "max" + std::string(key);
}

// Gives the shortest text that reads back as the same float, 0.1f as "0.1"; that always fits 32
// characters, so the error code is not checked.
std::string FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

constexpr const char* kFromCache = "fromCache :  ";
constexpr const char* kFromServer = "fromServer :  ";

}  // namespace

bool AnalyticsRemoteVarsBase::IsSourceStringValid(std::string_view key) {
    if (Trim(key).empty()) {
        engine::LogError("invalid string");
        return false;
    }
    // The untrimmed length counts, spaces included: 12 characters pass, 13 fail.
    if (key.size() > static_cast<size_t>(KEY_MAX_LENGTH)) {
        engine::LogError("Remote key '{0}' is {1} characters long; keys may have at most {2}", key,
                         key.size(), KEY_MAX_LENGTH);
        return false;
    }
    return true;
}

std::optional<int32_t> AnalyticsRemoteVarsBase::ParseInt(std::string_view text) {
    text = Trim(text);
    // from_chars accepts a minus sign but no plus.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int32_t value = 0;
    // from_chars never looks at the locale.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check rejects partial matches: "12abc" stops after 12 and "1.5" at the dot, so both
    // give nullopt.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<float> AnalyticsRemoteVarsBase::ParseFloat(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", hence the finite check.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

const engine::services::RemoteConfigSource* AnalyticsRemoteVarsBase::Source() const {
    return m_source ? m_source : engine::services::RemoteConfig::Current();
}

// Empty text stands for both a missing source and a key without a value; MapValue falls back to
// the cache on either.
std::string AnalyticsRemoteVarsBase::ServerValue(std::string_view key) const {
    auto* source = Source();
    return source ? source->GetString(key, "") : std::string();
}

void AnalyticsRemoteVarsBase::MapValue(std::string_view key, int32_t& target) {
    if (!IsSourceStringValid(key)) return;
    std::string value = ServerValue(key);
    const char* label = kFromCache;
    if (value.empty()) {
        // Passing target as the default keeps its current value when nothing is cached.
        target = engine::Preferences::GetInt(CacheKey(key), target);
    } else {
        // Any non-empty text counts as a server value, so "abc" stores 0 over a cached 7.
        target = ParseInt(value).value_or(0);
        engine::Preferences::SetInt(CacheKey(key), target);
        label = kFromServer;
    }
    // Compares pointers, not text, so label must be one of the two constants.
    ++(label == kFromServer ? m_fromServer : m_fromCache);
    DebugLogString += "\n" + std::string(label) + std::string(key) + " : " + std::to_string(target);
}

void AnalyticsRemoteVarsBase::MapValue(std::string_view key, float& target) {
    if (!IsSourceStringValid(key)) return;
    std::string value = ServerValue(key);
    const char* label = kFromCache;
    if (value.empty()) {
        target = engine::Preferences::GetFloat(CacheKey(key), target);
    } else {
        target = ParseFloat(value).value_or(0.0f);
        engine::Preferences::SetFloat(CacheKey(key), target);
        label = kFromServer;
    }
    ++(label == kFromServer ? m_fromServer : m_fromCache);
    DebugLogString += "\n" + std::string(label) + std::string(key) + " : " + FloatText(target);
}

void AnalyticsRemoteVarsBase::MapStringValue(std::string_view key, std::string& target) {
    if (!IsSourceStringValid(key)) return;
    // Unlike MapValue, this overwrites a default held in target even when there is no value.
    target = ServerValue(key);
    ++m_fromServer;
    DebugLogString += "\n" + std::string(kFromServer) + std::string(key) +
                      (target.empty() ? std::string(" : <empty string>") : " : " + target);
}

void AnalyticsRemoteVarsBase::ShowDebugString(const std::string& text) {
    if (auto* label = m_debugLabel.Get()) label->SetText(text);
}

void AnalyticsRemoteVarsBase::OnUpdate() {
    if (m_variablesApplied) return;
    auto* source = Source();
    if (!source) {
        // Without the service nothing would ever be ready and the first level would wait forever.
        if (!m_warnedNoSource) engine::LogError("No remote configuration service; applying cached values");
        m_warnedNoSource = true;
    } else if (!source->IsReady()) {
        double now = engine::Time::RealtimeSinceStartup();
        // The negative start marks a wait not yet begun. With a deadline of 3 and a first waiting
        // frame at 10.0, frames return here until 13.0.
        if (m_waitStarted < 0) m_waitStarted = now;
        if (m_readyDeadline <= 0 || now - m_waitStarted < m_readyDeadline) return;
        engine::LogWarning("Remote configuration not ready after {0} s; applying cached or default values",
                           m_readyDeadline);
    }
    m_variablesApplied = true;
    DebugLogString.clear();
    m_fromServer = m_fromCache = 0;
    ApplyValues();
    engine::Preferences::Flush();
    // One line for the decision; the value of every key only when asked for.
    engine::LogInfo("Remote variables applied: {0} from the server, {1} cached or default", m_fromServer,
                    m_fromCache);
    engine::LogDebug("Remote variables:{0}", DebugLogString);
    ShowDebugString(DebugLogString);
    EventManager::Queue<Event_ABTestVariablesApplied>();
}

}  // namespace kit
