// The dead puppet's projection after a physics step: a limb pressed into the ground is lifted out, and
// closing an open joint never pushes a limb into the ground.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "kit/ragdoll/RagdollPuppet.h"

using namespace engine;
using kit::RagdollPuppet;

namespace {

constexpr float kRadius = 0.1f;

// A two-limb puppet lying along X on a ground whose top is y = 0: a 0.5 m upper capsule and a lower one
// that hangs from its end.
class RagdollPuppetTest : public ::testing::Test {
  public:
    RagdollPuppetTest() : runtime(RuntimeOptions{0.02, nullptr}), savedMatrix(LayerMatrix::Global()) {
        LayerMatrix::LoadGlobal();
        Physics::SetGravity({0, -9.81f, 0});
        runtime.Step();
        GameObject& ground = GameObject::Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().m_size = {20, 1, 20};

        GameObject& root = GameObject::Create("Puppet");
        puppet = &root.AddComponent<RagdollPuppet>();
        upper = &GameObject::Create("Upper", root.GetTransform());
        upper->GetTransform().SetPosition({0, kRadius, 0});
        lower = &GameObject::Create("Lower", upper->GetTransform());
        lower->GetTransform().SetLocalPosition({0.5f, 0, 0});
        kit::RagdollLimbDesc d;
        d.bone = upper;
        d.radius = kRadius;
        d.height = 0.5f;
        d.direction = 0;
        d.center = {0.25f, 0, 0};
        d.mass = 4;
        upperBody = &puppet->AddLimb(d);
        d.bone = lower;
        d.parent = upperBody;
        d.mass = 2;
        d.joint = kit::RagdollJoint::ConeTwist;
        d.axis = {1, 0, 0};
        lowerBody = &puppet->AddLimb(d);
    }
    ~RagdollPuppetTest() override { LayerMatrix::Global().Assign(savedMatrix); }

    /// Distance between the joint's two anchors: the lower limb's origin and the upper limb's end.
    float Gap() const {
        return glm::distance(lower->GetTransform().Position(),
                             upper->GetTransform().TransformPoint({0.5f, 0, 0}));
    }
    static float Bottom(const GameObject& limb) { return limb.GetTransform().Position().y - kRadius; }

    Runtime runtime;
    LayerMatrix savedMatrix;
    RagdollPuppet* puppet = nullptr;
    GameObject *upper = nullptr, *lower = nullptr;
    Rigidbody *upperBody = nullptr, *lowerBody = nullptr;
};

TEST_F(RagdollPuppetTest, AfterTheStepJointsAreClosedAndNoLimbIsLeftInTheGround) {
    struct Case {
        const char* name;
        std::function<void(RagdollPuppetTest&)> open;
    };
    const Case cases[] = {
        // Closing it by moving the lower limb down would push that into the ground: the upper one comes up.
        {"the upper limb lifted off the ground",
         [](RagdollPuppetTest& t) {
             Vec3 lowerAt = t.lower->GetTransform().Position();
             t.upperBody->Teleport(t.upper->GetTransform().Position() + Vec3(0, 0.05f, 0), Quat(1, 0, 0, 0));
             t.lowerBody->Teleport(lowerAt, Quat(1, 0, 0, 0));
         }},
        // The upper limb pressed 4 cm into the ground as the body lands: lifted out, the lower one follows.
        {"the upper limb sunk into the ground",
         [](RagdollPuppetTest& t) {
             Vec3 lowerAt = t.lower->GetTransform().Position();
             t.upperBody->Teleport(t.upper->GetTransform().Position() - Vec3(0, 0.04f, 0), Quat(1, 0, 0, 0));
             t.lowerBody->Teleport(lowerAt, Quat(1, 0, 0, 0));
             t.upperBody->SetVelocity({0, -2, 0});
             t.lowerBody->SetVelocity({0, -2, 0});
         }},
    };
    puppet->Kill();
    runtime.Step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open(*this);
        ASSERT_GT(Gap(), 0.04f);
        runtime.Step();
        // Within the slack the puppet leaves (a share of the 0.5 m between the limbs), and a step's worth of
        // fall.
        EXPECT_LT(Gap(), puppet->m_jointSlack * 0.5f + 0.005f);
        // Left alone the upper limb is still 4.8 cm in; a landing may leave 2.
        EXPECT_GT(Bottom(*upper), -0.02f);
        EXPECT_GT(Bottom(*lower), -0.02f);
        // Back onto the ground for the next case.
        upperBody->Teleport({0, kRadius, 0}, Quat(1, 0, 0, 0));
        lowerBody->Teleport({0.5f, kRadius, 0}, Quat(1, 0, 0, 0));
        upperBody->SetVelocity(Vec3(0));
        lowerBody->SetVelocity(Vec3(0));
        runtime.Step();
    }
}

}  // namespace
