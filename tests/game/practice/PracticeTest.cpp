// The slicing practice: volumes, the share cut off known cuts of a box, levels, and a whole run that saves
// its experience.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <limits>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/MeshRenderer.h"
#include "game/practice/PracticeMode.h"
#include "game/practice/PracticeScore.h"
#include "game/practice/PracticeStage.h"
#include "game/practice/PracticeTarget.h"
#include "game/save/SaveDataManager.h"
#include "game/save/SaveRecord.h"

using namespace engine;
using namespace game;

namespace fs = std::filesystem;

namespace {

TEST(PracticeScore, TheVolumeOfAClosedMeshComesFromItsSurface) {
    // The second argument scales the mesh: a unit cube stretched to 2 by 3 by 4 holds 24.
    EXPECT_NEAR(MeshVolume(*SharedPrimitive(PrimitiveType::Cube), {2, 3, 4}), 24.0, 1e-4);
    const double sphere = 4.0 / 3.0 * 3.14159265358979 * 0.125;  // radius 0.5
    // Flat triangles between points on a sphere enclose a little less than the sphere's own
    // 0.5236, hence the tolerance of 3 percent.
    EXPECT_NEAR(MeshVolume(*SharedPrimitive(PrimitiveType::Sphere)), sphere, sphere * 0.03);
    EXPECT_EQ(MeshVolume(Mesh{}), 0.0);
}

TEST(PracticeScore, LevelsAndExperienceStayInRange) {
    struct Case {
        int64_t xp, perLevel, level;
        float progress;
    } cases[] = {{0, 400, 1, 0},   {399, 400, 1, 399.0f / 400},
                 {400, 400, 2, 0}, {1000, 400, 3, 0.5f},
                 {-50, 400, 1, 0}, {500, 0, 1, 0},
                 {500, -3, 1, 0}};
    for (const Case& c : cases) {
        PracticeLevel l = PracticeLevel::Of(c.xp, c.perLevel);
        EXPECT_EQ(l.level, c.level) << c.xp << " / " << c.perLevel;
        EXPECT_FLOAT_EQ(l.progress, c.progress) << c.xp << " / " << c.perLevel;
    }
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // The sum would overflow a signed 64-bit integer, so it stops at the largest value.
    EXPECT_EQ(AddExperience(kMax - 1, 10), kMax);
    // A negative balance is treated as 0 before adding, which gives 10 and not 5. A negative gain,
    // in the next line, leaves the balance as it was.
    EXPECT_EQ(AddExperience(-5, 10), 10);
    EXPECT_EQ(AddExperience(7, -10), 7);
    EXPECT_EQ(PracticeExperience(150.4f, 1), 150);
    EXPECT_EQ(PracticeExperience(-10, 1), 0);
    // An object without volume scores 0 instead of dividing by zero.
    EXPECT_EQ(CutOffPercent(0, 0), 0);
}

class PracticeCutTest : public ::testing::Test {
  protected:
    // Time moves only when a test calls Step, so a target that has been cut can still be examined
    // right after the cut.
    PracticeCutTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) {}

    /// A unit box (the cube primitive) at the origin, with a practice target on it.
    PracticeTarget& MakeBox(Transform* parent = nullptr) {
        GameObject& go = parent ? GameObject::Create("Box", *parent) : GameObject::Create("Box");
        // The mesh is in place before the target is added, so it is there whenever the target
        // measures the original volume.
        go.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));
        return go.AddComponent<PracticeTarget>();
    }
    Runtime runtime;
};

TEST_F(PracticeCutTest, AKnownCutOfABoxScoresTheShareItTookOff) {
    struct Case {
        Vec3 point, normal;
        float percent;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, 50},         // through the middle
        {{0.1f, -0.1f, 0}, {1, 1, 0}, 50},  // diagonally through the middle, from a point on that plane
        {{0.25f, 0, 0}, {1, 0, 0}, 25},     // a quarter off one side
        {{0, -0.4f, 0}, {0, 1, 0}, 10},     // a thin slice off the bottom
    };
    // In the third row the small piece lies on the side the normal points to, x from 0.25 to 0.5;
    // in the last row it lies on the other side, y from -0.5 to -0.4. Both score the small piece,
    // so the part left standing is chosen by size and not by the normal.
    for (const Case& c : cases) {
        PracticeTarget& box = MakeBox();
        EXPECT_NEAR(box.OriginalVolume(), 1.0, 1e-5);
        // The diagonal row's normal has length 1.41, so it is brought to unit length first.
        PracticeTarget* next = box.Cut(c.point, SafeNormalize(c.normal));
        ASSERT_NE(next, nullptr);
        EXPECT_NEAR(next->CutOffPercent(), c.percent, 1.0f) << c.point.x << "," << c.point.y;
        EXPECT_NEAR(next->OriginalVolume(), 1.0, 1e-5) << "the original's volume is carried on";
        // Cut only requests the old object's destruction and returns the target on the part that
        // stands. The old one can be read until the next step.
        EXPECT_TRUE(box.GetGameObject().IsDestroyRequested());
        EXPECT_FALSE(next->GetGameObject().IsDestroyRequested());
        runtime.Step();
    }
}

TEST_F(PracticeCutTest, SlicesAddUpAndAPlaneThatMissesCutsNothing) {
    PracticeTarget& box = MakeBox();
    // The box ends at y = 0.5, so a plane at y = 2 misses it. A miss returns null and leaves the
    // target usable for the cuts below.
    EXPECT_EQ(box.Cut({0, 2, 0}, {0, 1, 0}), nullptr);
    EXPECT_FALSE(box.GetGameObject().IsDestroyRequested());
    EXPECT_EQ(box.CutOffPercent(), 0);

    PracticeTarget* half = box.Cut({0, 0, 0}, {1, 0, 0});
    ASSERT_NE(half, nullptr);
    // The larger part stands; with two equal halves either does. Cut what stands through its middle.
    float mid = half->GetComponent<MeshRenderer>()->GetMesh()->GetBounds().center.x;
    // The mesh's centre serves as a world coordinate here because the box stands at the origin,
    // unrotated and unscaled.
    PracticeTarget* quarter = half->Cut({mid, 0, 0}, {1, 0, 0});
    ASSERT_NE(quarter, nullptr);
    // A quarter of the first box is left. The share is measured against that box's volume;
    // measured against the half it would be 50.
    EXPECT_NEAR(quarter->CutOffPercent(), 75, 1.0f);
}

TEST_F(PracticeCutTest, AStageScoresTheMeanOfItsObjects) {
    GameObject& root = GameObject::Create("Stage");
    auto& stage = root.AddComponent<PracticeStage>();
    MakeBox(&root.GetTransform());
    GameObject& second = GameObject::Create("Far", root.GetTransform());
    second.GetTransform().SetPosition({5, 0, 0});
    second.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));
    second.AddComponent<PracticeTarget>();
    // Called once both boxes are below the stage, since the count that follows has to find them.
    stage.Begin();
    ASSERT_EQ(stage.TargetCount(), 2);
    std::vector<float> gains;
    auto connection = stage.OnCut.Connect([&](int, float gained, Vec3) { gains.push_back(gained); });
    // The cut point is in world space: the centre of the box that was moved to x = 5.
    PracticeTarget* next = stage.Target(1)->Cut({5, 0, 0}, {0, 1, 0});
    ASSERT_NE(next, nullptr);
    // The slot follows the part left standing, so an index stays valid across cuts although the
    // object behind it is replaced.
    EXPECT_EQ(stage.Target(1), next);
    EXPECT_NEAR(stage.SlotPercent(1), 50, 1.0f);
    // One slot at 50 and one untouched at 0 make a mean of 25.
    EXPECT_NEAR(stage.Score(), 25, 0.5f);
    ASSERT_EQ(gains.size(), 1u);
    // The signal carries the slot's own gain of 50 points, not the 25 by which the mean rises.
    EXPECT_NEAR(gains[0], 50, 1.0f);
}

// A run of the practice over two stages of the content, saving into a data folder of its own.
class PracticeRunTest : public ::testing::Test {
  protected:
    PracticeRunTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}), m_roots(Assets::Roots()) {
        Assets::SetRoots({SLICEWAY_CONTENT_DIR});
        // Assets cached from the previous roots must not answer for the content folder set above;
        // the destructor clears the cache again for the same reason.
        Assets::ClearCache();
        LayerMatrix::LoadGlobal();
        // The process id keeps test processes that run side by side out of each other's save file.
        dir = fs::temp_directory_path() / ("sliceway_practice_" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would bring its saved experience
        // into this run.
        fs::remove_all(dir);
        DataFolder::Set(dir);
        // The stages are played in random order; a fixed seed makes the run repeatable.
        Random::Seed(7);
    }
    ~PracticeRunTest() override {
        fs::remove_all(dir);
        Assets::SetRoots(m_roots);
        Assets::ClearCache();
    }
    PracticeMode& MakeMode() {
        GameObject& go = GameObject::Create("Practice");
        auto& mode = go.AddComponent<PracticeMode>();
        // The stages are filled in before the first step, so the mode never runs a frame with an
        // empty list.
        mode.m_stages.resize(2);
        mode.m_stages[0].Set("practice/stage_block");
        mode.m_stages[1].Set("practice/stage_melons");
        runtime.Step();
        return mode;
    }
    // Reads the file and not the save manager, so it shows what really reached the disk. A missing
    // file gives -1, which differs from a saved 0.
    int64_t SavedExperience() {
        auto text = ReadFile(dir / "Sliceway.dat");
        if (!text) return -1;
        return ParseSaveRecord(*text).record.m_practiceExperience;
    }

    Runtime runtime;
    fs::path dir;
    std::vector<fs::path> m_roots;
};

TEST_F(PracticeRunTest, EveryStageIsPlayedOnceAndTheRunsExperienceIsSaved) {
    PracticeMode& mode = MakeMode();
    ASSERT_EQ(mode.State(), PracticeState::Start);
    mode.Play();
    ASSERT_EQ(mode.State(), PracticeState::Playing);
    std::vector<int> order = mode.Order();
    // Sorted because the order is random: what matters is that each stage index appears exactly
    // once.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{0, 1}));

    // The first stage: one object cut through its middle; the second is left alone.
    PracticeStage* stage = mode.CurrentStage();
    ASSERT_NE(stage, nullptr);
    PracticeTarget* target = stage->Target(0);
    ASSERT_NE(target, nullptr);
    ASSERT_NE(target->Cut(target->GetTransform().Position(), {1, 0, 0}), nullptr);
    // Taken before EndStage, after which the current stage is another one.
    float first = stage->Score();
    EXPECT_GT(first, 20);
    runtime.Step();
    mode.EndStage();
    ASSERT_EQ(mode.StageIndex(), 1);
    runtime.Step();
    // Ended without a cut, so this stage adds nothing and the run's experience equals that of the
    // first score alone.
    mode.EndStage();

    ASSERT_EQ(mode.State(), PracticeState::Finished);
    EXPECT_EQ(mode.StageScores().size(), 2u);
    EXPECT_EQ(mode.LastExperienceGained(), PracticeExperience(first, mode.m_experiencePerPercent));
    EXPECT_EQ(SavedExperience(), mode.LastExperienceGained());

    // The next run adds to the saved experience.
    mode.PlayAgain();
    mode.Play();
    PracticeStage* again = mode.CurrentStage();
    ASSERT_NE(again, nullptr);
    PracticeTarget* t = again->Target(0);
    ASSERT_NE(t->Cut(t->GetTransform().Position(), {0, 1, 0}), nullptr);
    // Read after the cut but before the stage ends, so it still holds only the first run's total.
    int64_t before = SavedExperience();
    float score = again->Score();
    // The first call ends the stage that was cut, the second ends the untouched one and with it
    // the run.
    mode.EndStage();
    mode.EndStage();
    EXPECT_EQ(SavedExperience(), before + PracticeExperience(score, mode.m_experiencePerPercent));
}

TEST(PracticeSave, AnOlderRecordWithoutExperienceLoadsAtZeroAndANewOneKeepsIt) {
    auto older = ReadFile(fs::path(SLICEWAY_TEST_FIXTURES) / "game/save/fixtures/older_layout.dat");
    ASSERT_TRUE(older);
    // Guards the fixture itself: with the field present, the test would no longer show how a
    // missing one is handled.
    ASSERT_EQ(older->find("m_practiceExperience"), std::string::npos);
    SaveParseResult r = ParseSaveRecord(*older);
    ASSERT_TRUE(r.ok) << r.error;
    // A field the record does not have yet is not an error; it keeps its default.
    EXPECT_TRUE(r.fieldErrors.empty());
    EXPECT_EQ(r.record.m_practiceExperience, 0);
    EXPECT_EQ(r.record.m_levelIndex, 7) << "the rest of the older record still loads";

    SaveData record;
    // Larger than 32 bits can hold, so a narrowing anywhere on the way out or back would change
    // it.
    record.m_practiceExperience = 123456789012;
    SaveParseResult back = ParseSaveRecord(WriteSaveRecord(record).dump());
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.record.m_practiceExperience, 123456789012);
}

}  // namespace
