// Start records, the analytics back ends' JSON lines and the app backend's threaded completion.
#include <gtest/gtest.h>

#include <thread>

#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include "engine/services/Analytics.h"
#include "tests/engine/services/ServicesFixture.h"

using namespace engine::services;

namespace {

// Records reads a file in which each line is a JSON document of its own.
class StartServicesTest : public svctest::DataFolderTest {
  protected:
    // The services keep static state, so it is reset after each test. This destructor runs before
    // that of the base class, while the test's data folder still exists.
    ~StartServicesTest() override {
        AppBackend::Reset();
        AppEvents::Reset();
    }
    std::vector<engine::Json> Records(const std::string& file) {
        std::vector<engine::Json> out;
        for (auto& l : Lines(file)) out.push_back(engine::Json::parse(l));
        return out;
    }
};

// All four services append to the same file, so the order of the Start calls fixes the index at
// which each record is expected.
TEST_F(StartServicesTest, EachServiceLogsItsStartAndWritesARecord) {
    engine::LogCapture capture;
    AppMetrics::Start();
    AnalyticsHost::Start(true);
    Attribution::Start();
    AppBackend::Start();
    auto records = Records("starts.jsonl");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["service"], "app_metrics");
    EXPECT_EQ(records[1]["service"], "analytics");
    EXPECT_EQ(records[1]["new_install"], true);
    EXPECT_EQ(records[2]["service"], "attribution");
    EXPECT_EQ(records[3]["service"], "app_backend");
    EXPECT_TRUE(records[0]["utc"].is_number_integer());
    for (const char* what :
         {"App metrics started", "Analytics host started", "Attribution started", "App backend started"})
        EXPECT_TRUE(capture.Contains(what)) << what;
}

TEST_F(StartServicesTest, AppBackendCompletionOnlyStoresTheAppOrLogsTheStatus) {
    AppBackend::Start();
    // The check completes on another thread, so the app may be read only after joining.
    AppBackend::JoinChecks();
    EXPECT_TRUE(AppBackend::App());

    // Drops the app stored by the first half; otherwise the null check further down could not show
    // that the failed status kept it from being stored.
    AppBackend::Reset();
    AppBackend::SetSimulatedStatus(DependencyStatus::UnavailableMissing);
    engine::LogCapture capture;
    AppBackend::Start();
    AppBackend::JoinChecks();
    EXPECT_FALSE(AppBackend::App());
    EXPECT_TRUE(capture.Contains("Could not resolve all app backend dependencies: UnavailableMissing"));
}

TEST_F(StartServicesTest, DependencyCheckCompletesOffTheMainThread) {
    // A default-constructed id stands for no thread, so comparing seen with it later proves that
    // the callback ran at all.
    std::thread::id main = std::this_thread::get_id(), seen;
    AppBackend::CheckAndFixDependenciesAsync([&](DependencyStatus) { seen = std::this_thread::get_id(); });
    // Needed before seen is read: the callback writes it through a reference from another thread.
    AppBackend::JoinChecks();
    EXPECT_NE(seen, std::thread::id());
    EXPECT_NE(seen, main);
}

// ReportEvent only buffers. Nothing reaches metrics.jsonl until SendEventsBuffer, which also
// leaves the buffer empty.
TEST_F(StartServicesTest, MetricsWaitForTheBufferToBeSentAndKeepParameterOrder) {
    AppMetrics::ReportEvent(
        "level_finish",
        {{"result", std::string("win")}, {"time", 12}, {"continue", 0}, {"level_random", false}});
    EXPECT_TRUE(Lines("metrics.jsonl").empty());
    AppMetrics::SendEventsBuffer();
    EXPECT_EQ(AppMetrics::BufferedCount(), 0u);
    auto lines = Lines("metrics.jsonl");
    ASSERT_EQ(lines.size(), 1u);
    // Searches the raw line instead of parsed JSON, because parsing could lose the key order. The
    // raw text also shows that 0 stays a number and false a boolean.
    EXPECT_NE(lines[0].find(R"("parameters":{"result":"win","time":12,"continue":0,"level_random":false})"),
              std::string::npos)
        << lines[0];
}

TEST_F(StartServicesTest, AppEventsInitialiseOnTheMainThreadQueue) {
    bool done = false;
    AppEvents::Initialize([&] { done = true; });
    // Initialize only queues its completion, so neither the flag nor the callback may change
    // before the queue is drained.
    EXPECT_FALSE(AppEvents::IsInitialized());
    MainThreadQueue::Drain();
    EXPECT_TRUE(done);
    EXPECT_TRUE(AppEvents::IsInitialized());
    AppEvents::LogAppEvent("rate_us", std::nullopt,
                           {{"show_reason", std::string("new_player")}, {"rate_result", 4}});
    auto records = Records("analytics.jsonl");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["event"], "rate_us");
    EXPECT_EQ(records[0]["parameters"]["rate_result"], 4);
    // A missing value leaves the key out altogether; it is not written as null.
    EXPECT_FALSE(records[0].contains("value_to_sum"));
}

}  // namespace
