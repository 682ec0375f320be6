#pragma once
// The analytics back ends of this machine and the services that are only started. Each writes JSON lines
// into the data folder instead of sending anything anywhere:
//   starts.jsonl     one start record per service start (app metrics, analytics host, attribution, ...)
//   analytics.jsonl  the app-events SDK's events
//   metrics.jsonl    the app-metrics SDK's events, written when its buffer is sent
// Every line carries "utc" (seconds since the Unix epoch). File paths are resolved on the main thread.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::services {

using OrderedJson = nlohmann::ordered_json;

/// Parameter values are 32-bit integers, booleans, strings or floats.
using AnalyticsValue = std::variant<int32_t, bool, std::string, double>;
struct AnalyticsParameter {
    std::string key;
    AnalyticsValue value;
};
/// In the order the caller gave them; written in that order.
using AnalyticsParameters = std::vector<AnalyticsParameter>;

OrderedJson ToJson(const AnalyticsParameters& parameters);

/// Appends `line` and a line break to `file` in one write, so lines from several threads never mix.
/// False (logged) when the file cannot be written.
bool AppendJsonLine(const std::filesystem::path& file, const OrderedJson& line);

/// Logs "<what> started" and appends {"service", "utc", details...} to starts.jsonl. Main thread.
void WriteStartRecord(std::string_view service, std::string_view what,
                      OrderedJson details = OrderedJson::object());

/// Runs work posted from any thread on the main thread; the services module drains it each frame.
class MainThreadQueue {
  public:
    static void Post(std::function<void()> task);
    /// Runs the tasks posted before this call. Main thread.
    static void Drain();
};

/// The app-events SDK.
class AppEvents {
  public:
    static bool IsInitialized();
    /// Initialisation completes on the main thread on a later frame, then calls `done`.
    static void Initialize(std::function<void()> done);
    static void ActivateApp();
    static void LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                            const AnalyticsParameters& parameters);
    /// Forgets the initialisation (tests).
    static void Reset();
};

/// The app-metrics SDK: events are buffered and written when the buffer is sent; the services module
/// sends what is left when it shuts down.
class AppMetrics {
  public:
    static void Start();
    static void ReportEvent(std::string_view name, const AnalyticsParameters& parameters);
    static void SendEventsBuffer();
    static size_t BufferedCount();
};

/// The analytics SDK host: started once with whether this is a new install. Its SDK also serves the
/// remote configuration, which Initialize starts fetching.
class AnalyticsHost {
  public:
    static void Start(bool isNewInstall);
    static void Initialize();
};

/// The attribution SDK: start only.
class Attribution {
  public:
    static void Start();
};

/// Outcome of the app backend's dependency check.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
const char* DependencyStatusName(DependencyStatus status);

/// The app backend SDK's default app object.
struct AppBackendApp {
    std::string name = "[DEFAULT]";
};

class AppBackend {
  public:
    /// Checks (and would fix) the SDK's dependencies on a worker thread; `done` runs on that thread.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
    static std::shared_ptr<const AppBackendApp> DefaultInstance();

    /// Writes the start record and runs the dependency check. Its completion, on the worker thread, only
    /// stores the default app (App()) or logs an error naming the status.
    static void Start();
    /// The stored app; null until a successful check has completed. Any thread.
    static std::shared_ptr<const AppBackendApp> App();

    /// What the next checks report (tests, failure drills). Default: Available.
    static void SetSimulatedStatus(DependencyStatus status);
    /// Waits for every running check to finish. Main thread.
    static void JoinChecks();
    /// Forgets the stored app (tests).
    static void Reset();
};

}  // namespace engine::services
