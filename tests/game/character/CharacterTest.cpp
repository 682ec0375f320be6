// The enemy characters: what each look offers the enemy code, their death ragdoll (pose and velocities
// kept at the kill, coming to rest in one piece on the ground) and a cut in the pose of the frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/character/CharacterDemo.h"
#include "game/character/CharacterRig.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicedHull.h"
#include "kit/ragdoll/RagdollPuppet.h"
#include "tests/engine/render/RenderFixture.h"

using namespace engine;
using kit::RagdollPuppet;

namespace {

constexpr float kStep = 0.02f;

// Frames of one physics step each, with the game's layer rules and a ground whose top is y = 0.
class CharacterTest : public ::testing::Test {
  protected:
    CharacterTest() : runtime(RuntimeOptions{kStep, nullptr}), savedMatrix(LayerMatrix::Global()) {
        LayerMatrix::LoadGlobal();
        Physics::SetGravity({0, -9.81f, 0});
        runtime.Step();
        GameObject& ground = GameObject::Create("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<BoxCollider>().m_size = {40, 1, 40};
    }
    ~CharacterTest() override { LayerMatrix::Global().Assign(savedMatrix); }

    GameObject& Spawn(const std::string& look, Vec3 at = Vec3(0), Transform* parent = nullptr,
                      Quat turn = Quat(1, 0, 0, 0)) {
        auto tmpl = Assets::Load<Template>("templates/characters/" + look);
        EXPECT_TRUE(tmpl) << look;
        return Instantiate(*tmpl, at, turn, parent);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    static GameObject* Bone(GameObject& root, const std::string& name) {
        std::vector<Transform*> open{&root.GetTransform()};
        while (!open.empty()) {
            Transform* t = open.back();
            open.pop_back();
            if (t->GetGameObject().Name() == name) return &t->GetGameObject();
            for (Transform* c : t->Children()) open.push_back(c);
        }
        return nullptr;
    }
    /// Highest and lowest world point of the character's posed mesh.
    static Bounds PosedBounds(GameObject& root) {
        auto* skin = root.GetComponentInChildren<SkinnedMeshRenderer>();
        Mesh posed;
        skin->BakeMesh(posed);
        Bounds b;
        bool first = true;
        for (Vec3 p : posed.positions) {
            Vec3 w = skin->GetTransform().TransformPoint(p);
            if (first) b = Bounds{w, Vec3(0)};
            b.Encapsulate(w);
            first = false;
        }
        return b;
    }

    Runtime runtime;
    LayerMatrix savedMatrix;
};

TEST_F(CharacterTest, EveryLookOffersWhatTheEnemyCodeFindsByName) {
    struct Look {
        const char* name;
        const char* item;  // below Hand_L, or null
    };
    float plainHeight = 0;
    for (Look look : {Look{"humanoid_plain", nullptr}, Look{"humanoid_armoured", "Shield"},
                      Look{"humanoid_archer", "Bow"}, Look{"humanoid_boss", nullptr}}) {
        SCOPED_TRACE(look.name);
        GameObject& root = Spawn(look.name);
        Steps(2);
        auto* animator = root.GetComponent<Animator>();
        ASSERT_TRUE(animator && root.GetComponent<RagdollPuppet>());
        for (const char* p : {"moving", "shooting", "sword_attack", "damage"})
            EXPECT_TRUE(animator->HasParameter(p));
        for (const char* bone : {"Hand_R", "Hand_L", "Chest"}) EXPECT_NE(Bone(root, bone), nullptr) << bone;
        if (look.item) {
            EXPECT_NE(Bone(*Bone(root, "Hand_L"), look.item), nullptr);
        }

        auto* skin = root.GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_TRUE(skin && skin->GetMesh());
        EXPECT_EQ(skin->m_boneWeights.size(), skin->GetMesh()->VertexCount());
        EXPECT_EQ(skin->m_materials.size(), skin->GetMesh()->subMeshes.size());
        // Limbs live kinematic on a layer that touches nothing, so they never push their own enemy.
        auto bodies = root.GetComponent<RagdollPuppet>()->Rigidbodies();
        EXPECT_GE(bodies.size(), 11u);
        for (Rigidbody* body : bodies) {
            EXPECT_TRUE(body->IsKinematic());
            EXPECT_EQ(body->GetGameObject().Layer(), Layers::NameToLayer("NoCollision"));
        }
        // The face (eyes, nose) is on the -Z side: the model faces its backward axis.
        Bounds head = PosedBounds(root);
        EXPECT_LT(head.Min().z, -0.15f);
        float height = head.Max().y;
        if (look.name == std::string("humanoid_plain")) plainHeight = height;
        if (look.name == std::string("humanoid_boss")) {
            EXPECT_GT(height, plainHeight * 1.3f);
        }
        Destroy(root);
        Steps(1);
    }
}

TEST_F(CharacterTest, EachAnimatorParameterPlaysItsOwnMotion) {
    GameObject& root = Spawn("humanoid_plain");
    auto* animator = root.GetComponent<Animator>();
    Transform& arm = Bone(root, "UpperArm_R")->GetTransform();
    Transform& thigh = Bone(root, "UpperLeg_L")->GetTransform();
    Steps(30);
    const Quat idleArm = arm.LocalRotation(), idleThigh = thigh.LocalRotation();
    struct Case {
        const char* parameter;
        const char* state;
        Transform* moves;
        Quat rest;
    };
    for (Case c :
         {Case{"moving", "Moving", &thigh, idleThigh}, Case{"sword_attack", "SwordAttack", &arm, idleArm},
          Case{"shooting", "Shooting", &arm, idleArm}}) {
        SCOPED_TRACE(c.parameter);
        animator->SetBool(c.parameter, true);
        Steps(20);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName(c.state));
        EXPECT_GT(Angle(c.moves->LocalRotation(), c.rest), 10.0f);
        animator->SetBool(c.parameter, false);
        Steps(30);
        EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    }
    animator->SetTrigger("damage");
    Steps(6);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Damage"));
    Steps(40);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "a flinch plays once";
}

// A walking character (its root carried at 2 m/s, legs mid-stride) killed inside an enemy object that is
// destroyed in the same frame: the ragdoll stays, in the pose of that frame, moving on as the bones did.
TEST_F(CharacterTest, KillKeepsThePoseAndTheVelocitiesAndOutlivesItsOwner) {
    GameObject& enemy = GameObject::Create("Enemy");
    enemy.GetTransform().SetPosition({0, 0.02f, 0});
    GameObject& root = Spawn("humanoid_plain", Vec3(0), &enemy.GetTransform());
    auto* puppet = root.GetComponent<RagdollPuppet>();
    root.GetComponent<Animator>()->SetBool("moving", true);
    const Vec3 walk(2, 0, 0);
    for (int i = 0; i < 40; ++i) {
        enemy.GetTransform().Translate(walk * kStep, Space::World);
        Steps(1);
    }
    std::vector<Rigidbody*> bodies = puppet->Rigidbodies();
    std::vector<Vec3> positions, velocities, spins;
    std::vector<Quat> rotations;
    for (size_t i = 0; i < bodies.size(); ++i) {
        positions.push_back(bodies[i]->GetTransform().Position());
        rotations.push_back(bodies[i]->GetTransform().Rotation());
        velocities.push_back(puppet->TrackedVelocity(i));
        spins.push_back(puppet->TrackedAngularVelocity(i));
    }
    EXPECT_GT(Angle(Bone(root, "LowerLeg_R")->GetTransform().LocalRotation(), Quat(1, 0, 0, 0)), 5.0f)
        << "a knee is bent mid-stride";

    puppet->Kill();
    Destroy(enemy);
    EXPECT_TRUE(puppet->IsDead());
    EXPECT_FALSE(root.GetComponent<Animator>()->Enabled());
    Ref<GameObject> ragdoll(root);
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(bodies[i]->GetGameObject().Name());
        EXPECT_FALSE(bodies[i]->IsKinematic());
        EXPECT_EQ(bodies[i]->GetGameObject().Layer(), Layers::NameToLayer("Ragdoll"));
        EXPECT_LT(glm::distance(bodies[i]->GetTransform().Position(), positions[i]), 1e-5f);
        EXPECT_NEAR(velocities[i].x, walk.x, 1.5f) << "the walk is in every limb's velocity";
    }
    Steps(1);
    ASSERT_TRUE(ragdoll) << "the ragdoll outlives the enemy that carried it";
    // One step on, every limb has moved on with its velocity and kept its turn: no joint snapped it away.
    for (size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(bodies[i]->GetGameObject().Name());
        Vec3 expected = positions[i] + velocities[i] * kStep;
        EXPECT_LT(glm::distance(bodies[i]->GetTransform().Position(), expected), 0.03f);
        Vec3 w = spins[i] * kStep;
        Quat turned = glm::length(w) > 1e-6f
                          ? glm::angleAxis(glm::length(w), w / glm::length(w)) * rotations[i]
                          : rotations[i];
        EXPECT_LT(Angle(bodies[i]->GetTransform().Rotation(), turned), 3.0f);
    }
}

// A kill hands the limbs only the motion of real animation: right after the spawn one of the last two poses
// is the bind pose, and a character placed somewhere else between two frames did not move there.
TEST_F(CharacterTest, AKillCarriesOnlyTheMotionOfTwoConsecutiveAnimatedFrames) {
    auto fastest = [](const RagdollPuppet& puppet) {
        float speed = 0, spin = 0;
        for (size_t i = 0; i < puppet.Rigidbodies().size(); ++i) {
            speed = std::max(speed, glm::length(puppet.TrackedVelocity(i)));
            spin = std::max(spin, glm::length(puppet.TrackedAngularVelocity(i)));
        }
        return std::pair(speed, spin);
    };
    struct Case {
        int framesAlive;
        bool placedAway;  // moved 5 m between the last two frames
        bool moves;       // the swing shows in the velocities
    };
    for (Case c : {Case{0, false, false}, Case{1, false, false}, Case{2, false, false}, Case{8, false, true},
                   Case{8, true, true}}) {
        SCOPED_TRACE(std::to_string(c.framesAlive) + (c.placedAway ? " frames, placed away" : " frames"));
        GameObject& root = Spawn("humanoid_plain");
        root.GetComponent<Animator>()->SetBool("sword_attack", true);
        Steps(c.framesAlive - (c.placedAway ? 1 : 0));
        if (c.placedAway) {
            root.GetTransform().Translate({5, 0, 0}, Space::World);
            Steps(1);
        }
        auto* puppet = root.GetComponent<RagdollPuppet>();
        auto [speed, spin] = fastest(*puppet);
        if (c.moves) {
            EXPECT_GT(speed, 0.3f);
            EXPECT_GT(spin, 1.0f);
        } else {
            EXPECT_EQ(speed, 0.0f);
            EXPECT_EQ(spin, 0.0f);
        }
        EXPECT_LE(speed, RagdollPuppet::kMaxTrackedSpeed + 1e-3f);
        EXPECT_LE(spin, RagdollPuppet::kMaxTrackedSpin + 1e-3f);
        if (c.placedAway) {
            EXPECT_GT(speed, RagdollPuppet::kMaxTrackedSpeed - 1e-3f) << "the jump is held, not kept";
        }
        Destroy(root);
        Steps(1);
    }
}

// Limbs kept out until the kill are out of the physics world, colliders and joints too; the kill puts every
// one in, the held item and its grip included, also when it comes before the character's first frame.
TEST_F(CharacterTest, LimbsKeptOutJoinThePhysicsWorldAtTheKill) {
    PhysicsWorld& world = *PhysicsWorld::Of(&runtime.ActiveScene());
    const PhysicsWorldStats before = world.Stats();
    for (int framesAlive : {0, 5}) {
        SCOPED_TRACE(framesAlive);
        GameObject& root = Spawn("humanoid_archer");
        auto* puppet = root.GetComponent<RagdollPuppet>();
        puppet->KeepLimbsOutUntilKill();
        root.GetComponent<Animator>()->SetBool("moving", true);
        Steps(framesAlive);
        PhysicsWorldStats alive = world.Stats();
        EXPECT_EQ(alive.bodies, before.bodies);
        EXPECT_EQ(alive.colliders, before.colliders);
        EXPECT_EQ(alive.joints, before.joints);
        const int limbs = static_cast<int>(puppet->Rigidbodies().size());
        EXPECT_GE(limbs, 12) << "eleven limbs and the bow";
        puppet->Kill();
        Steps(1);
        PhysicsWorldStats dead = world.Stats();
        EXPECT_EQ(dead.bodies, before.bodies + limbs);
        EXPECT_EQ(dead.colliders, before.colliders + limbs);
        EXPECT_EQ(dead.joints, before.joints + limbs - 1) << "each limb but the hips hangs from another";
        EXPECT_EQ(dead.activeBodies, before.activeBodies + limbs) << "every limb falls";
        Destroy(root);
        Steps(1);
    }
}

/// The lowest world height of a limb's collider as the physics world has it (its bounds are looser when it
/// is turned): a box has its edges rounded off by its collision margin, an eighth of its thinnest side up
/// to 4 cm.
float Lowest(const Collider& collider) {
    const Transform& t = collider.GetTransform();
    if (auto* box = dynamic_cast<const BoxCollider*>(&collider)) {
        float low = 1e9f;
        float margin = std::min(0.04f, std::min({box->m_size.x, box->m_size.y, box->m_size.z}) * 0.125f);
        Vec3 inner = box->m_size - Vec3(2 * margin);
        for (int i = 0; i < 8; ++i) {
            Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
            low = std::min(low, t.TransformPoint(box->m_center + corner * inner).y - margin);
        }
        return low;
    }
    auto& capsule = dynamic_cast<const CapsuleCollider&>(collider);
    Vec3 axis(0);
    axis[capsule.m_direction] = capsule.m_height * 0.5f - capsule.m_radius;
    float a = t.TransformPoint(capsule.m_center + axis).y, b = t.TransformPoint(capsule.m_center - axis).y;
    return std::min(a, b) - capsule.m_radius;
}

/// World points of a joint's two anchors.
struct JointSpan {
    Vec3 a, b;
};
const Transform& Other(const Joint& joint) {
    if (auto* h = dynamic_cast<const HingeJoint*>(&joint)) return h->m_connectedBody->GetTransform();
    return dynamic_cast<const ConeTwistJoint&>(joint).m_connectedBody->GetTransform();
}
JointSpan Span(const Joint& joint) {
    Vec3 anchor, connected;
    const Rigidbody* other;
    if (auto* h = dynamic_cast<const HingeJoint*>(&joint)) {
        anchor = h->m_anchor, connected = h->m_connectedAnchor, other = h->m_connectedBody.Get();
    } else {
        auto* c = dynamic_cast<const ConeTwistJoint*>(&joint);
        anchor = c->m_anchor, connected = c->m_connectedAnchor, other = c->m_connectedBody.Get();
    }
    return {joint.GetTransform().TransformPoint(anchor), other->GetTransform().TransformPoint(connected)};
}

float LookScale(const std::string& look) {
    return look == "humanoid_boss" ? 1.45f : 1.0f;
}

// Every look, and the item in its hand, lands from 2 m in one piece, whatever the frame of the kill (right
// after the spawn the bones still show the bind pose) and however it falls: over the whole drop, landing
// frames included, no limb sinks into the ground and no joint opens, and by 3 s everything lies still.
// The grip of the item opens a little further than the limbs' joints when the item lands under the body.
TEST_F(CharacterTest, ARagdollDroppedFromTwoMetresComesToRestInOnePieceOnTheGround) {
    struct Fall {
        const char* name;
        Quat turn;
    };
    for (const char* look : {"humanoid_plain", "humanoid_armoured", "humanoid_archer", "humanoid_boss",
                             "humanoid_guard", "humanoid_hunter"}) {
        for (Fall fall : {Fall{"upright", Quat(1, 0, 0, 0)}, Fall{"leaning back", AngleAxis(25, kRight)}}) {
            for (int framesAlive : {1, 2, 3, 5, 7, 10}) {
                SCOPED_TRACE(std::string(look) + " " + fall.name + ", killed after " +
                             std::to_string(framesAlive) + " frames");
                GameObject& root = Spawn(look, {0, 2, 0}, nullptr, fall.turn);
                Steps(framesAlive);
                auto* puppet = root.GetComponent<RagdollPuppet>();
                puppet->Kill();
                std::vector<Joint*> joints = root.GetComponentsInChildren<Joint>();
                ASSERT_GE(joints.size(), 10u);
                // Stretch is measured against the distance between the two limbs' joints at the kill.
                std::vector<float> lengths;
                for (Joint* j : joints)
                    lengths.push_back(glm::distance(j->GetTransform().Position(), Other(*j).Position()));
                std::vector<Collider*> colliders = root.GetComponentsInChildren<Collider>();
                float deepest = 0, stretch = 0, grip = 0;
                std::string deepestWhere, stretchWhere, gripWhere;
                for (int i = 0; i < static_cast<int>(3.0f / kStep); ++i) {
                    Steps(1);
                    for (Collider* c : colliders)
                        if (float low = Lowest(*c); low < deepest) {
                            deepest = low;
                            deepestWhere = c->GetGameObject().Name() + " at step " + std::to_string(i);
                        }
                    for (size_t j = 0; j < joints.size(); ++j) {
                        JointSpan s = Span(*joints[j]);
                        float st = glm::distance(s.a, s.b) / lengths[j];
                        // The held item is the one limb with a mesh of its own.
                        bool item = joints[j]->GetGameObject().GetComponent<MeshRenderer>() != nullptr;
                        if (st > (item ? grip : stretch)) {
                            (item ? grip : stretch) = st;
                            (item ? gripWhere : stretchWhere) = "step " + std::to_string(i);
                            if (!item)
                                stretchWhere = joints[j]->GetGameObject().Name() + " at " + stretchWhere;
                        }
                    }
                }
                EXPECT_GT(deepest, -0.02f) << "a limb passed into the ground: " << deepestWhere;
                EXPECT_LT(stretch, 0.05f) << "a joint opened: " << stretchWhere;
                EXPECT_LT(grip, 0.07f) << "the item's grip opened at " << gripWhere;
                std::vector<Rigidbody*> bodies = puppet->Rigidbodies();
                for (Rigidbody* body : bodies) {
                    SCOPED_TRACE(body->GetGameObject().Name());
                    EXPECT_LT(glm::length(body->Velocity()), 0.15f);
                    EXPECT_LT(glm::length(body->AngularVelocity()), 0.6f);
                    EXPECT_LT(body->GetTransform().Position().y, 0.8f * LookScale(look)) << "propped up";
                }
                // Fallen over, not sitting: a body on its side lifts one shoulder higher than one sitting up
                // lifts its head.
                Vec3 hipsUp = bodies.front()->GetTransform().Rotation() * kUp;
                EXPECT_LT(hipsUp.y, 0.7f) << "sitting or standing on its hips";
                Destroy(root);
                Steps(1);
            }
        }
    }
}

// Only motion between the limbs is damped on the way to rest: a ragdoll thrown late still flies, and one
// knocked after it has come to rest moves off again.
TEST_F(CharacterTest, ARagdollThrownOrKnockedLateStillMoves) {
    GameObject& root = Spawn("humanoid_plain", {0, 1, 0});
    Steps(2);
    auto* puppet = root.GetComponent<RagdollPuppet>();
    puppet->Kill();
    Rigidbody* hips = puppet->Rigidbodies().front();
    Steps(static_cast<int>(2.0f / kStep));
    const float before = hips->GetTransform().Position().y;
    for (Rigidbody* body : puppet->Rigidbodies()) body->SetVelocity({0, 8, 0});
    Steps(static_cast<int>(0.3f / kStep));
    EXPECT_GT(hips->GetTransform().Position().y - before, 1.5f) << "thrown up at 8 m/s for 0.3 s";

    Steps(static_cast<int>(4.0f / kStep));
    ASSERT_LT(glm::length(hips->Velocity()), 0.15f) << "at rest again";
    const Vec3 rest = hips->GetTransform().Position();
    for (Rigidbody* body : puppet->Rigidbodies()) body->AddForce({3, 0, 0}, ForceMode::VelocityChange);
    Steps(static_cast<int>(0.2f / kStep));
    EXPECT_GT(glm::distance(hips->GetTransform().Position(), rest), 0.25f) << "knocked at 3 m/s";
    Destroy(root);
    Steps(1);
}

// The GPU poses the character from the bone palette of each draw; the pose it draws is the one a cut takes.
TEST_F(CharacterTest, ASwingingCharacterIsDrawnInThePoseTheCpuBakeGives) {
    auto device = std::make_unique<RecordingDevice>();
    RecordingDevice& dev = *device;
    runtime.AddModule(CreateRenderModuleWithDevice(std::move(device), {320, 240}));
    GameObject& camera = GameObject::Create("Camera");
    camera.GetTransform().SetPosition({0, 1.5f, -5});
    camera.AddComponent<Camera>();
    GameObject& root = Spawn("humanoid_boss");
    root.GetComponent<Animator>()->SetBool("sword_attack", true);
    Steps(2);
    auto* skin = root.GetComponentInChildren<SkinnedMeshRenderer>();
    size_t parts = 0;
    for (const SubMesh& sm : skin->GetMesh()->subMeshes) parts += !sm.indices.empty();
    const int uploads = dev.MeshUploads();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Steps(7);
        auto draws = test::SkinnedDraws(dev);
        ASSERT_EQ(draws.size(), parts) << "one draw per material, all posed by the GPU";
        for (const auto& d : draws) test::ExpectGpuPoseIsTheBake(dev, d, *skin, 1e-4f);
    }
    EXPECT_EQ(dev.MeshUploads(), uploads) << "nothing is uploaded while the character moves";
}

// Cut mid-swing: the halves are made from the mesh as posed in that frame and keep every material.
TEST_F(CharacterTest, APosedCutKeepsTheMaterialsAndThePoseOfTheFrame) {
    GameObject& root = Spawn("humanoid_armoured");
    root.GetComponent<Animator>()->SetBool("sword_attack", true);
    Steps(28);
    auto* skin = root.GetComponentInChildren<SkinnedMeshRenderer>();
    const Bounds posed = PosedBounds(root);
    Bounds bind = skin->GetMesh()->GetBounds();
    ASSERT_GT(glm::distance(posed.Max(), bind.Max()) + glm::distance(posed.Min(), bind.Min()), 0.1f)
        << "the swing moves the mesh away from its bind pose";

    auto cap = Material::Create();
    auto hull = game::SlicedHull::Slice(root, {0, 1.2f, 0}, {0.3f, 1, 0}, cap);
    ASSERT_TRUE(hull);
    GameObject* upper = hull->CreateUpperHull(root, cap);
    GameObject* lower = hull->CreateLowerHull(root, cap);
    ASSERT_TRUE(upper && lower);
    Bounds both;
    bool first = true;
    for (GameObject* half : {upper, lower}) {
        auto* r = half->GetComponent<MeshRenderer>();
        ASSERT_TRUE(r);
        ASSERT_EQ(r->m_materials.size(), skin->m_materials.size() + 1);
        for (size_t i = 0; i < skin->m_materials.size(); ++i)
            EXPECT_EQ(r->m_materials[i], skin->m_materials[i]);
        EXPECT_EQ(r->m_materials.back(), cap);
        for (Vec3 p : r->GetMesh()->positions) {
            Vec3 w = half->GetTransform().TransformPoint(p);
            if (first) both = Bounds{w, Vec3(0)};
            both.Encapsulate(w);
            first = false;
        }
    }
    EXPECT_LT(glm::distance(both.Min(), posed.Min()), 1e-3f);
    EXPECT_LT(glm::distance(both.Max(), posed.Max()), 1e-3f);
}

// The cut demo cuts its character at the set moment, in the pose of that frame, and the halves fly apart.
TEST_F(CharacterTest, TheCutDemoCutsItsCharacterInTwoAtTheSetMoment) {
    GameObject& spot = GameObject::Create("Spot");
    spot.GetTransform().SetPosition({0, 0.5f, 0});
    Spawn("humanoid_armoured", Vec3(0), &spot.GetTransform());
    spot.AddComponent<game::Slicable>();
    auto& demo = spot.AddComponent<game::CharacterCutDemo>();
    demo.m_cutTime = 0.2f;
    Ref<GameObject> whole(spot);
    Steps(5);
    ASSERT_TRUE(whole) << "not before its moment";
    Steps(12);
    EXPECT_FALSE(whole);
    Ref<GameObject> upper(runtime.ActiveScene().Find("Spot_Upper"));
    Ref<GameObject> lower(runtime.ActiveScene().Find("Spot_Lower"));
    ASSERT_TRUE(upper && lower);
    Steps(5);
    ASSERT_TRUE(upper && lower);
    EXPECT_GT(glm::distance(upper->GetTransform().Position(), lower->GetTransform().Position()), 0.2f);
}

}  // namespace
