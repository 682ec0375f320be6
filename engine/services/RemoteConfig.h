#pragma once
// The local remote-configuration service: string values by key, fetched once per run from
// remote_config.json in the data folder (or a file given on the command line). The file is read on a
// worker thread after a short delay, as a server answer would come, and the values reach the main thread
// through a queue drained each frame. A missing or broken file still makes the configuration ready, with
// no values, so nobody waits for it forever.
//
//   { "intertimer": "30", "minlvlinter": 2, "level_funnel": "1" }
//
// Values may be strings, numbers or booleans; numbers keep the form they have in the file ("30", "0.5").
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine::services {

/// What the remote-variables code asks of the analytics SDK's remote configuration.
class RemoteConfigSource {
  public:
    virtual ~RemoteConfigSource() = default;
    virtual bool IsReady() const = 0;
    /// The value of `key`, or `fallback` when there is none (or the configuration is not ready).
    virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;
};

class RemoteConfig final : public RemoteConfigSource {
  public:
    /// `file` may also name a folder holding remote_config.json. Nothing happens before Fetch.
    RemoteConfig(std::filesystem::path file, double delaySeconds);
    /// Stops the worker without waiting for its delay.
    ~RemoteConfig() override;
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    /// The configuration the services module installed, or null.
    static RemoteConfig* Current();
    static void SetCurrent(RemoteConfig* config);

    /// Starts the worker; a second call does nothing.
    void Fetch();
    /// Main thread, each frame: takes the worker's answer when it has come.
    void Update();
    /// Blocks until the worker has answered or `timeoutSeconds` passed; then Update() takes the answer.
    /// For tests and tools; the game never waits.
    bool WaitForAnswer(double timeoutSeconds);

    bool IsReady() const override { return m_ready; }
    std::string GetString(std::string_view key, std::string_view fallback = "") const override;
    const std::map<std::string, std::string, std::less<>>& Values() const { return m_values; }

    /// Turns the file's text into values; problems go to `errors` (a broken file gives no values).
    static std::map<std::string, std::string, std::less<>> Parse(std::string_view text,
                                                                 std::vector<std::string>& errors);

  private:
    struct Answer {
        std::map<std::string, std::string, std::less<>> values;
        std::vector<std::string> errors;
        bool missing = false;
    };
    void Work();

    std::filesystem::path m_file;
    double m_fetchStarted = 0;
    double m_delay;
    std::thread m_worker;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::optional<Answer> m_answer;  // guarded by m_mutex until taken
    bool m_fetching = false;
    bool m_ready = false;
    std::map<std::string, std::string, std::less<>> m_values;
};

}  // namespace engine::services
