/*
 * Plays the first authored level through pointer input and frames, checking what starts play and
 * that the camera and the blade keep their place relative to the moving player. The slicing
 * settings are overridden with a record the fixture owns, so a test can change them before it
 * loads the level. LoadWaiting leaves the level waiting for a swipe, which Drag then supplies.
 */
#include <gtest/gtest.h>

#include "game/player/Player.h"
#include "game/sword/LevelBladeFixture.h"
#include "kit/spline/Spline3DMovement.h"

using namespace engine;
using namespace game;

namespace {

/// The first level as authored, with play that waits for a swipe instead of starting by itself.
class PlayerStart : public test::LevelBladeTest {
  protected:
    PlayerStart() {
        // Copies the current settings before the override is installed, so only the automatic
        // start differs from them.
        data = SlicingData();
        data.m_autoStartGameplay = false;
        SetSlicingDataOverride(&data);
    }
    // The override points at a member, so it is cleared before that member is destroyed.
    ~PlayerStart() override { SetSlicingDataOverride(nullptr); }

    void LoadWaiting() {
        Input::SetScreenSize(screen);
        AssetRef<Template> asset;
        asset.Set("levels/level_01");
        levelObject = Instantiate(asset);
        ASSERT_NE(levelObject, nullptr);
        Frame();
        Frame();
        ASSERT_EQ(LevelManager::Instance()->m_state, LevelState::WaitingToStart);
    }
    /// Finger down at the centre, then `frames` moves of `step` pixels to the right.
    void Drag(float step, int frames) {
        Vec2 p(static_cast<float>(screen.x) * 0.5f, static_cast<float>(screen.y) * 0.5f);
        Pointer(p, PointerPhase::Down);
        for (int i = 0; i < frames; ++i) Pointer(p += Vec2(step, 0), PointerPhase::Move);
        // Lifts where the last move ended, so the release adds no distance.
        Pointer(p, PointerPhase::Up);
    }

    GameManagerData data;
};

TEST_F(PlayerStart, ASwipeAboveTheThresholdStartsPlayAndASmallerOneDoesNot) {
    LoadWaiting();
    // 20 moves of 3 px cover 60 px and must not start play, while 4 moves of 6 px cover only 24
    // and must: the speed of a move counts, not the length of the swipe.
    Drag(3, 20);
    EXPECT_EQ(LevelManager::Instance()->m_state, LevelState::WaitingToStart) << "3 px a frame is below 5 px";
    Drag(6, 4);
    EXPECT_EQ(LevelManager::Instance()->m_state, LevelState::UserInput);
    auto* player = levelObject->GetComponentInChildren<Player>();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->m_splineMovement->Enabled()) << "play enables the ride";
    EXPECT_EQ(player->GetSpeed(), 0) << "the ride itself waits for the first cut";
}

TEST_F(PlayerStart, TheCameraAndTheBladeTravelWithThePlayer) {
    // The override refers to this record, so the change reaches the level loaded next.
    data.m_autoStartGameplay = true;
    Load(screen);
    auto* player = levelObject->GetComponentInChildren<Player>();
    ASSERT_NE(player, nullptr);
    const Transform& body = player->GetTransform();
    // Measured in the player's own space, so turning with the path does not count as drift.
    auto local = [&](const Transform& t) { return body.InverseTransformPoint(t.Position()); };
    Vec3 camera = local(Camera::Main()->GetTransform()), blade = local(sword->GetTransform());
    Vec3 start = body.Position();
    // Sets the speed directly, as the ride would otherwise wait for a cut.
    player->SetSpeed(5);
    for (int i = 0; i < 120; ++i) Frame();
    EXPECT_GT(glm::distance(body.Position(), start), 8.0f) << "two seconds at 5 m/s, round a bend";
    EXPECT_LT(glm::distance(local(Camera::Main()->GetTransform()), camera), 1e-3f);
    EXPECT_LT(glm::distance(local(sword->GetTransform()), blade), 0.5f) << "the blade rests near its start";
}

}  // namespace
