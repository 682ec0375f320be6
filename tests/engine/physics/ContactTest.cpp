#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "engine/content/Reflection.h"
#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;
using test::HookRecorder;

ENGINE_REGISTER_COMPONENT(test::HookRecorder);

namespace {

class ContactTest : public test::PhysicsTest {
  protected:
    int Layer(const char* name) { return Layers::NameToLayer(name); }
};

TEST_F(ContactTest, ContactEnterArrivesOncePerTouchWithPointAndNormal) {
    GameObject& ground = Ground();
    auto& groundLog = ground.AddComponent<HookRecorder>();
    GameObject& box = DynamicBox("Box", {0, 1.5f, 0});
    auto& boxLog = box.AddComponent<HookRecorder>();

    Steps(100);
    ASSERT_EQ(boxLog.Count("contact enter"), 1);
    ASSERT_EQ(groundLog.Count("contact enter"), 1);
    EXPECT_EQ(boxLog.Count("contact exit"), 0);

    const Collision& c = boxLog.First("contact enter")->collision;
    EXPECT_EQ(c.gameObject.Get(), &ground);
    EXPECT_EQ(c.collider.Get(), ground.GetComponent<BoxCollider>());
    EXPECT_EQ(c.thisCollider.Get(), box.GetComponent<BoxCollider>());
    EXPECT_FALSE(c.rigidbody);  // the ground has no body
    ASSERT_GT(c.ContactCount(), 0);
    for (const ContactPoint& p : c.contacts) {
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);  // on the touching faces
        EXPECT_LE(std::fabs(p.point.x), 0.51f);
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the ground towards the box
    }
    // The ground rises towards the falling box: positive relative velocity.
    EXPECT_GT(c.relativeVelocity.y, 3.0f);

    const Collision& g = groundLog.First("contact enter")->collision;
    EXPECT_EQ(g.gameObject.Get(), &box);
    EXPECT_EQ(g.rigidbody.Get(), box.GetComponent<Rigidbody>());
    ASSERT_GT(g.ContactCount(), 0);
    EXPECT_NEAR(g.GetContact(0).normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(g.relativeVelocity.y, -c.relativeVelocity.y, 1e-4f);

    // Lifting it off ends the touch once; dropping it again is a new touch.
    box.GetComponent<Rigidbody>()->Teleport({0, 3, 0}, Quat(1, 0, 0, 0));
    Steps(2);
    EXPECT_EQ(boxLog.Count("contact exit"), 1);
    EXPECT_EQ(groundLog.Count("contact exit"), 1);
    Steps(100);
    EXPECT_EQ(boxLog.Count("contact enter"), 2);
}

TEST_F(ContactTest, TriggerEnterAndExitFireWhenAKinematicBodyPassesThrough) {
    GameObject& zone = StaticBox("Zone", {0, 0, 0}, {2, 2, 2});
    zone.GetComponent<BoxCollider>()->m_isTrigger = true;
    auto& zoneLog = zone.AddComponent<HookRecorder>();

    GameObject& mover = DynamicBox("Mover", {-5, 0, 0}, Vec3(0.5f));
    auto* body = mover.GetComponent<Rigidbody>();
    body->SetKinematic(true);
    auto& moverLog = mover.AddComponent<HookRecorder>();

    for (int i = 0; i <= 50; ++i) {
        body->MovePosition({-5.0f + 0.2f * static_cast<float>(i), 0, 0});
        Steps(1);
    }
    EXPECT_EQ(zoneLog.Count("trigger enter"), 1);
    EXPECT_EQ(zoneLog.Count("trigger exit"), 1);
    EXPECT_EQ(moverLog.Count("trigger enter"), 1);
    EXPECT_EQ(moverLog.Count("trigger exit"), 1);
    EXPECT_EQ(zoneLog.Count("contact enter"), 0);
    EXPECT_EQ(zoneLog.First("trigger enter")->other, "Mover");
    EXPECT_EQ(moverLog.First("trigger exit")->other, "Zone");
    EXPECT_EQ(zoneLog.entries.front().hook, "trigger enter");
    // A trigger pushes nothing.
    EXPECT_NEAR(mover.GetTransform().Position().y, 0.0f, 1e-6f);
}

// Contacts arrive whatever moves and whatever is hit, wherever the layers let the pair touch.
TEST_F(ContactTest, ContactsArriveForEveryKindOfMoverAndTarget) {
    enum class Kind { Dynamic, Kinematic, Bodyless };
    struct Case {
        Kind mover, target;
    };
    const Case cases[] = {{Kind::Dynamic, Kind::Bodyless},   {Kind::Dynamic, Kind::Kinematic},
                          {Kind::Kinematic, Kind::Bodyless}, {Kind::Kinematic, Kind::Kinematic},
                          {Kind::Bodyless, Kind::Bodyless},  {Kind::Bodyless, Kind::Kinematic},
                          {Kind::Bodyless, Kind::Dynamic}};
    Physics::SetGravity(Vec3(0));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n++);
        GameObject& target = StaticBox("Target", {0, 0, 0}, Vec3(1));
        if (c.target != Kind::Bodyless)
            target.AddComponent<Rigidbody>().m_isKinematic = c.target == Kind::Kinematic;
        auto& targetLog = target.AddComponent<HookRecorder>();
        GameObject& mover = StaticBox("Mover", {-3, 0, 0}, Vec3(1));
        Rigidbody* body = nullptr;
        if (c.mover != Kind::Bodyless) {
            body = &mover.AddComponent<Rigidbody>();
            body->m_isKinematic = c.mover == Kind::Kinematic;
        }
        auto& moverLog = mover.AddComponent<HookRecorder>();
        Steps(3);  // apart at first
        EXPECT_EQ(moverLog.Count("contact enter"), 0);

        for (int i = 0; i < 30 && moverLog.Count("contact enter") == 0; ++i) {
            Vec3 p = mover.GetTransform().Position() + Vec3(0.1f, 0, 0);
            if (c.mover == Kind::Dynamic)
                body->SetVelocity({5, 0, 0});
            else if (c.mover == Kind::Kinematic)
                body->MovePosition(p);
            else
                mover.GetTransform().SetPosition(p);
            Steps(1);
        }
        EXPECT_EQ(moverLog.Count("contact enter"), 1);
        EXPECT_EQ(targetLog.Count("contact enter"), 1);
        Destroy(target);
        Destroy(mover);
        Steps(1);
    }
}

// Fast bodies without gravity have broadphase bounds that reach steps ahead: whatever lies ahead, or in the
// way after a turn, is met when the shapes meet, neither earlier nor later.
TEST_F(ContactTest, AFastBodyWithoutGravityMeetsATriggerAndAWallWhenItsShapeGetsThere) {
    const float speeds[] = {3, 10, 40};
    for (float speed : speeds) {
        SCOPED_TRACE(speed);
        GameObject& zone = StaticBox("Zone", {3, 0, 0}, {1, 1, 1});  // x from 2.5 to 3.5
        zone.GetComponent<BoxCollider>()->m_isTrigger = true;
        GameObject& wall = StaticBox("Wall", {6, 0, 4}, {1, 1, 1});  // z from 3.5, after the turn
        GameObject& dart = GameObject::Create("Dart");
        dart.AddComponent<SphereCollider>().m_radius = 0.25f;
        auto& body = dart.AddComponent<Rigidbody>();
        body.m_useGravity = false;
        auto& log = dart.AddComponent<HookRecorder>();
        Steps(1);
        body.SetVelocity({speed, 0, 0});

        // Contacts come from the pose a step starts from.
        auto flyUntil = [&](const char* hook, int maxSteps) {
            for (int i = 0; i < maxSteps && log.Count(hook) == 0; ++i) {
                Vec3 from = dart.GetTransform().Position();
                Steps(1);
                if (log.Count(hook) > 0) return from;
            }
            return Vec3(1e9f);
        };
        Vec3 at = flyUntil("trigger enter", 400);
        EXPECT_GE(at.x + 0.25f, 2.5f - 0.05f) << "not before the sphere reaches the zone";
        EXPECT_LE(at.x + 0.25f, 2.5f + speed * kStep + 0.05f) << "not a step after it got there";
        flyUntil("trigger exit", 400);
        EXPECT_EQ(log.Count("trigger exit"), 1);

        // Turn towards +z above the wall's middle: the wall is met where it stands.
        while (dart.GetTransform().Position().x < 6) Steps(1);
        body.Teleport({6, 0, 0}, Quat(1, 0, 0, 0));
        body.SetVelocity({0, 0, speed});
        Vec3 hit = flyUntil("contact enter", 400);
        EXPECT_GE(hit.z + 0.25f, 3.5f - 0.05f);
        EXPECT_LE(hit.z + 0.25f, 3.5f + speed * kStep + 0.05f);
        EXPECT_EQ(log.Count("trigger enter"), 1) << "the zone is behind it";
        Destroy(zone);
        Destroy(wall);
        Destroy(dart);
        Steps(1);
    }
}

TEST_F(ContactTest, LayerMatrixKeepsAPairApartAndALayerChangeActsOnTheNextStep) {
    const int player = Layer("Player"), sliced = Layer("SlicedPart");
    Physics::IgnoreLayerCollision(player, sliced);

    GameObject& floor = Ground();
    floor.SetLayer(player);
    GameObject& ghost = DynamicBox("Ghost", {-3, 1, 0});
    ghost.SetLayer(sliced);
    GameObject& box = DynamicBox("Box", {3, 1, 0});
    auto& boxLog = box.AddComponent<HookRecorder>();
    Steps(60);
    EXPECT_LT(ghost.GetTransform().Position().y, -2.0f);  // fell through the floor
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.02f);
    ASSERT_EQ(boxLog.Count("contact enter"), 1);

    box.SetLayer(sliced);
    Steps(1);
    EXPECT_EQ(boxLog.Count("contact exit"), 1);
    EXPECT_LT(box.GetComponent<Rigidbody>()->Velocity().y, -0.1f);

    // And back: the matrix change itself also applies on the next step.
    Physics::IgnoreLayerCollision(player, sliced, false);
    ghost.GetComponent<Rigidbody>()->Teleport({-3, 1, 0}, Quat(1, 0, 0, 0));
    Steps(60);
    EXPECT_NEAR(ghost.GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, PartsOfOneBodyOnDifferentLayersCollideByTheirOwnLayer) {
    const int player = Layer("Player"), sword = Layer("Sword");
    Physics::IgnoreLayerCollision(player, sword);
    GameObject& floor = Ground();
    floor.SetLayer(player);
    // A body of two handles and a long blade between them, the blade on a layer the floor ignores.
    GameObject& body = GameObject::Create("Body");
    body.GetTransform().SetPosition({0, 2, 0});
    GameObject& blade = GameObject::Create("Blade", body.GetTransform());
    blade.SetLayer(sword);
    blade.AddComponent<BoxCollider>().m_size = {1, 3, 1};
    GameObject* handle = nullptr;
    for (float x : {-3.0f, 3.0f}) {
        handle = &GameObject::Create("Handle", body.GetTransform());
        handle->GetTransform().SetLocalPosition({x, 0, 0});
        handle->AddComponent<BoxCollider>();
    }
    body.AddComponent<Rigidbody>();
    auto& log = body.AddComponent<HookRecorder>();
    Steps(80);
    // The handles rest on the floor; the blade reaches through it.
    EXPECT_NEAR(body.GetTransform().Position().y, 0.5f, 0.03f);
    EXPECT_LT(blade.GetComponent<BoxCollider>()->GetBounds().Min().y, -0.9f);
    // The body's object hears its parts' contacts.
    ASSERT_GE(log.Count("contact enter"), 1);
    EXPECT_EQ(log.First("contact enter")->collision.thisCollider->GetGameObject().Name(), "Handle");
    EXPECT_NEAR(handle->GetTransform().Position().y, body.GetTransform().Position().y, 1e-4f);
}

TEST_F(ContactTest, BodylessColliderMovedByItsTransformReportsContactsAndExit) {
    GameObject& wall = StaticBox("Wall", {0, 0, 0}, {1, 4, 4});
    auto& wallLog = wall.AddComponent<HookRecorder>();
    GameObject& blade = StaticBox("Blade", {-2, 0, 0}, {0.1f, 1, 0.1f});
    auto& bladeLog = blade.AddComponent<HookRecorder>();
    Steps(3);
    blade.GetTransform().SetPosition({0, 0, 0});
    Steps(1);
    EXPECT_EQ(bladeLog.Count("contact enter"), 1);
    EXPECT_EQ(wallLog.Count("contact enter"), 1);
    Steps(100);  // resting inside: still one touch, even after both fall asleep
    EXPECT_EQ(bladeLog.Count("contact enter"), 1);
    EXPECT_EQ(bladeLog.Count("contact exit"), 0);
    blade.GetTransform().SetPosition({-2, 0, 0});
    Steps(1);
    EXPECT_EQ(bladeLog.Count("contact exit"), 1);
    EXPECT_EQ(wallLog.Count("contact exit"), 1);
}

// Destroys the object it touches, and switches its own object off.
class Smasher : public Component {
  public:
    int enters = 0;

  protected:
    void OnContactEnter(const Collision& c) override {
        ++enters;
        if (GameObject* other = c.gameObject.Get()) Destroy(*other);
        GetGameObject().SetActive(false);
    }
};

TEST_F(ContactTest, DestroyingOrDeactivatingInsideAContactCallbackIsSafe) {
    Ground();
    std::vector<GameObject*> victims;
    for (int i = 0; i < 5; ++i) {
        GameObject& v = DynamicBox("Victim", {static_cast<float>(i) * 1.5f, 0.5f, 0});
        v.AddComponent<HookRecorder>();
        victims.push_back(&v);
        GameObject& s = DynamicBox("Smasher", {static_cast<float>(i) * 1.5f, 1.6f, 0});
        s.AddComponent<Smasher>();
        s.AddComponent<HookRecorder>();
    }
    Steps(60);
    std::vector<Smasher*> smashers;
    scene().FindObjectsOfType(smashers, true);
    ASSERT_EQ(smashers.size(), 5u);
    for (Smasher* s : smashers) {
        EXPECT_EQ(s->enters, 1);
        EXPECT_FALSE(s->GetGameObject().ActiveInHierarchy());
        // The recorder beside the smasher ran before or after it, never on a dead object.
        EXPECT_LE(s->GetComponent<HookRecorder>()->Count("contact enter"), 1);
    }
    std::vector<HookRecorder*> survivors;
    scene().FindObjectsOfType(survivors, true);
    EXPECT_EQ(survivors.size(), 5u);  // the victims are gone
    EXPECT_EQ(world().Stats().bodies, 0);
}

TEST_F(ContactTest, TriggerOnABodyReportsToTheBodyAndIgnoresTheBodyItself) {
    GameObject& ball = DynamicBox("Ball", {0, 5, 0});
    auto& ballLog = ball.AddComponent<HookRecorder>();
    GameObject& sensor = GameObject::Create("Sensor", ball.GetTransform());
    auto& sphere = sensor.AddComponent<SphereCollider>();
    sphere.m_radius = 1.5f;
    sphere.m_isTrigger = true;
    GameObject& post = StaticBox("Post", {0, 1, 0}, Vec3(0.5f));
    auto& postLog = post.AddComponent<HookRecorder>();
    Steps(60);
    // The sensor reached the post before the ball did; nothing touched its own body.
    ASSERT_EQ(ballLog.Count("trigger enter"), 1);
    EXPECT_EQ(ballLog.First("trigger enter")->other, "Post");
    EXPECT_EQ(postLog.Count("trigger enter"), 1);
    EXPECT_EQ(postLog.First("trigger enter")->other, "Sensor");
    EXPECT_EQ(ballLog.Count("contact enter"), 1);
    for (auto& e : ballLog.entries) EXPECT_NE(e.other, "Ball");
    EXPECT_EQ(sphere.AttachedRigidbody(), ball.GetComponent<Rigidbody>());
}

TEST_F(ContactTest, PartsAnimatedInsideAKinematicBodyMoveWithTheirTransforms) {
    GameObject& zone = StaticBox("Zone", {0, 3, 0}, Vec3(1));
    zone.GetComponent<BoxCollider>()->m_isTrigger = true;
    auto& log = zone.AddComponent<HookRecorder>();
    GameObject& rig = GameObject::Create("Rig");
    rig.AddComponent<Rigidbody>().m_isKinematic = true;
    GameObject* arm = nullptr;
    for (float x : {-3.0f, 3.0f}) {
        arm = &GameObject::Create("Arm", rig.GetTransform());
        arm->GetTransform().SetLocalPosition({x, 0, 0});
        arm->AddComponent<BoxCollider>();
    }
    Steps(2);
    EXPECT_EQ(log.Count("trigger enter"), 0);
    // An animation lifts one arm into the zone; the body itself never moves.
    arm->GetTransform().SetLocalPosition({0, 3, 0});
    Steps(2);
    EXPECT_EQ(log.Count("trigger enter"), 1);
    arm->GetTransform().SetLocalPosition({3, 0, 0});
    Steps(2);
    EXPECT_EQ(log.Count("trigger exit"), 1);
}

TEST_F(ContactTest, ObjectsKeptAcrossScenesKeepTheirPhysics) {
    Physics::SetGravity(Vec3(0));
    GameObject& kept = DynamicBox("Kept", {0, 0, 0});
    kept.GetComponent<Rigidbody>()->SetVelocity({1, 0, 0});
    runtime.Scenes().DontDestroyOnLoad(kept);
    Steps(50);
    EXPECT_EQ(kept.GetScene(), &runtime.Scenes().PersistentScene());
    EXPECT_NEAR(kept.GetTransform().Position().x, 1.0f, 0.03f);
    EXPECT_EQ(PhysicsWorld::Of(&runtime.Scenes().PersistentScene())->Stats().bodies, 1);
    EXPECT_EQ(world().Stats().bodies, 0);
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({{1, 5, 0}, {0, -1, 0}}, hit));  // queries see both worlds
}

TEST_F(ContactTest, ADisabledColliderEndsItsPairsWithoutExitAndTouchesAgainWhenEnabled) {
    GameObject& zone = StaticBox("Zone", {0, 0, 0}, Vec3(2));
    zone.GetComponent<BoxCollider>()->m_isTrigger = true;
    auto& log = zone.AddComponent<HookRecorder>();
    GameObject& inside = StaticBox("Inside", {0, 0, 0}, Vec3(0.5f));
    Steps(2);
    ASSERT_EQ(log.Count("trigger enter"), 1);
    inside.GetComponent<BoxCollider>()->SetEnabled(false);
    Steps(2);
    EXPECT_EQ(log.Count("trigger exit"), 0);
    inside.GetComponent<BoxCollider>()->SetEnabled(true);
    Steps(2);
    EXPECT_EQ(log.Count("trigger enter"), 2);
    // Hooks reach only enabled components.
    log.SetEnabled(false);
    inside.GetTransform().SetPosition({5, 0, 0});
    Steps(2);
    EXPECT_EQ(log.Count("trigger exit"), 0);
}

/// The eight corners of a box of `size` about the origin, as a closed mesh for a convex MeshCollider.
std::shared_ptr<Mesh> BoxMesh(Vec3 size) {
    auto mesh = std::make_shared<Mesh>();
    for (int i = 0; i < 8; ++i)
        mesh->positions.push_back(Vec3(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f) *
                                  size);
    mesh->subMeshes.push_back({{0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3}});
    mesh->MarkChanged();
    return mesh;
}

// Turned boxes and hulls near each other, their bounds overlapping in the world: any pair that overlaps
// for certain (a point of one deep inside the other) reports a touch, and none whose bounding spheres are
// apart does.
TEST_F(ContactTest, TurnedBoxesAndHullsTouchExactlyWhenTheyMeet) {
    Physics::SetGravity(Vec3(0));
    const Vec3 sizeA(1.0f, 0.6f, 0.8f), sizeB(0.5f, 0.3f, 0.7f);
    const float radii = 0.5f * (glm::length(sizeA) + glm::length(sizeB));
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto turn = [&] { return glm::normalize(Quat(unit(rng), unit(rng), unit(rng), unit(rng))); };
    auto inside = [](Vec3 p, Vec3 centre, Quat rotation, Vec3 half) {
        Vec3 local = glm::inverse(rotation) * (p - centre);
        return glm::all(glm::lessThan(glm::abs(local), half));
    };
    int overlapping = 0, apart = 0;
    for (int i = 0; i < 240; ++i) {
        SCOPED_TRACE(i);
        const bool hullA = i % 3 == 1, hullB = i % 3 == 2;
        Vec3 posA(0), posB = glm::normalize(Vec3(unit(rng), unit(rng), unit(rng))) *
                             (0.3f + 1.2f * (unit(rng) + 1) * 0.5f);
        Quat rotA = turn(), rotB = turn();
        auto make = [&](const char* name, Vec3 pos, Quat rot, Vec3 size, bool hull) -> GameObject& {
            GameObject& go = GameObject::Create(name);
            go.GetTransform().SetPositionAndRotation(pos, rot);
            if (hull) {
                auto& c = go.AddComponent<MeshCollider>();
                c.m_convex = true;
                c.SetMesh(BoxMesh(size));
            } else {
                go.AddComponent<BoxCollider>().m_size = size;
            }
            return go;
        };
        GameObject& a = make("A", posA, rotA, sizeA, hullA);
        GameObject& b = make("B", posB, rotB, sizeB, hullB);
        b.AddComponent<Rigidbody>();
        auto& log = b.AddComponent<HookRecorder>();
        Steps(1);
        bool touched = log.Count("contact enter") > 0;

        // Points of B a little inside its faces, tested against A shrunk by the same amount.
        bool overlap = false;
        for (int x = 0; x < 5 && !overlap; ++x)
            for (int y = 0; y < 5 && !overlap; ++y)
                for (int z = 0; z < 5 && !overlap; ++z) {
                    Vec3 local = (Vec3(float(x), float(y), float(z)) / 4.0f - 0.5f) * (sizeB - 0.04f);
                    overlap = inside(posB + rotB * local, posA, rotA, sizeA * 0.5f - 0.02f);
                }
        if (overlap) {
            ++overlapping;
            EXPECT_TRUE(touched);
        }
        if (glm::length(posB - posA) > radii + 0.05f) {
            ++apart;
            EXPECT_FALSE(touched);
        }
        Destroy(a);
        Destroy(b);
        Steps(1);
    }
    // The poses cover both sides and the band between them.
    EXPECT_GT(overlapping, 30);
    EXPECT_GT(apart, 30);
    EXPECT_GT(240 - overlapping - apart, 30);
}

/// A dynamic hull in the shape of a box of `size`.
GameObject& HullBox(const char* name, Vec3 position, Vec3 size) {
    GameObject& go = GameObject::Create(name);
    go.GetTransform().SetPosition(position);
    auto& collider = go.AddComponent<MeshCollider>();
    collider.m_convex = true;
    collider.SetMesh(BoxMesh(size));
    go.AddComponent<Rigidbody>();
    return go;
}

// Hulls pressed against things for many steps may keep their contact points while they barely move: a
// slow push (0.4 mm a step) and a slow turn still act through contacts that follow the motion, never
// sinking in.
TEST_F(ContactTest, SlowMotionAgainstRestingHullsKeepsContactsUpToDate) {
    Ground();
    GameObject& target = HullBox("Target", {0, 0.5f, 0}, Vec3(1));
    GameObject& pusher = StaticBox("Pusher", {-1.02f, 0.5f, 0}, Vec3(1));
    auto& pusherBody = pusher.AddComponent<Rigidbody>();
    pusherBody.m_isKinematic = true;
    Steps(20);
    Vec3 at = pusher.GetTransform().Position();
    for (int i = 0; i < 500; ++i) {
        at.x += 0.0004f;
        pusherBody.MovePosition(at);
        Steps(1);
        float gap = target.GetTransform().Position().x - pusher.GetTransform().Position().x - 1.0f;
        if (i > 60) {  // touching from the 50th step on
            // The hull's margin (1 cm) sits outside its points.
            ASSERT_GT(gap, 0.0f) << "step " << i;
            ASSERT_LT(gap, 0.02f) << "step " << i;
        }
    }
    EXPECT_NEAR(target.GetTransform().Position().x, 0.18f, 0.02f);

    // A board resting on a slowly turning ramp turns with it, held by friction (0.6, some 31 degrees):
    // its points follow the ramp as it turns.
    Destroy(target);
    Destroy(pusher);
    GameObject& ramp = StaticBox("Ramp", {0, 2, 5}, {4, 0.2f, 4});
    auto& rampBody = ramp.AddComponent<Rigidbody>();
    rampBody.m_isKinematic = true;
    GameObject& board = HullBox("Board", {0, 2.35f, 5}, {1, 0.5f, 1});
    Steps(30);
    EXPECT_NEAR(board.GetTransform().Position().y, 2.36f, 0.02f);
    float angle = 0;
    for (int i = 0; i < 400; ++i) {
        angle += 0.05f;  // degrees a step, to 20
        Quat turn = Euler(0, 0, angle);
        rampBody.MoveRotation(turn);
        Steps(1);
        // Lying on the ramp where it was put: its centre 0.36 m (with the margin) above the ramp's centre.
        Vec3 local = glm::inverse(turn) * (board.GetTransform().Position() - ramp.GetTransform().Position());
        ASSERT_NEAR(local.y, 0.36f, 0.01f) << "at " << angle << " degrees";
        ASSERT_NEAR(local.x, 0.0f, 0.03f) << "at " << angle << " degrees";
    }
}

// Hulls that sit apart without moving skip their exact tests until they drift; a slow approach must still
// meet, at every size (small hulls have small contact thresholds), without sinking in.
TEST_F(ContactTest, HullsApproachingSlowlyFromRestMeetWithoutSinkingIn) {
    Physics::SetGravity(Vec3(0));
    struct Case {
        float size;     // edge of both hull cubes, metres
        float perStep;  // the pusher's approach, metres a step
    };
    for (Case c : {Case{0.05f, 0.0001f}, Case{0.05f, 0.0004f}, Case{0.4f, 0.0004f}, Case{1.0f, 0.0009f}}) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.perStep);
        const float gap0 = 0.03f + 0.05f * c.size;  // beyond both margins and the contact threshold
        const float start = c.size + gap0;
        GameObject& target = HullBox("Target", {0, 5, 0}, Vec3(c.size));
        auto& log = target.AddComponent<HookRecorder>();
        GameObject& pusher = HullBox("Pusher", {-start, 5, 0}, Vec3(c.size));
        auto& pusherBody = *pusher.GetComponent<Rigidbody>();
        pusherBody.m_isKinematic = true;
        Steps(30);  // resting apart: the pair's tests are skipped from here on
        ASSERT_EQ(log.Count("contact enter"), 0);
        Vec3 at = pusher.GetTransform().Position();
        const int steps = static_cast<int>(2 * gap0 / c.perStep);  // twice the gap
        for (int i = 0; i < steps; ++i) {
            at.x += c.perStep;
            pusherBody.MovePosition(at);
            Steps(1);
            float gap = target.GetTransform().Position().x - pusher.GetTransform().Position().x - c.size;
            ASSERT_GT(gap, -0.002f) << "step " << i;
        }
        EXPECT_EQ(log.Count("contact enter"), 1);
        EXPECT_GT(target.GetTransform().Position().x, 0.005f);  // pushed along
        Destroy(target);
        Destroy(pusher);
        Steps(1);
    }
}

// A resting hull that grows (a scale tween) into a neighbour it sat apart from meets it, although neither
// moved: a new size is a new exact test.
TEST_F(ContactTest, AHullGrowingIntoARestingNeighbourMeetsIt) {
    Physics::SetGravity(Vec3(0));
    GameObject& grower = HullBox("Grower", {0, 5, 0}, Vec3(1));
    GameObject& neighbour = HullBox("Neighbour", {1.15f, 5, 0}, Vec3(1));
    auto& log = neighbour.AddComponent<HookRecorder>();
    Steps(30);
    ASSERT_EQ(log.Count("contact enter"), 0);
    for (int i = 1; i <= 10; ++i) {
        grower.GetTransform().SetLocalScale(Vec3(1.0f + 0.04f * float(i)));
        Steps(1);
    }
    Steps(5);
    EXPECT_EQ(log.Count("contact enter"), 1);
    // Pushed clear of the grown hull (half of 1.4 m, plus half of its own 1 m).
    EXPECT_GT(neighbour.GetTransform().Position().x - grower.GetTransform().Position().x, 1.18f);
}

}  // namespace
