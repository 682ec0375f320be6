/*
 * Hangs a load from an anchor by a spring joint and a rope, then moves a trigger box through the
 * rope to see when it gives way. The layer passed to Swing is what differs between a cutting and a
 * harmless pass. Each test reads the result twice: from the rope's state, and from the height of
 * the load after more physics steps.
 */
#include <gtest/gtest.h>

#include "engine/content/Assets.h"
#include "engine/core/Layers.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SpringJoint.h"
#include "engine/render/LineRenderer.h"
#include "game/slicing/CuttableRope.h"
#include "kit/rope/RopeController.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using kit::RopeControllerState;

namespace {

class CuttableRopeTest : public test::PhysicsTest {
  protected:
    CuttableRopeTest() {
        Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        LayerMatrix::LoadGlobal();
        GameObject& ropeObject = GameObject::Create("Rope");
        GameObject& anchor = GameObject::Create("Anchor");
        anchor.GetTransform().SetPosition({0, 10, 0});
        auto& joint = anchor.AddComponent<SpringJoint>();
        GameObject& load = DynamicBox("Load", {0, 8, 0}, Vec3(0.5f), 100.0f);
        // The joint carries the load while the rope is whole; the rope's length of 2 matches the
        // gap between the anchor at height 10 and the load at 8.
        joint.m_connectedBody = load.GetComponent<Rigidbody>();
        ropeObject.AddComponent<LineRenderer>();
        rope = &ropeObject.AddComponent<kit::RopeController>();
        rope->whatTheRopeIsConnectedTo = &anchor;
        rope->whatIsHangingFromTheRope = &load;
        rope->m_ropeLength = 2;
        GameObject& cut = GameObject::Create("Rope Cut");
        cut.GetTransform().SetParent(&ropeObject.GetTransform(), true);
        cut.AddComponent<game::CuttableRope>();
        // As the sword's blade is: a kinematic trigger.
        blade = &StaticBox("Blade", {5, 9, 0}, {0.6f, 0.05f, 0.6f});
        blade->GetComponent<BoxCollider>()->m_isTrigger = true;
        blade->AddComponent<Rigidbody>().SetKinematic(true);
        // Gives the rope and joint a few steps to start up before a test touches them.
        Steps(5);
    }
    /// Moves the blade through the rope's middle and back out.
    void Swing(int layer) {
        // The blade jumps to height 9, halfway between anchor and load, and rests there for three
        // steps so the physics can report the overlap. It ends five units aside, ready for another
        // swing.
        blade->SetLayer(layer);
        blade->GetTransform().SetPosition({0, 9, 0});
        Steps(3);
        blade->GetTransform().SetPosition({5, 9, 0});
        Steps(3);
    }
    kit::RopeController* rope = nullptr;
    GameObject* blade = nullptr;
};

TEST_F(CuttableRopeTest, TheBladeCutsTheRopeAndTheLoadFalls) {
    Swing(Layers::NameToLayer("Sword"));
    EXPECT_EQ(rope->State(), RopeControllerState::Cut);
    Steps(30);
    // The load started at 8, so being under 6 means it dropped by more than the rope's whole
    // length, beyond what a swaying or stretching rope would explain.
    EXPECT_LT(rope->whatIsHangingFromTheRope->GetTransform().Position().y, 6.0f);
}

TEST_F(CuttableRopeTest, OtherThingsPassThroughTheRope) {
    Swing(Layers::NameToLayer("Enemy"));
    EXPECT_EQ(rope->State(), RopeControllerState::Connected);
    Steps(30);
    EXPECT_GT(rope->whatIsHangingFromTheRope->GetTransform().Position().y, 7.9f);
}

// Guards against state left over from the first cut: after the reset the load must be back at its
// starting height and the same blade must cut once more.
TEST_F(CuttableRopeTest, AResetRopeCanBeCutAgain) {
    int sword = Layers::NameToLayer("Sword");
    Swing(sword);
    ASSERT_EQ(rope->State(), RopeControllerState::Cut);
    rope->ResetToStart();
    Steps(60);  // the reconnection delay, then the spring takes the load back
    ASSERT_EQ(rope->State(), RopeControllerState::Connected);
    EXPECT_NEAR(rope->whatIsHangingFromTheRope->GetTransform().Position().y, 8.0f, 0.02f);
    Swing(sword);
    EXPECT_EQ(rope->State(), RopeControllerState::Cut);
}

}  // namespace
