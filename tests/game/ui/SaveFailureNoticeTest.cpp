#include "game/ui/SaveFailureNotice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/ui/UiFixture.h"
#include "game/save/SaveDataManager.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

class SaveFailureNoticeTest : public test::UiTest {
  protected:
    void SetUp() override {
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
        SaveFailureNotice::ResetRun();
        SaveDataManager::ClearSaveFailure();
        dir = fs::temp_directory_path() / ("sliceway_notice_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        SaveFailureNotice::ResetRun();
        SaveDataManager::ClearSaveFailure();
        fs::remove_all(dir);
    }
    // A data folder below a plain file: every write fails, as on a read-only or full storage.
    void UseUnwritableFolder() {
        { std::ofstream(dir / "blocker") << "a file"; }
        engine::DataFolder::Set(dir / "blocker" / "data");
    }
    SaveFailureNotice& AddNotice() {
        auto& n = engine::GameObject::Create("Notice").AddComponent<SaveFailureNotice>();
        n.m_bannerTemplate.Set("ui/save_failure_notice");
        return n;
    }
    int Banners() {
        std::vector<SaveFailureBanner*> all;
        runtime.ActiveScene().FindObjectsOfType(all);
        return static_cast<int>(all.size());
    }
    fs::path dir;
};

TEST(SaveFailureNoticeDecision, OncePerRun) {
    SaveFailureNotice::ResetRun();
    struct Step {
        bool latestSaveFailed;
        bool shows;
    };
    // Good saves say nothing; the first failure shows; later failures, after good saves or not, do not.
    for (Step s : {Step{false, false}, Step{false, false}, Step{true, true}, Step{true, false},
                   Step{false, false}, Step{true, false}})
        EXPECT_EQ(SaveFailureNotice::ShouldShow(s.latestSaveFailed), s.shows);
    EXPECT_TRUE(SaveFailureNotice::ShownThisRun());
    SaveFailureNotice::ResetRun();
}

TEST_F(SaveFailureNoticeTest, FirstFailedSaveShowsOneBannerThatClosesByItself) {
    AddNotice();
    SaveDataManager good;
    engine::DataFolder::Set(dir / "data");
    good.Create();
    ASSERT_TRUE(good.Save());
    Frames(5);
    EXPECT_EQ(Banners(), 0);

    UseUnwritableFolder();
    SaveDataManager m;
    m.Create();
    engine::LogCapture log;
    EXPECT_FALSE(m.Save());
    Frames(2);
    EXPECT_EQ(Banners(), 1);
    EXPECT_FALSE(m.Save());
    Frames(2);
    EXPECT_EQ(Banners(), 1);

    // Six seconds of unscaled time, then it is gone; more failures, or a notice of a later scene, stay quiet.
    Frames(6 * 60 + 5);
    EXPECT_EQ(Banners(), 0);
    EXPECT_FALSE(m.Save());
    AddNotice();
    Frames(10);
    EXPECT_EQ(Banners(), 0);
}

TEST_F(SaveFailureNoticeTest, TapClosesTheBanner) {
    AddNotice();
    UseUnwritableFolder();
    SaveDataManager m;
    m.Create();
    EXPECT_FALSE(m.Save());
    Frames(30);
    ASSERT_EQ(Banners(), 1);
    Tap({960, 100});  // elsewhere on the screen: the banner stays
    Frames(20);
    ASSERT_EQ(Banners(), 1);
    // The banner hangs at the top centre of the 1920 x 1080 screen.
    Tap({960, 1080 - 32 - 100});
    Frames(20);  // the fade-out
    EXPECT_EQ(Banners(), 0);
}

TEST_F(SaveFailureNoticeTest, TemplateLoadsWithoutErrors) {
    engine::LogCapture log;
    auto tmpl = engine::Assets::Load<engine::Template>("ui/save_failure_notice");
    ASSERT_TRUE(tmpl);
    EXPECT_NE(tmpl->FindComponentJson("SaveFailureBanner"), nullptr);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
