// Settled parts of a group of touching bodies come to rest while something in the group stays awake, and
// come back when they are hit, pushed, moved by code or lose what held them up.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class SettlingTest : public test::PhysicsTest {
  protected:
    /// Steps with `awake` woken before every step, as a body that something keeps busy: Bullet never
    /// sleeps the group it touches.
    void StepsKeepingAwake(int n, const std::vector<GameObject*>& awake) {
        for (int i = 0; i < n; ++i) {
            for (GameObject* go : awake) go->GetComponent<Rigidbody>()->WakeUp();
            Steps(1);
        }
    }
};

TEST_F(SettlingTest, AStackUnderAnAwakeTopRestsAndStaysPut) {
    Ground();
    std::vector<GameObject*> stack;
    std::vector<Vec3> start;
    for (int i = 0; i < 10; ++i) {
        start.push_back({0.01f * float(i % 2), 0.5f + 1.0f * float(i), 0});
        stack.push_back(&DynamicBox("Level", start.back()));
    }
    StepsKeepingAwake(500, {stack.back()});  // 10 s
    for (int i = 0; i < 10; ++i) {
        Vec3 p = stack[i]->GetTransform().Position();
        EXPECT_NEAR(p.x, start[i].x, 0.02f) << "level " << i;
        EXPECT_NEAR(p.y, start[i].y, 0.03f) << "level " << i;
        EXPECT_NEAR(p.z, start[i].z, 0.02f) << "level " << i;
        EXPECT_NEAR(Angle(stack[i]->GetTransform().Rotation(), Quat(1, 0, 0, 0)), 0.0f, 1.0f)
            << "level " << i;
        if (i < 9) {
            EXPECT_TRUE(stack[i]->GetComponent<Rigidbody>()->IsSleeping()) << "level " << i;
        }
    }
    EXPECT_FALSE(stack.back()->GetComponent<Rigidbody>()->IsSleeping());
}

TEST_F(SettlingTest, ARestingBoxComesBackWhenSomethingMovesIt) {
    Ground();
    // Each case far from the others: a base box with a small box on top that stays awake, and what will
    // move the base (a box 2 m to its left, or a kinematic box just left of it).
    enum Cause { kThrown, kPusher, kImpulse, kVelocity, kLayer, kSpring };
    struct Case {
        const char* name;
        Cause cause;
    };
    const Case cases[] = {{"hit by a thrown box", kThrown},
                          {"pushed by a moving kinematic body", kPusher},
                          {"an impulse from code", kImpulse},
                          {"a velocity from code", kVelocity},
                          {"a velocity after a change of layer", kLayer},
                          {"a spring made on it", kSpring}};
    std::vector<GameObject*> bases, keepers, movers;
    for (const Case& c : cases) {
        Vec3 at(6.0f * float(bases.size()) - 15, 0.5f, 0);
        bases.push_back(&DynamicBox("Base", at));
        keepers.push_back(&DynamicBox("Keeper", at + Vec3(0, 0.75f, 0), Vec3(0.5f)));
        movers.push_back(c.cause == kThrown   ? &DynamicBox("Thrown", at + Vec3(-3, 0, 0))
                         : c.cause == kPusher ? &DynamicBox("Pusher", at + Vec3(-1.2f, 0, 0))
                                              : nullptr);
        if (c.cause == kPusher) movers.back()->GetComponent<Rigidbody>()->m_isKinematic = true;
    }
    StepsKeepingAwake(100, keepers);
    for (size_t i = 0; i < bases.size(); ++i)
        ASSERT_TRUE(bases[i]->GetComponent<Rigidbody>()->IsSleeping()) << cases[i].name;

    for (size_t index = 0; index < bases.size(); ++index) {
        const Case& c = cases[index];
        auto* base = bases[index]->GetComponent<Rigidbody>();
        Vec3 before = base->Position();
        if (c.cause == kThrown) movers[index]->GetComponent<Rigidbody>()->SetVelocity({8, 0, 0});
        if (c.cause == kImpulse) base->AddForce({4, 0, 0}, ForceMode::Impulse);
        if (c.cause == kVelocity) base->SetVelocity({2, 0, 0});
        if (c.cause == kLayer) {
            bases[index]->SetLayer(Layers::NameToLayer("SlicedPart"));
            StepsKeepingAwake(1, keepers);
            base->SetVelocity({2, 0, 0});
        }
        if (c.cause == kSpring) {
            auto& spring = bases[index]->AddComponent<SpringJoint>();
            spring.m_connectedAnchor = before + Vec3(3, 0, 0);
            spring.m_spring = 200;
        }
        bool woke = false;
        for (int i = 0; i < 40; ++i) {
            if (c.cause == kPusher) {
                auto* pusher = movers[index]->GetComponent<Rigidbody>();
                pusher->MovePosition(pusher->Position() + Vec3(1.0f * kStep, 0, 0));
            }
            StepsKeepingAwake(1, keepers);
            woke |= !base->IsSleeping();
        }
        EXPECT_TRUE(woke) << c.name;
        EXPECT_GT(base->Position().x - before.x, 0.1f) << c.name;
        EXPECT_NEAR(base->Position().y, 0.5f, 0.05f) << c.name;
    }
}

TEST_F(SettlingTest, ARestingBoxFallsWhenWhatHeldItUpGoes) {
    Ground();
    GameObject& bottom = DynamicBox("Bottom", {0, 0.5f, 0});
    GameObject& middle = DynamicBox("Middle", {0, 1.5f, 0});
    GameObject& keeper = DynamicBox("Keeper", {0, 2.25f, 0}, Vec3(0.5f));
    StepsKeepingAwake(100, {&keeper});
    ASSERT_TRUE(middle.GetComponent<Rigidbody>()->IsSleeping());
    ASSERT_TRUE(bottom.GetComponent<Rigidbody>()->IsSleeping());

    Destroy(bottom);
    StepsKeepingAwake(75, {&keeper});
    EXPECT_NEAR(middle.GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_NEAR(keeper.GetTransform().Position().y, 1.25f, 0.03f);
}

// A heap that Bullet never sleeps as a whole (it lies on a tray that stays awake) comes to rest in its
// settled parts, and what rests holds still: no creep, nothing sunk into the tray.
TEST_F(SettlingTest, AHeapKeptAwakeSettlesInItsRestingParts) {
    Ground();
    GameObject& tray = DynamicBox("Tray", {0, 0.1f, 0}, {8, 0.2f, 8}, 50);
    std::vector<GameObject*> boxes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int z = 0; z < 4; ++z) {
                GameObject& box =
                    DynamicBox("Box", {(x - 1.5f) + 0.01f * y, 0.7f + y * 1.0f, z - 1.5f}, Vec3(0.5f));
                box.GetTransform().SetRotation(Euler(6.0f * x, 11.0f * z, 3.0f * y));
                boxes.push_back(&box);
            }
    StepsKeepingAwake(400, {&tray});
    std::vector<Vec3> settled;
    std::vector<bool> resting;
    for (GameObject* go : boxes) {
        settled.push_back(go->GetTransform().Position());
        resting.push_back(go->GetComponent<Rigidbody>()->IsSleeping());
    }
    EXPECT_GT(std::count(resting.begin(), resting.end(), true), 32);

    StepsKeepingAwake(100, {&tray});
    for (size_t i = 0; i < boxes.size(); ++i) {
        Vec3 p = boxes[i]->GetTransform().Position();
        if (resting[i]) {
            EXPECT_LT(glm::length(p - settled[i]), 0.03f) << "box " << i;
        }
        EXPECT_GT(p.y, 0.4f) << "box " << i;
    }
}

}  // namespace
