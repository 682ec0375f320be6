/*
 * Loads a flat JSON object on a worker thread and serves its values as strings. Fetch starts the
 * worker, Work leaves an Answer under m_mutex, and Update moves it into m_values once the delay
 * has passed. Only Update writes m_values and m_ready, so lookups on the same thread need no lock.
 */
#include "engine/services/RemoteConfig.h"

#include "engine/core/Time.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "engine/content/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine::services {

namespace {
RemoteConfig* s_current = nullptr;

std::string NumberText(const Json& v) {
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
    // Shortest text that reads back as the same double, always with '.' whatever the locale.
    char buf[64];
    // to_chars adds no terminating null, so the length comes from r.ptr. A value written as 0.50
    // becomes "0.5".
    auto r = std::to_chars(buf, buf + sizeof buf, v.get<double>());
    return std::string(buf, r.ptr);
}
}  // namespace

// A negative or non-finite delay becomes zero; with an infinite one Update would never take the
// answer.
RemoteConfig::RemoteConfig(std::filesystem::path file, double delaySeconds)
    : m_file(std::move(file)), m_delay(std::isfinite(delaySeconds) ? std::max(0.0, delaySeconds) : 0.0) {}

RemoteConfig::~RemoteConfig() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // The worker uses this object's members, so it must end before they are destroyed. Destroying
    // a joinable std::thread would also terminate the program.
    if (m_worker.joinable()) m_worker.join();
    if (s_current == this) s_current = nullptr;
}

RemoteConfig* RemoteConfig::Current() {
    return s_current;
}
void RemoteConfig::SetCurrent(RemoteConfig* config) {
    s_current = config;
}

void RemoteConfig::Fetch() {
    // The flag is never cleared, which also prevents assigning a new thread over a joinable
    // m_worker, and that would terminate the program.
    if (m_fetching) return;
    m_fetching = true;
    LogInfo("Remote configuration: fetching {0}", m_file.string());
    m_fetchStarted = Time::RealtimeSinceStartup();
    m_worker = std::thread([this] { Work(); });
}

void RemoteConfig::Work() {
    // The answer is read at once; Update hands it over only after the delay on the engine's clock, so a
    // run on a fixed frame clock sees it on the same frame every time.
    Answer answer;
    std::filesystem::path file = m_file;
    std::error_code ec;
    // The error_code overload reports a missing path as false instead of throwing, which would end
    // the program on this thread.
    if (std::filesystem::is_directory(file, ec)) file /= "remote_config.json";
    if (auto text = ReadFile(file)) {
        answer.values = Parse(*text, answer.errors);
        for (auto& e : answer.errors) e = file.string() + ": " + e;
    } else {
        answer.missing = true;
    }
    // Locked only after reading and parsing, so Update never waits on the disk for the mutex.
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
    m_wake.notify_all();
}

bool RemoteConfig::WaitForAnswer(double timeoutSeconds) {
    std::unique_lock lock(m_mutex);
    // m_ready is tested as well because Update empties m_answer when it takes it; a later wait
    // then returns at once.
    return m_wake.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                           [this] { return m_answer.has_value() || m_ready; });
}

void RemoteConfig::Update() {
    if (m_ready || !m_fetching) return;
    if (Time::RealtimeSinceStartup() - m_fetchStarted < m_delay) return;
    // A fixed-step clock can pass the delay before the file has really been read, so this blocks
    // for the worker. After a timeout the next frame tries again.
    if (Time::FixedFrameDelta() > 0) WaitForAnswer(10.0);
    std::optional<Answer> answer;
    {
        std::lock_guard lock(m_mutex);
        answer.swap(m_answer);
    }
    if (!answer) return;
    if (answer->missing)
        LogInfo("Remote configuration: no file at {0}; ready without values", m_file.string());
    for (auto& e : answer->errors) LogError("Remote configuration: {0}", e);
    m_values = std::move(answer->values);
    m_ready = true;
    LogInfo("Remote configuration ready with {0} value(s)", m_values.size());
}

std::string RemoteConfig::GetString(std::string_view key, std::string_view fallback) const {
    auto it = m_values.find(key);
    // A key present with an empty string returns that empty string, not the fallback.
    return it == m_values.end() ? std::string(fallback) : it->second;
}

std::map<std::string, std::string, std::less<>> RemoteConfig::Parse(std::string_view text,
                                                                    std::vector<std::string>& errors) {
    std::map<std::string, std::string, std::less<>> values;
    Json json;
    std::string why;
    if (!ParseJson(text, json, why)) {
        errors.push_back("not valid JSON (" + why + "); no values");
        return values;
    }
    if (!json.is_object()) {
        errors.push_back("must be a JSON object of keys and values; no values");
        return values;
    }
    // {"a": 2, "b": true, "c": null, "d": []} gives a = "2" and b = "true", plus one error for d.
    // The null is dropped silently, so c yields the caller's fallback.
    for (auto& [key, value] : json.items()) {
        if (value.is_string())
            values[key] = value.get<std::string>();
        else if (value.is_number())
            values[key] = NumberText(value);
        else if (value.is_boolean())
            values[key] = value.get<bool>() ? "true" : "false";
        else if (!value.is_null())
            errors.push_back("\"" + key + "\" must be a string, a number or a boolean; skipped");
    }
    return values;
}

}  // namespace engine::services
