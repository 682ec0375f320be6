// Hinge and cone-twist joints: created from content, holding their anchors together, keeping to their
// limits, and letting go cleanly when a body leaves.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/content/Template.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

// Points the asset roots at the test fixtures and the content directory for each test, so that
// templates can be loaded by bare name, and puts the plain "content" root back afterwards.
class JointTest : public test::PhysicsTest {
  protected:
    void SetUp() override {
        Assets::SetRoots(
            {std::string(SLICEWAY_TEST_FIXTURES) + "/engine/physics/fixtures", SLICEWAY_CONTENT_DIR});
    }
    void TearDown() override { Assets::SetRoots({"content"}); }

    /// A thin dynamic bar of `length` along Y.
    GameObject& Bar(const std::string& name, Vec3 position, float length, float mass = 1) {
        // The ends of the bar lie at local y = ±length / 2, which is where the tests put their
        // anchors: ±1 for a length of 2, ±0.25 for a link of 0.5.
        return DynamicBox(name, position, {0.2f, length, 0.2f}, mass);
    }
};

// False for NaN as well as infinity in any component, so a solver that has blown up is reported as
// such.
bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Signed angle of `q` about `axis` (degrees), for rotations mostly about that axis.
float AngleAbout(Quat q, Vec3 axis) {
    // A turn by a about a unit axis is stored as (axis * sin(a/2), cos(a/2)), so projecting the
    // vector part on the axis and taking atan2 gives half the angle, with its sign. For 90 degrees
    // about Z, z and w are both 0.707, atan2 gives 45 and doubling gives 90. The axis must have
    // unit length, or the sine is scaled and the angle comes out wrong.
    Vec3 v(q.x, q.y, q.z);
    return glm::degrees(2.0f * std::atan2(glm::dot(v, axis), q.w));
}

TEST_F(JointTest, PendulumFromContentHoldsTogetherWithinItsLimits) {
    auto pendulum = Assets::Load<Template>("pendulum");
    ASSERT_TRUE(pendulum);
    GameObject& root = Instantiate(*pendulum);
    GameObject* upper = scene().Find("Pendulum/Upper");
    GameObject* lower = scene().Find("Pendulum/Lower");
    ASSERT_TRUE(upper && lower);
    auto* cone = upper->GetComponent<ConeTwistJoint>();
    auto* hinge = lower->GetComponent<HingeJoint>();
    ASSERT_TRUE(cone && hinge);
    EXPECT_FLOAT_EQ(cone->m_swingLimit, 30);
    EXPECT_TRUE(hinge->m_useLimits);
    // The reference to the other body has to resolve to the upper bar of this very instance.
    EXPECT_EQ(hinge->m_connectedBody.Get(), upper->GetComponent<Rigidbody>());
    (void)root;

    // A strong sideways kick: the chain swings, but stays joined and inside its limits.
    lower->GetComponent<Rigidbody>()->AddForce({12, 0, 4}, ForceMode::Impulse);
    // The extremes are gathered over all 200 steps (4 s), since a limit overrun in mid-swing would
    // not show in the final pose.
    float maxSwing = 0, minBend = 0, maxBend = 0;
    for (int i = 0; i < 200; ++i) {
        Steps(1);
        // The chain hangs from the world point (0, 5, 0) by the upper bar's top end; the elbow is
        // where the upper bar's bottom end meets the lower bar's top end. Each pair may drift
        // apart by less than 5 cm at any step.
        Vec3 top = upper->GetTransform().TransformPoint({0, 1, 0});
        Vec3 elbowUpper = upper->GetTransform().TransformPoint({0, -1, 0});
        Vec3 elbowLower = lower->GetTransform().TransformPoint({0, 1, 0});
        ASSERT_TRUE(Finite(top) && Finite(elbowLower));
        EXPECT_LT(glm::length(top - Vec3(0, 5, 0)), 0.05f) << "step " << i;
        EXPECT_LT(glm::length(elbowUpper - elbowLower), 0.05f) << "step " << i;
        Vec3 upAxis = upper->GetTransform().TransformDirection({0, -1, 0});
        // With the bar hanging straight down its direction is (0, -1, 0), so -y is the cosine of
        // the swing: 1 gives 0 degrees, 0.866 gives 30. Rounding can push the value just past 1,
        // where acos returns NaN, hence the clamp.
        maxSwing = std::max(maxSwing, glm::degrees(std::acos(std::clamp(-upAxis.y, -1.0f, 1.0f))));
        // The lower bar's rotation as seen from the upper one, so that the bend does not include
        // the swing of the whole chain.
        Quat relative = glm::inverse(upper->GetTransform().Rotation()) * lower->GetTransform().Rotation();
        float bend = AngleAbout(relative, {0, 0, 1});
        minBend = std::min(minBend, bend);
        maxBend = std::max(maxBend, bend);
    }
    // Without a real swing the limit checks below would pass on a chain that never moved.
    EXPECT_GT(maxSwing, 10.0f) << "the kick should swing the chain";
    EXPECT_LT(maxSwing, 30.0f + 4.0f);
    // The hinge may bend from -20 to 45 degrees; all three limits get 4 degrees of slack for
    // overshoot.
    EXPECT_GT(minBend, -20.0f - 4.0f);
    EXPECT_LT(maxBend, 45.0f + 4.0f);
}

TEST_F(JointTest, HingeTurnsOnlyAboutItsAxis) {
    // Without gravity the impulse alone drives the door. The fixture's constructor sets normal
    // gravity again for the next test.
    Physics::SetGravity(Vec3(0));
    // A door: a panel hinged to the world along its left edge (the Y axis through x = 0).
    GameObject& door = DynamicBox("Door", {0.5f, 1, 0}, {1, 2, 0.1f});
    auto& hinge = door.AddComponent<HingeJoint>();
    // With no connected body, the connected anchor is a point in the world. The door's centre
    // (0.5, 1, 0) plus this local anchor is (0, 1, 0), the same point, so the joint starts out
    // satisfied.
    hinge.m_anchor = {-0.5f, 0, 0};
    hinge.m_connectedAnchor = {0, 1, 0};
    hinge.m_axis = {0, 1, 0};
    auto& body = *door.GetComponent<Rigidbody>();
    body.m_angularDrag = 0;
    // Pushed at its free edge, out of the plane and upwards: only the turn about Y survives.
    body.AddForce({0, 3, 2}, ForceMode::Impulse);
    Steps(20);
    Vec3 edge = door.GetTransform().TransformPoint({-0.5f, 0, 0});
    EXPECT_LT(glm::length(edge - Vec3(0, 1, 0)), 0.02f);
    Vec3 up = door.GetTransform().TransformDirection({0, 1, 0});
    // The y of the door's up direction is the cosine of its tilt; 0.999 allows about 2.5 degrees.
    EXPECT_GT(up.y, 0.999f);
    EXPECT_GT(std::fabs(AngleAbout(door.GetTransform().Rotation(), {0, 1, 0})), 10.0f);
}

TEST_F(JointTest, HingeLimitStopsTheSwing) {
    GameObject& flap = Bar("Flap", {0, 4, 0}, 2);
    auto& hinge = flap.AddComponent<HingeJoint>();
    // The top end of the bar, at 4 + 1 = 5 in the world, matches the connected anchor below.
    hinge.m_anchor = {0, 1, 0};
    hinge.m_connectedAnchor = {0, 5, 0};
    // The kick along X swings the flap in the XY plane, which is a turn about Z.
    hinge.m_axis = {0, 0, 1};
    hinge.m_useLimits = true;
    hinge.m_lowerLimit = -15;
    hinge.m_upperLimit = 15;
    flap.GetComponent<Rigidbody>()->AddForce({3, 0, 0}, ForceMode::Impulse);
    float most = 0;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        // Keeps the largest angle to either side, as the flap may have swung back by the last
        // step.
        most = std::max(most, std::fabs(AngleAbout(flap.GetTransform().Rotation(), {0, 0, 1})));
    }
    EXPECT_GT(most, 10.0f);
    EXPECT_LT(most, 15.0f + 3.0f);
}

TEST_F(JointTest, RopeOfConeTwistLinksHangsWithoutStretching) {
    // Ten links of 0.5 m hanging from a world point, with an end five times as heavy as a link.
    std::vector<GameObject*> links;
    for (int i = 0; i < 10; ++i) {
        // Link i has its centre at 9.75 - 0.5 * i, so its top end is at 10 - 0.5 * i, right at the
        // bottom end of the link before. The last centre is at 5.25 and the rope ends at y = 5.
        GameObject& link = Bar("Link", {0, 9.75f - 0.5f * i, 0}, 0.5f, i == 9 ? 1.0f : 0.2f);
        auto& joint = link.AddComponent<ConeTwistJoint>();
        joint.m_anchor = {0, 0.25f, 0};
        joint.m_axis = {0, -1, 0};
        joint.m_swingLimit = 60;
        // The first link hangs from a world point. Each later one gives its connected anchor in
        // the space of the link before it, which is still links.back() here because the new link
        // is pushed last.
        if (i == 0) {
            joint.m_connectedAnchor = {0, 10, 0};
        } else {
            joint.m_connectedBody.Reset(links.back()->GetComponent<Rigidbody>());
            joint.m_connectedAnchor = {0, -0.25f, 0};
        }
        links.push_back(&link);
    }
    links.back()->GetComponent<Rigidbody>()->AddForce({3, 0, 0}, ForceMode::Impulse);
    Steps(250);
    Vec3 end = links.back()->GetTransform().TransformPoint({0, -0.25f, 0});
    ASSERT_TRUE(Finite(end));
    // Ten links of 0.5 m reach at most 5 m from the hanging point, plus 0.1 m for give in the
    // joints. The lower bound of 4.5 m shows that the rope hangs nearly straight and has not
    // bunched up.
    EXPECT_LT(glm::length(end - Vec3(0, 10, 0)), 5.0f + 0.1f);
    EXPECT_GT(glm::length(end - Vec3(0, 10, 0)), 4.5f);
    // Checks each joint by itself, which also tells where along the rope a gap opened.
    for (size_t i = 1; i < links.size(); ++i) {
        Vec3 a = links[i - 1]->GetTransform().TransformPoint({0, -0.25f, 0});
        Vec3 b = links[i]->GetTransform().TransformPoint({0, 0.25f, 0});
        EXPECT_LT(glm::length(a - b), 0.05f) << "joint " << i;
    }
}

TEST_F(JointTest, DestroyingOneSideLetsTheOtherGo) {
    Ground();
    GameObject& upper = Bar("Upper", {0, 4, 0}, 2);
    // A kinematic body is not moved by gravity or by the joint, so the upper bar is a fixed
    // support for the lower one.
    upper.GetComponent<Rigidbody>()->SetKinematic(true);
    GameObject& lower = Bar("Lower", {0, 2, 0}, 2);
    auto& joint = lower.AddComponent<ConeTwistJoint>();
    joint.m_anchor = {0, 1, 0};
    joint.m_connectedAnchor = {0, -1, 0};
    joint.m_connectedBody.Reset(upper.GetComponent<Rigidbody>());
    Steps(20);
    // The lower bar starts 2 m up with nothing but the joint to hold it; after 0.4 s of free fall
    // it would be well below this.
    EXPECT_NEAR(lower.GetTransform().Position().y, 2.0f, 0.05f);
    EXPECT_EQ(world().Stats().joints, 1);

    // The joint goes with its component; the bar falls onto the ground (its centre 2 m up before, at most
    // 1 m up after, standing or lying).
    Destroy(joint);
    // Two seconds, while the 1 m drop from the bar's lower end to the ground takes about 0.45 s.
    Steps(100);
    EXPECT_EQ(world().Stats().joints, 0);
    EXPECT_LT(lower.GetTransform().Position().y, 1.02f);

    // A joint whose body is destroyed under it does not crash and holds nothing.
    GameObject& hanging = Bar("Hanging", {5, 2, 0}, 2);
    auto& hinge = hanging.AddComponent<HingeJoint>();
    hinge.m_anchor = {0, 1, 0};
    hinge.m_connectedAnchor = {5, 3, 0};
    Steps(5);
    // The hinge component stays on the object while the body it acted on is gone, and the world
    // has to step on in that state.
    Destroy(*hanging.GetComponent<Rigidbody>());
    Steps(5);
    EXPECT_TRUE(Finite(hanging.GetTransform().Position()));
    // The upper and lower bars; the ground has no Rigidbody, and the hanging bar has just lost its
    // own.
    EXPECT_EQ(world().Stats().bodies, 2);
}

TEST_F(JointTest, AJointToItsOwnBodyOrWithBrokenNumbersHoldsNothing) {
    Ground();
    GameObject& self = Bar("Self", {0, 3, 0}, 1);
    auto& loop = self.AddComponent<HingeJoint>();
    // Both sides of the joint are the same body, so there is no relative motion to constrain.
    loop.m_connectedBody.Reset(self.GetComponent<Rigidbody>());
    GameObject& broken = Bar("Broken", {3, 3, 0}, 1);
    auto& nan = broken.AddComponent<ConeTwistJoint>();
    // If this NaN got into the solver it would spread to the body's position, which the finite
    // check at the end catches. The connected anchor is a valid world point.
    nan.m_anchor = {std::nanf(""), 0, 0};
    nan.m_connectedAnchor = {3, 4, 0};
    Steps(100);
    // Both simply fall and land.
    for (GameObject* go : {&self, &broken}) {
        ASSERT_TRUE(Finite(go->GetTransform().Position())) << go->Name();
        // A bar of length 1 standing on end has its centre at 0.5, and lower when lying, so 0.6
        // shows that it came down from 3.
        EXPECT_LT(go->GetTransform().Position().y, 0.6f) << go->Name();
    }
}

// A ragdoll of eleven bodies in a T-pose dropped on the ground folds up without coming apart: every joint
// keeps its two anchors together, nothing sinks into the ground or blows up.
TEST_F(JointTest, RagdollDroppedOnTheGroundFoldsUpInOnePiece) {
    Ground();
    // Keeps each anchor with the object whose local space it is given in, so that both can be
    // turned into world points and compared after the fall.
    struct Link {
        Joint* joint;
        GameObject* self;
        Vec3 anchor;
        GameObject* other;
        Vec3 otherAnchor;
    };
    std::vector<Link> links;
    std::vector<GameObject*> parts;
    auto part = [&](const char* name, Vec3 at, Vec3 size, float mass) -> GameObject& {
        // Part positions are written as for a figure standing on the ground; the added 1 m is the
        // height it drops from.
        GameObject& go = DynamicBox(name, at + Vec3(0, 1, 0), size, mass);
        parts.push_back(&go);
        return go;
    };
    // Hooks self to other with a hinge, limited to 0 to 140 degrees, or with a cone-twist joint
    // that keeps its default limits. The first anchor is in self's space and the second in
    // other's. Both bodies must exist before the call.
    auto join = [&](bool hinge, GameObject& self, GameObject& other, Vec3 anchor, Vec3 otherAnchor,
                    Vec3 axis) {
        Joint* j;
        if (hinge) {
            auto& h = self.AddComponent<HingeJoint>();
            h.m_connectedBody.Reset(other.GetComponent<Rigidbody>());
            h.m_anchor = anchor;
            h.m_connectedAnchor = otherAnchor;
            h.m_axis = axis;
            h.m_useLimits = true;
            h.m_lowerLimit = 0;
            h.m_upperLimit = 140;
            j = &h;
        } else {
            auto& c = self.AddComponent<ConeTwistJoint>();
            c.m_connectedBody.Reset(other.GetComponent<Rigidbody>());
            c.m_anchor = anchor;
            c.m_connectedAnchor = otherAnchor;
            c.m_axis = axis;
            j = &c;
        }
        links.push_back({j, &self, anchor, &other, otherAnchor});
    };
    GameObject& pelvis = part("Pelvis", {0, 1.0f, 0}, {0.3f, 0.2f, 0.2f}, 10);
    GameObject& chest = part("Chest", {0, 1.35f, 0}, {0.35f, 0.4f, 0.2f}, 15);
    // The two anchors need not meet at the start: the chest's is at 1.35 - 0.2 = 1.15 and the
    // pelvis's at 1.0 + 0.1 = 1.1, so the solver has to close a gap of 5 cm.
    join(false, chest, pelvis, {0, -0.2f, 0}, {0, 0.1f, 0}, {0, 1, 0});
    GameObject& head = part("Head", {0, 1.7f, 0}, Vec3(0.2f), 4);
    join(false, head, chest, {0, -0.1f, 0}, {0, 0.2f, 0}, {0, 1, 0});
    // Builds the left and right limbs from one set of numbers by flipping the sign of x.
    for (float side : {-1.0f, 1.0f}) {
        GameObject& upperArm = part("UpperArm", {0.35f * side, 1.48f, 0}, {0.3f, 0.1f, 0.1f}, 2);
        join(false, upperArm, chest, {-0.15f * side, 0, 0}, {0.175f * side, 0.13f, 0}, {side, 0, 0});
        GameObject& lowerArm = part("LowerArm", {0.68f * side, 1.48f, 0}, {0.3f, 0.09f, 0.09f}, 1.5f);
        // The axis flips with the side, so that the same 0 to 140 degree range folds both forearms
        // towards the same side in Z. The knees turn about X, which mirroring leaves alone, and
        // share one axis.
        join(true, lowerArm, upperArm, {-0.15f * side, 0, 0}, {0.15f * side, 0, 0}, {0, -side, 0});
        GameObject& upperLeg = part("UpperLeg", {0.1f * side, 0.65f, 0}, {0.14f, 0.45f, 0.14f}, 7);
        join(false, upperLeg, pelvis, {0, 0.225f, 0}, {0.1f * side, -0.1f, 0}, {0, -1, 0});
        GameObject& lowerLeg = part("LowerLeg", {0.1f * side, 0.2f, 0}, {0.12f, 0.45f, 0.12f}, 4);
        join(true, lowerLeg, upperLeg, {0, 0.225f, 0}, {0, -0.225f, 0}, {1, 0, 0});
    }
    ASSERT_EQ(parts.size(), 11u);
    chest.GetComponent<Rigidbody>()->AddForce({30, 0, 20}, ForceMode::Impulse);
    Steps(150);
    // Two joints for the spine and neck, and four for each side.
    EXPECT_EQ(world().Stats().joints, 10);
    for (const Link& l : links) {
        Vec3 a = l.self->GetTransform().TransformPoint(l.anchor);
        Vec3 b = l.other->GetTransform().TransformPoint(l.otherAnchor);
        ASSERT_TRUE(Finite(a) && Finite(b));
        EXPECT_LT(glm::length(a - b), 0.05f) << l.self->Name() << " to " << l.other->Name();
    }
    for (GameObject* p : parts) {
        // The ground's top face is y = 0, so a part may sink in by less than 5 cm.
        EXPECT_GT(p->GetComponent<BoxCollider>()->GetBounds().Min().y, -0.05f) << p->Name();
        // Three seconds after the drop, a high speed would mean that the joints or contacts are
        // feeding energy into the bodies.
        EXPECT_LT(glm::length(p->GetComponent<Rigidbody>()->Velocity()), 5.0f) << p->Name();
    }
}

}  // namespace
