/*
 * Checks how levels are picked by index, announced and loaded. The fixture points the asset roots
 * at test data and registers a probe that records loading events, so a test can compare what was
 * announced with the index the manager then reports. Bundle loading is driven by repeated updates
 * until it succeeds or logs a failure. The asset roots are static state shared between tests, so
 * they are set back to the content directory afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <thread>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "kit/content/LevelContentLoader.h"
#include "kit/content/SceneContentManager.h"
#include "kit/content/SceneContentRoot.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

using namespace engine;
using namespace kit;

namespace {

// Keeps previous index, new index and loaded flag in order of arrival. The cast result is used
// unchecked, so register the probe for LoadingSceneContentEvent only.
struct LoadingProbe : IEventListener {
    std::vector<std::tuple<int, int, bool>> seen;
    void OnEvent(const BaseEvent& e) override {
        auto* l = e.As<LoadingSceneContentEvent>();
        seen.emplace_back(l->prevSceneIndex, l->newSceneIndex, l->newSceneLoaded);
    }
};

class SceneContentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        EventManager::Reset();
        EventManager::AddListener(&probe, EventId<LoadingSceneContentEvent>());
        Assets::SetRoots({std::string(SLICEWAY_TEST_FIXTURES) + "/kit/content/fixtures"});
    }
    void TearDown() override {
        // The manager holds the address of a fixture member, so it is reset while the probe still
        // exists.
        EventManager::Reset();
        Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    }
    // Cycles through three ids: Levels(5) is a, b, c, a, b, so one template can stand at two
    // indices.
    std::vector<AssetRef<Template>> Levels(int n) {
        std::vector<AssetRef<Template>> v;
        const char* ids[] = {"levels/a", "levels/b", "levels/c"};
        for (int i = 0; i < n; ++i) v.emplace_back(ids[i % 3]);
        return v;
    }
    LoadingProbe probe;
};

TEST_F(SceneContentTest, LoadIndexTable) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    auto& scm = GameObject::Create("m").AddComponent<SceneContentManager>();
    scm.SetSceneContentsArray(Levels(5));
    struct Case {
        int requested, expected;
    };
    int prev = -1;
    // With five entries a negative request becomes 0 and one past the end wraps: 7 gives 7 - 5 =
    // 2, and 5 gives 0. The request for 2 that follows asks for the level already current and must
    // still send both events.
    for (Case c : {Case{-3, 0}, Case{7, 2}, Case{2, 2}, Case{4, 4}, Case{5, 0}}) {
        probe.seen.clear();
        scm.Load(c.requested);
        EXPECT_EQ(scm.CurrentSceneIndex(), c.expected) << c.requested;
        ASSERT_EQ(probe.seen.size(), 2u);
        EXPECT_EQ(probe.seen[0], std::make_tuple(prev, c.expected, false));
        EXPECT_EQ(probe.seen[1], std::make_tuple(prev, c.expected, true));
        prev = c.expected;
        rt.Step();
    }
    // Only the current level is left once the replaced ones are gone at the end of the frame.
    EXPECT_EQ(rt.ActiveScene().RootObjects().size(), 2u);
    // A new list forgets the current index, so the next load reports -1 as its previous one, not a
    // position in the old list.
    scm.SetSceneContentsArray(Levels(3));
    EXPECT_EQ(scm.CurrentSceneIndex(), -1);
    probe.seen.clear();
    scm.Load(1);
    EXPECT_EQ(std::get<0>(probe.seen[0]), -1);
}

TEST_F(SceneContentTest, EmptyListAndMissingRootAreReported) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    auto& scm = GameObject::Create("m").AddComponent<SceneContentManager>();
    LogCapture log;
    scm.Load(0);
    EXPECT_TRUE(log.Contains("No level contents to load"));
    EXPECT_TRUE(probe.seen.empty());
    Json node = Json::parse(R"({"name": "Bare"})");
    LoadContext ctx("bare");
    ASSERT_TRUE(Template::FromJson("bare", node, ctx));
    scm.SetSceneContentsArray({AssetRef<Template>("templates/none")});
    scm.Load(0);
    EXPECT_TRUE(log.Contains("templates/none"));
}

TEST_F(SceneContentTest, SceneContentIndexFromTheRootName) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    struct Case {
        const char* name;
        int expected;
    };
    for (Case c :
         {Case{"Level_12", 12}, Case{"Level_07_forest", 7}, Case{"Level", -1}, Case{"Level_x", -1}}) {
        LogCapture log;
        auto& root = GameObject::Create(c.name).AddComponent<SceneContentRoot>();
        EXPECT_EQ(root.GetSceneContentIndex(), c.expected) << c.name;
        EXPECT_EQ(log.Contains("Failed to parse scene content name to get level index. name: " +
                               std::string(c.name)),
                  c.expected < 0);
    }
}

TEST(LevelContentLoaderTest, LoadsTheOffsetBundleAndItsFirstAsset) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    Assets::SetRoots({std::string(SLICEWAY_TEST_FIXTURES) + "/kit/content/fixtures"});
    // The offset is added to the index before it fills {0}, so index 0 reads level_1.json.
    LevelContentLoader loader("level_{0}.json", 1);
    EXPECT_NE(loader.BundlePath(0).find("bundles/Android/level_1.json"), std::string::npos);
    loader.StartLoad(-1);  // ignored
    loader.StartLoad(0);
    loader.StartLoad(0);  // already started
    // Loading completes through Update, hence the polling; the limit of 200 turns a load that
    // never ends into a failed assertion instead of a hang.
    for (int i = 0; i < 200 && !loader.IsLoadingFinished(0); ++i) {
        loader.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(loader.IsLoadingFinished(0));
    EXPECT_EQ(loader.GetLoadedLevel(0)->Name(), "Level_01");
    EXPECT_EQ(loader.GetLoadedLevel(5), nullptr);
    loader.StartLoad(150);  // grows the slots
    EXPECT_GE(loader.m_levels.size(), 151u);
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
}

TEST(LevelContentLoaderTest, UnreadableBundleIsReportedWithWhy) {
    Runtime rt(RuntimeOptions{1.0 / 60.0, nullptr});
    auto root = std::filesystem::path(testing::TempDir()) / ("level_bundles_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "bundles" / "Android");
    std::ofstream(root / "bundles" / "Android" / "deep_1.json")
        << "{\"assets\": " << std::string(100000, '[') << std::string(100000, ']') << "}";
    Assets::SetRoots({root});
    LevelContentLoader loader("deep_{0}.json", 1);
    LogCapture log;
    loader.StartLoad(0);
    // Waits for the message, because a bundle that failed to open does not count as finished.
    for (int i = 0; i < 200 && !log.Contains("Cannot open level bundle"); ++i) {
        loader.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(loader.IsLoadingFinished(0));
    // The text before the brackets fills 11 columns, so the 128th bracket is at 12 + 127 = 139.
    // The enclosing object is already one level, which makes that bracket level 129.
    EXPECT_TRUE(log.Contains("deep_1.json: line 1, column 139: nested deeper than 128 levels"));
    EXPECT_TRUE(log.Contains("Cannot open level bundle"));
    Assets::SetRoots({SLICEWAY_CONTENT_DIR});
    std::filesystem::remove_all(root);
}

}  // namespace
