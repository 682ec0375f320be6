// The on-request ragdoll: the switch on the next physics step, the impulse, the two-step reset, and a
// request made before the component's first frame.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "kit/ragdoll/RagdollComponent.h"

using namespace engine;
using kit::RagdollComponent;

namespace {

// Frames of exactly one physics step each, no gravity, so bodies move only by the impulses given.
class RagdollComponentTest : public ::testing::Test {
  protected:
    // The 0.02 s here is the frame length the worked distances in these tests rest on: 10 steps
    // are 0.2 s.
    RagdollComponentTest() : runtime(RuntimeOptions{0.02, nullptr}) {
        Physics::SetGravity(Vec3(0));
        runtime.Step();
    }
    // Gravity is global, so the usual value is put back for later tests in the same process.
    ~RagdollComponentTest() override { Physics::SetGravity({0, -9.81f, 0}); }

    /// A character root with an animator and `bodies` kinematic boxes below it, 1 m apart.
    RagdollComponent& Character(int bodies) {
        // Parts are children of the root and the component goes on last, so the bodies already
        // exist when it looks for them. Kinematic bodies ignore impulses, so a part that moves
        // shows that the ragdoll released it.
        GameObject& root = GameObject::Create("Character");
        root.AddComponent<Animator>();
        for (int i = 0; i < bodies; ++i) {
            GameObject& part = GameObject::Create("Part" + std::to_string(i), root.GetTransform());
            // Boxes 0.3 m wide at 1 m spacing leave a 0.7 m gap, so contacts between parts don't
            // disturb the velocities checked.
            part.GetTransform().SetPosition({static_cast<float>(i) * 1.0f, 1, 0});
            part.AddComponent<BoxCollider>().m_size = Vec3(0.3f);
            part.AddComponent<Rigidbody>().m_isKinematic = true;
        }
        return root.AddComponent<RagdollComponent>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }

    Runtime runtime;
};

TEST_F(RagdollComponentTest, StartsOnTheNextPhysicsStepWithTheFullImpulseOnEveryBody) {
    RagdollComponent& ragdoll = Character(2);
    ragdoll.m_extraForce = {0, 1, 0};
    // This step gives the component its first frame, after which the bodies are known but the
    // ragdoll is still off.
    Steps(1);
    ASSERT_EQ(ragdoll.Rigidbodies().size(), 2u);
    EXPECT_FALSE(ragdoll.IsRagdollActive());

    // The argument is added to m_extraForce: (2, 0, 0) + (0, 1, 0) = (2, 1, 0).
    EXPECT_TRUE(ragdoll.StartRagdoll({2, 0, 0}));
    EXPECT_TRUE(ragdoll.m_isRagdollPending);
    EXPECT_TRUE(ragdoll.Rigidbodies()[0]->IsKinematic()) << "nothing changes before the physics step";
    Steps(1);
    EXPECT_TRUE(ragdoll.IsRagdollActive());
    EXPECT_FALSE(ragdoll.m_animator->Enabled());
    // The impulse is applied to each body in full and not shared out. Split between the two, it
    // would leave each at (1, 0.5, 0).
    for (const auto& body : ragdoll.Rigidbodies()) {
        EXPECT_FALSE(body->IsKinematic());
        EXPECT_EQ(body->GetGameObject().Layer(), Layers::NameToLayer("Ragdoll"));
        // Each 1 kg box got the whole (2, 1, 0) impulse.
        Vec3 v = body->Velocity();
        EXPECT_NEAR(v.x, 2, 1e-3f);
        EXPECT_NEAR(v.y, 1, 1e-3f);
    }
}

TEST_F(RagdollComponentTest, ASecondStartOnAnActiveRagdollIsRefusedAndAddsNoImpulse) {
    RagdollComponent& ragdoll = Character(1);
    Steps(1);
    ASSERT_TRUE(ragdoll.StartRagdoll({1, 0, 0}));
    Steps(1);
    // Refusal shows in the return value and in the pending flag. Had the request been kept, the
    // next step would add 5 to the velocity of 1.
    EXPECT_FALSE(ragdoll.StartRagdoll({5, 0, 0}));
    EXPECT_FALSE(ragdoll.m_isRagdollPending);
    Steps(1);
    EXPECT_NEAR(ragdoll.Rigidbodies()[0]->Velocity().x, 1, 1e-3f);
}

TEST_F(RagdollComponentTest, WithoutBodiesItIsNeverActiveAndOnlyTheAnimatorStops) {
    RagdollComponent& ragdoll = Character(0);
    Steps(1);
    // A start is refused only while the ragdoll is active, and with no bodies it doesn't become
    // active. The request still goes through far enough to switch the animator off.
    EXPECT_TRUE(ragdoll.StartRagdoll({1, 0, 0}));
    Steps(1);
    EXPECT_FALSE(ragdoll.IsRagdollActive());
    EXPECT_FALSE(ragdoll.m_animator->Enabled());
    EXPECT_TRUE(ragdoll.StartRagdoll({1, 0, 0})) << "never active, so always accepted";
}

// Asked in the frame the character appears, before its component has had a first frame: the bodies are
// found then, and the ragdoll does start.
TEST_F(RagdollComponentTest, AStartBeforeTheFirstFrameIsKeptAndTakesEffect) {
    RagdollComponent& ragdoll = Character(2);
    // No step has run for this character yet, so the call itself has to collect the bodies; the
    // size check right after it proves that.
    EXPECT_TRUE(ragdoll.StartRagdoll({0, 3, 0}));
    EXPECT_EQ(ragdoll.Rigidbodies().size(), 2u);
    Steps(2);
    EXPECT_TRUE(ragdoll.IsRagdollActive());
    EXPECT_NEAR(ragdoll.Rigidbodies()[1]->Velocity().y, 3, 1e-3f);
}

TEST_F(RagdollComponentTest, AResetRestoresRotationOneStepBeforePositionThenTheAnimator) {
    RagdollComponent& ragdoll = Character(1);
    Steps(1);
    Transform& part = ragdoll.Rigidbodies()[0]->GetTransform();
    // The start pose is read before the ragdoll moves anything, as the reference for both halves
    // of the reset.
    const Vec3 startPosition = part.Position();
    const Quat startRotation = part.Rotation();
    ragdoll.StartRagdoll({3, 0, 0});
    Steps(1);
    // The spin makes the restored rotation visible. VelocityChange ignores mass, so about 2 rad/s
    // over 0.2 s turns the part roughly 0.4 rad, while 3 m/s carries it about 0.6 m, past the 0.3
    // m asserted below.
    ragdoll.Rigidbodies()[0]->AddTorque({0, 0, 2}, ForceMode::VelocityChange);
    Steps(10);
    ASSERT_GT(glm::distance(part.Position(), startPosition), 0.3f);

    // The call itself makes the body kinematic, changes its layer and restores its rotation.
    // Position and animator are left to the following steps.
    ragdoll.ResetRagdoll();
    ragdoll.ResetRagdoll();  // a second call while one runs starts nothing
    EXPECT_TRUE(ragdoll.m_isResetting);
    EXPECT_TRUE(ragdoll.Rigidbodies()[0]->IsKinematic());
    EXPECT_EQ(part.GetGameObject().Layer(), Layers::NameToLayer("NoCollision"));
    EXPECT_LT(Angle(part.Rotation(), startRotation), 0.01f);
    EXPECT_GT(glm::distance(part.Position(), startPosition), 0.3f) << "position waits for a physics step";
    EXPECT_FALSE(ragdoll.m_animator->Enabled());

    // The first step restores the position with the animator still off; the second turns the
    // animator on and ends the reset.
    Steps(1);
    EXPECT_LT(glm::distance(part.Position(), startPosition), 1e-4f);
    EXPECT_FALSE(ragdoll.m_animator->Enabled());
    Steps(1);
    EXPECT_TRUE(ragdoll.m_animator->Enabled());
    EXPECT_FALSE(ragdoll.m_isResetting);
    EXPECT_FALSE(ragdoll.IsRagdollActive());
    EXPECT_TRUE(ragdoll.StartRagdoll({1, 0, 0})) << "after a reset a new start is accepted";
}

TEST_F(RagdollComponentTest, AStartDuringAResetWaitsForTheResetToFinish) {
    RagdollComponent& ragdoll = Character(1);
    Steps(1);
    ragdoll.StartRagdoll({1, 0, 0});
    Steps(1);
    ragdoll.ResetRagdoll();
    // Accepted but held back: the reset uses up two steps and the third applies the impulse. Only
    // the new (0, 2, 0) can give the upward speed, since the first start pushed along x.
    EXPECT_TRUE(ragdoll.StartRagdoll({0, 2, 0}));
    Steps(2);
    EXPECT_FALSE(ragdoll.IsRagdollActive()) << "pending while the reset runs";
    Steps(1);
    EXPECT_TRUE(ragdoll.IsRagdollActive());
    EXPECT_NEAR(ragdoll.Rigidbodies()[0]->Velocity().y, 2, 1e-3f);
}

}  // namespace
