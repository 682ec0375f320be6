/*
 * Records analytics and service starts as JSON lines in files of the data folder. App events are
 * written as they are logged, once initialisation has completed through the MainThreadQueue,
 * whereas metrics wait in a memory buffer until SendEventsBuffer. The app backend runs its
 * dependency check on worker threads and publishes its app object when the check succeeds. The
 * queue, the metrics buffer and the backend state each have their own mutex, which is not held
 * during file writes, queued tasks or joins.
 */
#include "engine/services/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/DataFolder.h"
#include "engine/services/RemoteConfig.h"

namespace engine::services {

namespace {

std::filesystem::path DataFile(const char* name) {
    return DataFolder::Path() / name;
}

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
};
// A function-local static is created on first use, so the queue exists even for a caller that runs
// during static initialisation.
Queue& MainQueue() {
    static Queue q;
    return q;
}

struct Metrics {
    std::mutex mutex;
    std::vector<OrderedJson> buffer;
};
Metrics& M() {
    static Metrics m;
    return m;
}

std::atomic<bool> s_appEventsInitialized{false};
std::atomic<bool> s_appEventsInitializing{false};

// `mutex` guards the other members. The destructor joins what is left, because destroying a
// joinable std::thread ends the program.
struct Backend {
    std::mutex mutex;
    std::shared_ptr<const AppBackendApp> app;
    DependencyStatus simulated = DependencyStatus::Available;
    std::vector<std::thread> workers;
    ~Backend() {
        for (auto& t : workers)
            if (t.joinable()) t.join();
    }
};
Backend& B() {
    static Backend b;
    return b;
}

}  // namespace

// Keeps the parameters in the order given. If a key occurs twice, the later value replaces the
// earlier one.
OrderedJson ToJson(const AnalyticsParameters& parameters) {
    OrderedJson j = OrderedJson::object();
    for (auto& p : parameters) {
        std::visit(
            [&](auto&& v) {
                using T = std::decay_t<decltype(v)>;
                // JSON has no NaN or infinity; such a value is written as null, so its key still
                // appears in the record.
                if constexpr (std::is_same_v<T, double>)
                    j[p.key] = std::isfinite(v) ? OrderedJson(v) : OrderedJson(nullptr);
                else
                    j[p.key] = v;
            },
            p.value);
    }
    return j;
}

// Writes one record and returns whether the whole of it went out. Dumping without indentation
// keeps the record on a single line, and the replace handler swaps invalid UTF-8 for a substitute
// character where the default would throw.
bool AppendJsonLine(const std::filesystem::path& file, const OrderedJson& line) {
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::error_code ec;
    // The error code is not examined here: if the folder could not be made, the open below fails
    // and is logged.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        LogError("Cannot write {0}: {1}", file.string(), std::strerror(errno));
        return false;
    }
    // One write per line: O_APPEND keeps concurrent lines whole.
    ssize_t written = ::write(fd, text.data(), text.size());
    // A partial write counts as failure too. errno is consulted only for a negative result, since
    // a short write does not set it.
    bool ok = written == static_cast<ssize_t>(text.size());
    if (!ok)
        LogError("Cannot write {0}: {1}", file.string(), written < 0 ? std::strerror(errno) : "short write");
    ::close(fd);
    return ok;
}

// The details are merged after the two standard fields, so a detail named "service" or "utc" would
// replace the standard one. Details that are not an object add nothing, and a failed write does
// not reach the caller.
void WriteStartRecord(std::string_view service, std::string_view what, OrderedJson details) {
    LogInfo("{0} started", what);
    OrderedJson line = OrderedJson::object();
    line["service"] = std::string(service);
    line["utc"] = Time::UtcNowSeconds();
    if (details.is_object())
        for (auto& [k, v] : details.items()) line[k] = v;
    AppendJsonLine(DataFile("starts.jsonl"), line);
}

void MainThreadQueue::Post(std::function<void()> task) {
    std::lock_guard lock(MainQueue().mutex);
    MainQueue().tasks.push_back(std::move(task));
}

// Takes the whole queue under the lock and runs it after releasing it, on the calling thread. A
// task may therefore call Post without deadlocking; what it adds waits for the next Drain.
void MainThreadQueue::Drain() {
    std::deque<std::function<void()>> tasks;
    {
        std::lock_guard lock(MainQueue().mutex);
        tasks.swap(MainQueue().tasks);
    }
    for (auto& t : tasks) t();
}

bool AppEvents::IsInitialized() {
    return s_appEventsInitialized;
}

// `done` runs inside this call when initialisation is already complete, and otherwise during a
// later MainThreadQueue::Drain. Without a Drain the events stay closed.
void AppEvents::Initialize(std::function<void()> done) {
    if (s_appEventsInitialized) {
        if (done) done();
        return;
    }
    s_appEventsInitializing = true;
    WriteStartRecord("app_events", "App events");
    MainThreadQueue::Post([done = std::move(done)] {
        // Set before `done` runs, so that the callback can already log events.
        s_appEventsInitialized = true;
        s_appEventsInitializing = false;
        if (done) done();
    });
}

void AppEvents::ActivateApp() {
    OrderedJson line = OrderedJson::object();
    line["sdk"] = "app_events";
    line["utc"] = Time::UtcNowSeconds();
    line["activate_app"] = true;
    AppendJsonLine(DataFile("analytics.jsonl"), line);
}

void AppEvents::LogAppEvent(std::string_view name, std::optional<float> valueToSum,
                            const AnalyticsParameters& parameters) {
    // Early events are dropped and not held back, so callers have to wait for Initialize to
    // complete.
    if (!s_appEventsInitialized) {
        LogWarning("App events: '{0}' logged before initialisation; dropped", name);
        return;
    }
    OrderedJson line = OrderedJson::object();
    line["sdk"] = "app_events";
    line["utc"] = Time::UtcNowSeconds();
    line["event"] = std::string(name);
    // A missing or non-finite sum leaves the field out altogether, unlike a parameter, which would
    // become null.
    if (valueToSum && std::isfinite(*valueToSum)) line["value_to_sum"] = *valueToSum;
    line["parameters"] = ToJson(parameters);
    AppendJsonLine(DataFile("analytics.jsonl"), line);
}

// Only the flags are cleared. An Initialize task still in the queue will set the first one again
// when it is drained.
void AppEvents::Reset() {
    s_appEventsInitialized = false;
    s_appEventsInitializing = false;
}

void AppMetrics::Start() {
    WriteStartRecord("app_metrics", "App metrics");
}

// Only adds to the buffer; nothing reaches the disk until SendEventsBuffer. The time stored is
// that of the report, not of the sending.
void AppMetrics::ReportEvent(std::string_view name, const AnalyticsParameters& parameters) {
    OrderedJson line = OrderedJson::object();
    line["sdk"] = "app_metrics";
    line["utc"] = Time::UtcNowSeconds();
    line["event"] = std::string(name);
    line["parameters"] = ToJson(parameters);
    std::lock_guard lock(M().mutex);
    M().buffer.push_back(std::move(line));
}

void AppMetrics::SendEventsBuffer() {
    std::vector<OrderedJson> lines;
    std::filesystem::path file = DataFile("metrics.jsonl");
    {
        // Swapping the buffer out keeps the lock short, so ReportEvent does not wait for the disk.
        std::lock_guard lock(M().mutex);
        lines.swap(M().buffer);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!AppendJsonLine(file, lines[i])) {
            // Keep what did not go out for the next send instead of losing it.
            std::lock_guard lock(M().mutex);
            M().buffer.insert(M().buffer.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i),
                              lines.end());
            return;
        }
    }
}

size_t AppMetrics::BufferedCount() {
    std::lock_guard lock(M().mutex);
    return M().buffer.size();
}

void AnalyticsHost::Start(bool isNewInstall) {
    OrderedJson details = OrderedJson::object();
    details["new_install"] = isNewInstall;
    WriteStartRecord("analytics", "Analytics host", details);
}

void AnalyticsHost::Initialize() {
    WriteStartRecord("analytics_sdk", "Analytics SDK");
    // The remote configuration is optional; without a current one there is nothing to fetch.
    if (auto* config = RemoteConfig::Current()) config->Fetch();
}

void Attribution::Start() {
    WriteStartRecord("attribution", "Attribution");
}

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired:
            return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    // Reached only by a value outside the enumerators. With no default case above, compilers can
    // warn when a new status lacks a name.
    return "Unknown";
}

// The status is copied at the time of the call, so a later SetSimulatedStatus affects later checks
// only. `done` runs on the worker thread; work meant for the main thread has to go through
// MainThreadQueue. It must not call JoinChecks, which could then try to join its own thread.
void AppBackend::CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) {
    Backend& b = B();
    std::lock_guard lock(b.mutex);
    DependencyStatus status = b.simulated;
    b.workers.emplace_back([status, done = std::move(done)] {
        // A real check looks at installed services; ours only takes a moment, like one.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (done) done(status);
    });
}

// Hands out the same object on every call. Reset clears the published pointer but not this one, so
// a later Start publishes the same instance again.
std::shared_ptr<const AppBackendApp> AppBackend::DefaultInstance() {
    static const auto app = std::make_shared<const AppBackendApp>();
    return app;
}

// Returns before the check has finished. App() gives the instance only after the worker has
// reported Available; any other status is logged and leaves the pointer as it was.
void AppBackend::Start() {
    WriteStartRecord("app_backend", "App backend");
    CheckAndFixDependenciesAsync([](DependencyStatus status) {
        if (status != DependencyStatus::Available) {
            LogError("Could not resolve all app backend dependencies: {0}", DependencyStatusName(status));
            return;
        }
        auto app = DefaultInstance();
        std::lock_guard lock(B().mutex);
        B().app = std::move(app);
    });
}

// Null until a check has succeeded. The caller gets its own shared reference, which stays valid
// after a Reset.
std::shared_ptr<const AppBackendApp> AppBackend::App() {
    std::lock_guard lock(B().mutex);
    return B().app;
}

void AppBackend::SetSimulatedStatus(DependencyStatus status) {
    std::lock_guard lock(B().mutex);
    B().simulated = status;
}

// Joins outside the lock, because the callback from Start takes the same mutex and holding it here
// would deadlock. Checks begun after the swap are not waited for.
void AppBackend::JoinChecks() {
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(B().mutex);
        workers.swap(B().workers);
    }
    for (auto& t : workers)
        if (t.joinable()) t.join();
}

void AppBackend::Reset() {
    // Has to come first: a check still running could otherwise publish the app again after it was
    // cleared.
    JoinChecks();
    std::lock_guard lock(B().mutex);
    B().app.reset();
    B().simulated = DependencyStatus::Available;
}

}  // namespace engine::services
