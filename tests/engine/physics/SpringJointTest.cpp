#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class SpringJointTest : public test::PhysicsTest {
  protected:
    // A rope as the game tunes it: the spring stretches by 0.01 under the load plus the rope's own weight.
    SpringJoint& Rope(GameObject& anchor, Rigidbody& load, float length, float loadMass) {
        float weight = (loadMass + length * 0.001256637f * 7750.0f) * 9.81f;
        auto& joint = anchor.AddComponent<SpringJoint>();
        joint.m_connectedBody = &load;
        joint.m_spring = weight / 0.01f;
        joint.m_damper = 0.8f * joint.m_spring;
        joint.m_maxDistance = length;
        return joint;
    }
};

TEST_F(SpringJointTest, HundredKiloLoadSettlesJustBelowTheRopeLengthAtFiftyHertz) {
    ASSERT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);  // 50 steps per second
    for (float length : {1.0f, 4.0f, 20.0f}) {
        SCOPED_TRACE(length);
        GameObject& anchor = GameObject::Create("Anchor");
        anchor.GetTransform().SetPosition({0, 30, 0});
        GameObject& load = DynamicBox("Load", {0, 30 - length, 0}, Vec3(0.5f), 100.0f);
        auto& body = *load.GetComponent<Rigidbody>();
        Rope(anchor, body, length, 100.0f);

        float lowest = 30;
        for (int i = 0; i < 250; ++i) {
            Steps(1);
            lowest = std::min(lowest, load.GetTransform().Position().y);
            ASSERT_TRUE(std::isfinite(lowest));
        }
        float stretch = (30 - length) - load.GetTransform().Position().y;
        // 100 kg of the (100 + rope) kg the spring was tuned for: just under 0.01.
        EXPECT_NEAR(stretch, 0.01f * 100.0f / (100.0f + length * 0.001256637f * 7750.0f), 1e-3f);
        EXPECT_LT((30 - length) - lowest, 0.02f);  // no overshoot worth the name
        EXPECT_LT(glm::length(body.Velocity()), 1e-3f);
        Destroy(anchor);
        Destroy(load);
        Steps(1);
    }
}

TEST_F(SpringJointTest, ReleasedFromTheSideItSwingsWithoutBlowingUp) {
    GameObject& anchor = GameObject::Create("Anchor");
    anchor.GetTransform().SetPosition({0, 10, 0});
    GameObject& load = DynamicBox("Load", {3, 10, 0}, Vec3(0.5f), 100.0f);
    auto& body = *load.GetComponent<Rigidbody>();
    Rope(anchor, body, 3.0f, 100.0f);
    float farthest = 0, minX = 3, maxX = -3;
    for (int i = 0; i < 500; ++i) {
        Steps(1);
        Vec3 p = load.GetTransform().Position();
        float d = glm::length(p - Vec3(0, 10, 0));
        ASSERT_TRUE(std::isfinite(d));
        farthest = std::max(farthest, d);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    // The stiff, heavily damped rope gives a little at the bottom of the swing, and no more.
    EXPECT_LT(farthest, 3.2f);
    EXPECT_LT(minX, -2.0f);  // it swung through to the other side
    EXPECT_GT(maxX, 2.5f);
}

TEST_F(SpringJointTest, SlackRopeLetsGoAndCuttingFreesTheLoad) {
    GameObject& anchor = GameObject::Create("Anchor");
    anchor.GetTransform().SetPosition({0, 10, 0});
    GameObject& load = DynamicBox("Load", {0, 9, 0}, Vec3(0.5f), 100.0f);
    auto& joint = Rope(anchor, *load.GetComponent<Rigidbody>(), 3.0f, 100.0f);
    Steps(5);
    // Within the rope's length the load falls freely.
    EXPECT_NEAR(load.GetTransform().Position().y, 9.0f - 0.5f * 9.81f * 0.1f * 0.1f, 0.03f);
    Steps(100);
    EXPECT_NEAR(load.GetTransform().Position().y, 7.0f, 0.03f);

    joint.m_connectedBody = nullptr;  // cut: the far end is now a point in space no body holds
    Steps(50);
    EXPECT_LT(load.GetTransform().Position().y, 4.0f);
}

TEST_F(SpringJointTest, BodyOnTheJointsObjectIsPulledToo) {
    Physics::SetGravity(Vec3(0));
    GameObject& a = DynamicBox("A", {-2, 0, 0});
    GameObject& b = DynamicBox("B", {2, 0, 0});
    auto& joint = a.AddComponent<SpringJoint>();
    joint.m_connectedBody = b.GetComponent<Rigidbody>();
    joint.m_spring = 50;
    joint.m_damper = 5;
    joint.m_maxDistance = 1;
    Steps(300);
    EXPECT_NEAR(glm::length(b.GetTransform().Position() - a.GetTransform().Position()), 1.0f, 0.02f);
    // Equal masses meet in the middle.
    EXPECT_NEAR(a.GetTransform().Position().x + b.GetTransform().Position().x, 0.0f, 1e-3f);
}

}  // namespace
