/*
 * Builds a humanoid out of primitives when its component is created: a bone hierarchy, a skinned
 * mesh bound to it, ragdoll bodies and an optional shield or bow. The kBones table and the Bone
 * enum tie the stages together, and the later stages find bones by name. The order matters: the
 * mesh takes its bind pose from the bones, the limbs take their sizes from the bone offsets, and
 * the held item is jointed to the forearm body. An object that already has a Rig child only gets
 * its mesh rebuilt.
 */
#include "game/character/CharacterRig.h"

#include <algorithm>
#include <array>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "kit/ragdoll/RagdollPuppet.h"

ENGINE_REGISTER_ENUM(game::CharacterHeadgear, {{"Hair", 0}, {"Helmet", 1}, {"Hood", 2}, {"Crown", 3}});
ENGINE_REGISTER_ENUM(game::CharacterItem, {{"None", 0}, {"Shield", 1}, {"Bow", 2}});
ENGINE_REGISTER_COMPONENT(game::CharacterRig);

namespace game {

using namespace engine;

namespace {

// The values index kBones, the per-build bone arrays and the vertex weights. Each arm and leg
// takes three consecutive values from the trunk outward, because the builders reach the next bone
// with + 1 and + 2.
enum Bone {
    Hips,
    Spine,
    Chest,
    Neck,
    Head,
    UpperArmL,
    LowerArmL,
    HandL,
    UpperArmR,
    LowerArmR,
    HandR,
    UpperLegL,
    LowerLegL,
    FootL,
    UpperLegR,
    LowerLegR,
    FootR,
    BoneCount
};

// A slot is the sub-mesh number in the body mesh, and BuildItem also uses it as an index into the
// body's material list.
enum Slot { Skin, Top, Legs, Dark, Accent, SlotCount };

struct BoneDef {
    const char* name;
    int parent;   // -1: the rig
    Vec3 offset;  // from the parent, metres at scale 1; x of shoulders and hips grows with bulk
};

// A parent must stand before its children, since BuildSkeleton looks it up among the bones made so
// far. At scale 1 the offsets add up to a Head bone 1.60 m above the rig (0.92 + 0.12 + 0.22 +
// 0.26 + 0.08) and feet at 0.07 m (0.92 - 0.04 - 0.41 - 0.40).
constexpr std::array<BoneDef, BoneCount> kBones{{
    {"Hips", -1, {0, 0.92f, 0}},
    {"Spine", Hips, {0, 0.12f, 0}},
    {"Chest", Spine, {0, 0.22f, 0}},
    {"Neck", Chest, {0, 0.26f, 0}},
    {"Head", Neck, {0, 0.08f, 0}},
    {"UpperArm_L", Chest, {0.25f, 0.20f, 0}},
    {"LowerArm_L", UpperArmL, {0.03f, -0.29f, 0}},
    {"Hand_L", LowerArmL, {0.01f, -0.27f, 0}},
    {"UpperArm_R", Chest, {-0.25f, 0.20f, 0}},
    {"LowerArm_R", UpperArmR, {-0.03f, -0.29f, 0}},
    {"Hand_R", LowerArmR, {-0.01f, -0.27f, 0}},
    {"UpperLeg_L", Hips, {0.11f, -0.04f, 0}},
    {"LowerLeg_L", UpperLegL, {0, -0.41f, 0}},
    {"Foot_L", LowerLegL, {0, -0.40f, 0}},
    {"UpperLeg_R", Hips, {-0.11f, -0.04f, 0}},
    {"LowerLeg_R", UpperLegR, {0, -0.41f, 0}},
    {"Foot_R", LowerLegR, {0, -0.40f, 0}},
}};

/// Gathers primitives into one mesh with a sub-mesh per material slot, each vertex bound to one bone.
class MeshBuilder {
  public:
    explicit MeshBuilder(const std::array<Mat4, BoneCount>& boneToMesh) : m_boneToMesh(boneToMesh) {
        // All slots get a sub-mesh, even one that stays empty, so the sub-mesh numbers do not
        // shift with the chosen headgear or item.
        m_mesh.subMeshes.resize(SlotCount);
    }

    /// `shape` placed by `local` in the bone's space.
    void Add(Slot slot, int bone, const Mesh& shape, const Mat4& local) {
        Mat4 m = m_boneToMesh[static_cast<size_t>(bone)] * local;
        // Normals need the inverse transpose because squash scales the axes unevenly; the plain
        // matrix would tilt them off the surface.
        Mat3 n = glm::transpose(glm::inverse(Mat3(m)));
        // Taken before any vertex is appended: the shape's indices count from 0 and are shifted by
        // this to reach its own vertices in the shared mesh.
        auto base = static_cast<uint32_t>(m_mesh.positions.size());
        for (size_t i = 0; i < shape.positions.size(); ++i) {
            m_mesh.positions.push_back(Vec3(m * Vec4(shape.positions[i], 1)));
            m_mesh.normals.push_back(SafeNormalize(n * shape.normals[i]));
            m_mesh.uvs.push_back(shape.uvs.empty() ? Vec2(0) : shape.uvs[i]);
            m_mesh.colors.push_back(Color::White());
            BoneWeight w;
            // Only the first index names a bone, so a part moves rigidly with it; the overlapping
            // round ends of neighbouring parts cover the joints as they bend.
            w.indices = glm::ivec4(bone, 0, 0, 0);
            m_weights.push_back(w);
        }
        for (uint32_t index : shape.AllIndices()) m_mesh.subMeshes[slot].indices.push_back(base + index);
    }

    /// A capsule of `radius` joining two points of the bone's space, its round ends past both.
    void Limb(Slot slot, int bone, Vec3 from, Vec3 to, float radius, Vec3 squash = Vec3(1)) {
        Vec3 d = to - from;
        float length = glm::length(d);
        // The two points must differ, as the direction is d divided by its length. The height adds
        // one radius to the distance: a 0.40 m shin of radius 0.08 asks for 0.48 m.
        Mesh capsule = CreateCapsuleMesh(radius, length + radius, 12, 3);
        Add(slot, bone, capsule, TRS((from + to) * 0.5f, FromToRotation(kUp, d / length), squash));
    }

    void Ball(Slot slot, int bone, Vec3 at, float radius, Vec3 squash = Vec3(1)) {
        Add(slot, bone, CreateSphereMesh(radius, 14, 9), TRS(at, Quat(1, 0, 0, 0), squash));
    }

    /// A sphere cut flat by the plane through `cutPoint` with normal `keep` (the side that stays): caps,
    /// hair, helmets, hoods, pads.
    void Cap(Slot slot, int bone, Vec3 at, float radius, Vec3 keep, float cutOffset, Vec3 squash = Vec3(1)) {
        Mesh sphere = CreateSphereMesh(radius, 16, 10);
        Vec3 n = SafeNormalize(keep);
        for (Vec3& p : sphere.positions) {
            // The plane lies cutOffset radii from the centre along n, and vertices behind it slide
            // onto it, so the triangle list stays intact and the shape stays closed. An offset of
            // 0.12 keeps less than half the sphere; -0.32 keeps more than half.
            float d = glm::dot(p, n) - cutOffset * radius;
            if (d < 0) p -= n * d;
        }
        Add(slot, bone, sphere, TRS(at, Quat(1, 0, 0, 0), squash));
    }

    Mesh& GetMesh() { return m_mesh; }
    std::vector<BoneWeight>& Weights() { return m_weights; }

  private:
    // Held by reference, so the caller's array must outlive the builder.
    const std::array<Mat4, BoneCount>& m_boneToMesh;
    Mesh m_mesh;
    std::vector<BoneWeight> m_weights;
};

MeshPtr Finish(Mesh&& mesh, const char* name) {
    auto out = std::make_shared<Mesh>(std::move(mesh));
    out->name = name;
    out->MarkChanged();
    return out;
}

// Searches depth first, starting with the root itself, and returns the first match or null.
// Another object below the character that shares a bone's name and comes earlier would be taken
// for the bone.
GameObject* FindBelow(GameObject& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (Transform* child : root.GetTransform().Children())
        if (GameObject* found = FindBelow(child->GetGameObject(), name)) return found;
    return nullptr;
}

}  // namespace

// Repeats the names of kBones in the same order; a bone added, renamed or moved there must be
// changed here too.
const char* const CharacterRig::kBoneNames[] = {
    "Hips",       "Spine",  "Chest",      "Neck",       "Head",   "UpperArm_L",
    "LowerArm_L", "Hand_L", "UpperArm_R", "LowerArm_R", "Hand_R", "UpperLeg_L",
    "LowerLeg_L", "Foot_L", "UpperLeg_R", "LowerLeg_R", "Foot_R"};
const int CharacterRig::kBoneCount = BoneCount;

void CharacterRig::Reflect(TypeBuilder<CharacterRig>& t) {
    t.Field("m_scale", &CharacterRig::m_scale)
        .Field("m_bulk", &CharacterRig::m_bulk)
        .Field("m_headSize", &CharacterRig::m_headSize)
        .Field("m_headgear", &CharacterRig::m_headgear)
        .Field("m_shoulderPads", &CharacterRig::m_shoulderPads)
        .Field("m_leftHandItem", &CharacterRig::m_leftHandItem);
}

void CharacterRig::OnCreate() {
    // Sizes far outside a person's make no usable rig; clamp rather than build a broken one.
    m_scale = std::clamp(m_scale, 0.2f, 5.0f);
    m_bulk = std::clamp(m_bulk, 0.5f, 2.0f);
    m_headSize = std::clamp(m_headSize, 0.5f, 2.0f);
    GameObject& self = GetGameObject();
    GameObject* rig = nullptr;
    // Only direct children are checked, so a Rig nested deeper does not count and a new one is
    // made.
    for (Transform* child : GetTransform().Children())
        if (child->GetGameObject().Name() == "Rig") rig = &child->GetGameObject();
    bool fresh = rig == nullptr;
    if (fresh) {
        rig = &GameObject::Create("Rig", GetTransform());
        BuildSkeleton(*rig);
    }
    auto* renderer = self.GetComponentInChildren<SkinnedMeshRenderer>(true);
    if (!renderer) {
        LogWarning("Character '{0}' has no skinned mesh renderer; it gets a plain one", self.Name());
        renderer = &GameObject::Create("Body", GetTransform()).AddComponent<SkinnedMeshRenderer>();
    }
    // Runs for an existing rig too, and takes the pose its bones have at this moment as the bind
    // pose.
    BuildMesh(*renderer);
    // Limbs and item are added only along with a new skeleton, otherwise an existing rig would get
    // a second set. BuildLimbs goes first because BuildItem looks for the forearm's Rigidbody.
    if (fresh) {
        BuildLimbs();
        BuildItem();
    }
    // Comes last, so that the animator binds to the finished hierarchy.
    if (auto* animator = self.GetComponent<Animator>()) animator->Rebind();
}

void CharacterRig::BuildSkeleton(GameObject& rig) {
    std::array<GameObject*, BoneCount> bones{};
    for (size_t i = 0; i < kBones.size(); ++i) {
        const BoneDef& def = kBones[i];
        Transform& parent =
            def.parent < 0 ? rig.GetTransform() : bones[static_cast<size_t>(def.parent)]->GetTransform();
        GameObject& bone = GameObject::Create(def.name, parent);
        Vec3 offset = def.offset * m_scale;
        // Bulk moves only the shoulders and hips sideways; lengths follow scale alone. With scale
        // 1.2 and bulk 1.5 a shoulder sits at x = 0.25 * 1.2 * 1.5 = 0.45.
        bool widens = i == UpperArmL || i == UpperArmR || i == UpperLegL || i == UpperLegR;
        if (widens) offset.x *= m_bulk;
        // Bones start without rotation, so their axes match the rig's. The mesh offsets, joint
        // axes and anchors below are written for that.
        bone.GetTransform().SetLocalPositionAndRotation(offset, Quat(1, 0, 0, 0));
        bones[i] = &bone;
    }
}

void CharacterRig::BuildMesh(SkinnedMeshRenderer& renderer) {
    GameObject& self = GetGameObject();
    std::array<GameObject*, BoneCount> bones{};
    std::array<Mat4, BoneCount> boneToMesh{};
    // Everything is expressed in the renderer's own space, so the renderer may sit at an offset
    // from the rig.
    Mat4 toMesh = renderer.GetTransform().WorldToLocalMatrix();
    renderer.m_bones.clear();
    renderer.m_bindPoses.clear();
    for (size_t i = 0; i < bones.size(); ++i) {
        bones[i] = FindBelow(self, kBones[i].name);
        if (!bones[i]) {
            LogError("Character '{0}' lost its bone '{1}'; its mesh is not built", self.Name(),
                     kBones[i].name);
            return;
        }
        boneToMesh[i] = toMesh * bones[i]->GetTransform().LocalToWorldMatrix();
        renderer.m_bones.emplace_back(bones[i]);
        // The bind pose undoes the bone's present placement, so a vertex shows exactly where it
        // was built until the bone moves.
        renderer.m_bindPoses.push_back(glm::inverse(boneToMesh[i]));
    }
    renderer.m_rootBone.Reset(bones[Hips]);

    // h already contains the scale, so head parts multiply by h alone: scale 2 with head size 1.5
    // gives h = 3 and a head radius of 0.57.
    const float s = m_scale, b = m_bulk, h = m_headSize * m_scale;
    // These offsets come from the placed bones and already include scale and bulk; multiplying
    // them by s again would make the limbs overshoot the next joint.
    auto off = [&](int bone) { return bones[static_cast<size_t>(bone)]->GetTransform().LocalPosition(); };
    MeshBuilder mb(boneToMesh);
    const Vec3 zero(0);

    // Head: a large round head with dark eyes reads as a face from far away on a small screen.
    Vec3 headCentre = Vec3(0, 0.17f, 0) * h;
    // With its centre 0.17 above the bone and a radius of 0.19, the head reaches 0.02 below the
    // bone at h = 1 and overlaps the top of the neck.
    float headRadius = 0.19f * h;
    mb.Ball(Skin, Head, headCentre, headRadius);
    for (float side : {-1.0f, 1.0f}) {
        Vec3 dir = SafeNormalize({0.36f * side, 0.12f, -0.92f});
        // At h = 1 the centre lies 0.93 * 0.19 = 0.177 from the head's centre, so most of the eye
        // is sunk in and only its front stands out past the skin.
        mb.Ball(Dark, Head, headCentre + dir * headRadius * 0.93f, 0.034f * h, {1, 1.3f, 0.6f});
    }
    mb.Ball(Skin, Head, headCentre + SafeNormalize({0, -0.12f, -1}) * headRadius * 0.98f, 0.035f * h);
    switch (m_headgear) {
        case CharacterHeadgear::Hair:
            // The keep direction leans up and back (+Z), which leaves the face open, and the 1.06
            // factor holds the cap just outside the skin. The other headgear caps work the same
            // way with larger factors.
            mb.Cap(Dark, Head, headCentre + Vec3(0, 0.012f, 0.01f) * h, headRadius * 1.06f, {0, 1, 0.55f},
                   0.05f);
            break;
        case CharacterHeadgear::Helmet:
            mb.Cap(Accent, Head, headCentre + Vec3(0, 0.01f, 0) * h, headRadius * 1.12f, {0, 1, 0.25f},
                   0.12f);
            mb.Add(Accent, Head, CreateCubeMesh(Vec3(0.035f, 0.09f, 0.26f) * h),
                   TRS(headCentre + Vec3(0, headRadius * 1.08f, 0.01f), Quat(1, 0, 0, 0), Vec3(1)));
            break;
        case CharacterHeadgear::Hood:
            mb.Cap(Top, Head, headCentre + Vec3(0, 0.01f, 0.015f) * h, headRadius * 1.14f, {0, 0.45f, 1},
                   -0.32f);
            mb.Limb(Top, Head, headCentre + Vec3(0, 0.05f, 0.17f) * h, headCentre + Vec3(0, 0.02f, 0.27f) * h,
                    0.05f * h);
            break;
        case CharacterHeadgear::Crown: {
            mb.Cap(Dark, Head, headCentre + Vec3(0, 0.012f, 0.01f) * h, headRadius * 1.06f, {0, 1, 0.55f},
                   0.05f);
            Vec3 ring = headCentre + Vec3(0, headRadius * 0.78f, 0.01f);
            mb.Add(Accent, Head, CreateTorusMesh(0.125f * h, 0.03f * h, 20, 8),
                   TRS(ring, Quat(1, 0, 0, 0), Vec3(1)));
            for (int i = 0; i < 5; ++i) {
                // Five spikes stand 72 degrees apart on the ring. The first has a = 0, which gives
                // an offset of -Z and puts it at the front; the second lands at x = 0.119, z =
                // -0.039 for h = 1.
                float a = static_cast<float>(i) / 5.0f * 2.0f * kPi;
                Vec3 spike = ring + Vec3(std::sin(a) * 0.125f * h, 0.05f * h, -std::cos(a) * 0.125f * h);
                mb.Ball(Accent, Head, spike, 0.03f * h, {1, 1.8f, 1});
            }
            break;
        }
    }
    mb.Limb(Skin, Neck, Vec3(0, -0.06f, 0) * s, Vec3(0, 0.08f, 0) * s, 0.075f * s * b);

    // Torso: a broad chest over a narrower belly, a belt, and the pelvis.
    mb.Limb(Top, Chest, Vec3(0, -0.06f, 0) * s, Vec3(0, 0.2f, 0) * s, 0.2f * s, {1.25f * b, 1, 0.82f * b});
    mb.Limb(Top, Spine, Vec3(0, -0.02f, 0) * s, Vec3(0, 0.18f, 0) * s, 0.17f * s, {1.2f * b, 1, 0.85f * b});
    mb.Add(Dark, Hips, CreateCylinderMesh(0.2f * s, 0.075f * s, 20),
           TRS(Vec3(0, 0.09f, 0) * s, Quat(1, 0, 0, 0), {1.13f * b, 1, 0.92f * b}));
    // The belt's front surface is at 0.2 * 0.92 = 0.184 times bulk, so at 0.185 the plate is
    // centred on it and stays there for any bulk.
    mb.Add(Accent, Hips, CreateCubeMesh(Vec3(0.08f, 0.06f, 0.02f) * s),
           TRS(Vec3(0, 0.09f, -0.185f * b) * s, Quat(1, 0, 0, 0), Vec3(1)));
    mb.Ball(Legs, Hips, Vec3(0, 0.0f, 0) * s, 0.18f * s, {1.22f * b, 0.85f, 0.95f * b});

    for (int side = 0; side < 2; ++side) {
        // Relies on the enum's order: from UpperArmL, + 1 is LowerArmL and + 2 is HandL, and
        // likewise for the right arm and both legs.
        int upperArm = side == 0 ? UpperArmL : UpperArmR, lowerArm = upperArm + 1, hand = upperArm + 2;
        int upperLeg = side == 0 ? UpperLegL : UpperLegR, lowerLeg = upperLeg + 1, foot = upperLeg + 2;
        float sign = side == 0 ? 1.0f : -1.0f;
        // Arms: sleeves to the elbow, bare forearms, round hands.
        mb.Ball(Top, upperArm, zero, 0.095f * s * b);
        mb.Limb(Top, upperArm, zero, off(lowerArm), 0.078f * s * b);
        mb.Limb(Skin, lowerArm, zero, off(hand), 0.062f * s * b);
        mb.Ball(Skin, hand, Vec3(0, -0.04f, 0) * s, 0.068f * s * b);
        if (m_shoulderPads)
            mb.Cap(Accent, upperArm, Vec3(0.01f * sign, 0.01f, 0) * s, 0.125f * s * b, {0.5f * sign, 1, 0},
                   -0.1f);
        // Legs: trousers, boots from mid-shin, feet pointing forward (-Z).
        mb.Limb(Legs, upperLeg, zero, off(lowerLeg), 0.095f * s * b);
        mb.Limb(Legs, lowerLeg, zero, off(foot), 0.08f * s * b);
        // Starts 55% of the way down the shin; the radius of 0.088 against the trousers' 0.08 lets
        // the boot cover them.
        mb.Limb(Dark, lowerLeg, off(foot) * 0.55f, off(foot), 0.088f * s * b);
        mb.Ball(Dark, foot, Vec3(0, -0.015f, -0.06f) * s, 0.1f * s * b, {0.9f, 0.62f, 1.6f});
    }
    if (m_leftHandItem == CharacterItem::Bow) {
        // A quiver on the back.
        mb.Limb(Dark, Chest, Vec3(0.1f, -0.12f, 0.2f) * s, Vec3(-0.08f, 0.28f, 0.24f) * s, 0.055f * s);
        mb.Ball(Accent, Chest, Vec3(-0.09f, 0.31f, 0.245f) * s, 0.05f * s);
    }

    // The weights run parallel to the mesh's vertices, one for each in the same order, so the two
    // must be replaced together.
    renderer.m_boneWeights = std::move(mb.Weights());
    renderer.SetMesh(Finish(std::move(mb.GetMesh()), "humanoid"));
}

// Gives the puppet eleven bodies: hips, chest, head and two for each arm and leg. Spine, neck,
// hands and feet get none. A parent limb has to be added before its children, because they refer
// to the body that AddLimb returned. Without a puppet nothing is built.
void CharacterRig::BuildLimbs() {
    GameObject& self = GetGameObject();
    auto* puppet = self.GetComponent<kit::RagdollPuppet>();
    if (!puppet) return;
    // Mass grows with the square of scale and with bulk: scale 2 and bulk 1.5 give a factor of 6,
    // so the hips weigh 48 instead of 8. At factor 1 all limbs add up to 52.6.
    const float s = m_scale, b = m_bulk, mass = m_scale * m_scale * m_bulk;
    auto bone = [&](int i) { return FindBelow(self, kBones[static_cast<size_t>(i)].name); };
    // Dereferences the bone without a check, which holds because this runs only right after
    // BuildSkeleton has made them all.
    auto off = [&](int i) { return bone(i)->GetTransform().LocalPosition(); };
    using kit::RagdollJoint;
    using kit::RagdollLimbDesc;

    RagdollLimbDesc d;
    d.bone = bone(Hips);
    d.box = true;
    d.boxSize = Vec3(0.34f * b, 0.22f, 0.24f * b) * s;
    d.center = Vec3(0, 0.02f, 0) * s;
    d.mass = 8 * mass;
    Rigidbody& hips = puppet->AddLimb(d);

    // The descriptor is reused, so it is reset before each limb to keep the last one's box, anchor
    // and limits from carrying over.
    d = {};
    d.bone = bone(Chest);
    d.parent = &hips;
    d.box = true;
    d.boxSize = Vec3(0.36f * b, 0.44f, 0.24f * b) * s;
    d.center = Vec3(0, 0.06f, 0) * s;
    d.mass = 10 * mass;
    d.joint = RagdollJoint::ConeTwist;
    // The anchor is in the chest bone's space: with unturned bones, minus its own offset is the
    // position of its parent, (0, -0.22, 0) at scale 1.
    d.anchor = -off(Chest);  // the spine joint, where Spine meets Hips
    d.axis = kUp;
    d.swingLimit = 35;
    d.twistLimit = 35;
    Rigidbody& chest = puppet->AddLimb(d);

    d = {};
    d.bone = bone(Head);
    d.parent = &chest;
    d.radius = 0.18f * m_headSize * s;
    // A height of twice the radius leaves no straight part, which makes the capsule a sphere.
    d.height = 2 * d.radius;
    d.center = Vec3(0, 0.17f * m_headSize, 0) * s;
    d.mass = 3 * mass;
    d.joint = RagdollJoint::ConeTwist;
    d.anchor = -off(Head);  // the neck
    d.axis = kUp;
    d.swingLimit = 35;
    d.twistLimit = 40;
    puppet->AddLimb(d);

    for (int side = 0; side < 2; ++side) {
        int upperArm = side == 0 ? UpperArmL : UpperArmR;
        int upperLeg = side == 0 ? UpperLegL : UpperLegR;
        d = {};
        d.bone = bone(upperArm);
        d.parent = &chest;
        d.radius = 0.075f * s * b;
        d.center = off(upperArm + 1) * 0.5f;
        d.height = glm::length(off(upperArm + 1)) + d.radius;
        d.mass = 2.2f * mass;
        d.joint = RagdollJoint::ConeTwist;
        d.axis = -kUp;
        // Centred on an arm reaching forward and down, so overhead swings and hanging arms both fit.
        d.coneCentre = AngleAxis(60, kRight);
        // Measured from a centre 60 degrees forward of hanging, 80 degrees allows the arm 140
        // degrees forward and 20 degrees back.
        d.swingLimit = 80;
        d.twistLimit = 45;
        Rigidbody& upper = puppet->AddLimb(d);

        d = {};
        d.bone = bone(upperArm + 1);
        d.parent = &upper;
        d.radius = 0.062f * s * b;
        // The hand has no body of its own, so the forearm capsule is 0.08 longer to cover it.
        // Shifting the centre by half of that, 0.04, adds all of the length at the hand end and
        // leaves the elbow end in place.
        d.center = off(upperArm + 2) * 0.5f + Vec3(0, -0.04f, 0) * s;
        d.height = glm::length(off(upperArm + 2)) + 0.08f * s + d.radius;
        d.mass = 1.6f * mass;
        d.joint = RagdollJoint::Hinge;
        d.axis = kRight;  // the elbow bends the forearm forward (-Z)
        d.lowerLimit = -5;
        d.upperLimit = 145;
        puppet->AddLimb(d);

        d = {};
        d.bone = bone(upperLeg);
        d.parent = &hips;
        d.radius = 0.09f * s * b;
        d.center = off(upperLeg + 1) * 0.5f;
        d.height = glm::length(off(upperLeg + 1)) + d.radius;
        d.mass = 7 * mass;
        d.joint = RagdollJoint::ConeTwist;
        d.axis = -kUp;
        d.coneCentre = AngleAxis(30, kRight);
        // Around a centre 30 degrees forward, this allows the thigh 85 degrees forward and 25
        // degrees back.
        d.swingLimit = 55;
        d.twistLimit = 25;
        Rigidbody& thigh = puppet->AddLimb(d);

        d = {};
        d.bone = bone(upperLeg + 1);
        d.parent = &thigh;
        d.radius = 0.08f * s * b;
        d.center = off(upperLeg + 2) * 0.5f;
        d.height = glm::length(off(upperLeg + 2)) + d.radius;
        d.mass = 5 * mass;
        d.joint = RagdollJoint::Hinge;
        d.axis = kRight;  // the knee bends the shin backward (+Z)
        // The elbow's range with its sign reversed, as both hinges turn about the same axis but
        // bend opposite ways; 5 degrees of give remain past straight.
        d.lowerLimit = -145;
        d.upperLimit = 5;
        puppet->AddLimb(d);
    }
}

void CharacterRig::BuildItem() {
    if (m_leftHandItem == CharacterItem::None) return;
    GameObject& self = GetGameObject();
    GameObject* hand = FindBelow(self, "Hand_L");
    auto* body = self.GetComponentInChildren<SkinnedMeshRenderer>(true);
    if (!hand || !body) return;
    auto material = [&](size_t slot) {
        // A slot past the end falls back to the last material: with two materials, Accent (4) uses
        // index 1. An empty list gives null.
        return body->m_materials.empty() ? nullptr
                                         : body->m_materials[std::min(slot, body->m_materials.size() - 1)];
    };
    const float s = m_scale;
    Mesh mesh;
    GameObject* item = nullptr;
    // Does what MeshBuilder::Add does but without bone weights, since the item is a plain mesh
    // that follows the hand as its child. Here sub is the item's own sub-mesh number, and it must
    // match the order of the materials set on its renderer.
    auto append = [&mesh](const Mesh& part, const Mat4& m, size_t sub) {
        if (mesh.subMeshes.size() <= sub) mesh.subMeshes.resize(sub + 1);
        auto base = static_cast<uint32_t>(mesh.positions.size());
        Mat3 n = glm::transpose(glm::inverse(Mat3(m)));
        for (size_t i = 0; i < part.positions.size(); ++i) {
            mesh.positions.push_back(Vec3(m * Vec4(part.positions[i], 1)));
            mesh.normals.push_back(SafeNormalize(n * part.normals[i]));
            mesh.uvs.push_back(part.uvs[i]);
            mesh.colors.push_back(Color::White());
        }
        for (uint32_t i : part.AllIndices()) mesh.subMeshes[sub].indices.push_back(base + i);
    };
    const Quat none(1, 0, 0, 0);
    if (m_leftHandItem == CharacterItem::Shield) {
        // A round shield on the forearm, its face to the front (-Z); the enemy makes it a protector.
        item = &GameObject::Create("Shield", hand->GetTransform());
        item->GetTransform().SetLocalPositionAndRotation(Vec3(0.09f, 0.12f, -0.06f) * s, none);
        // Cylinder and torus are built around the Y axis; a quarter turn about X makes them face
        // along Z.
        Quat faceFront = AngleAxis(90, kRight);
        append(CreateCylinderMesh(0.3f * s, 0.05f * s, 28), TRS(Vec3(0), faceFront, Vec3(1)), 0);
        append(CreateTorusMesh(0.3f * s, 0.03f * s, 28, 6), TRS(Vec3(0), faceFront, Vec3(1)), 1);
        append(CreateSphereMesh(0.08f * s, 12, 8), TRS(Vec3(0, 0, -0.03f) * s, none, Vec3(1, 1, 0.6f)), 1);
        auto& box = item->AddComponent<BoxCollider>();
        box.m_size = Vec3(0.56f, 0.56f, 0.08f) * s;
        auto& rb = item->AddComponent<Rigidbody>();
        // The shield's mass grows with the square of scale and the bow's only linearly: at scale 2
        // they are 4.8 and 1.0.
        rb.m_mass = 1.2f * s * s;
        rb.m_isKinematic = true;
        auto& r = item->AddComponent<MeshRenderer>();
        r.m_materials = {material(Accent), material(Dark)};
        r.SetMesh(Finish(std::move(mesh), "shield"));
    } else {
        // A bow along the hand's Z axis, which points up when the arm aims forward; the limbs curve back
        // towards the archer and the string joins their tips.
        item = &GameObject::Create("Bow", hand->GetTransform());
        item->GetTransform().SetLocalPositionAndRotation(Vec3(0, -0.05f, 0) * s, none);
        auto limb = [&](Vec3 a, Vec3 c) {
            Vec3 d = c - a;
            float length = glm::length(d);
            append(CreateCapsuleMesh(0.022f * s, length + 0.022f * s, 8, 2),
                   TRS((a + c) * 0.5f, FromToRotation(kUp, d / length), Vec3(1)), 0);
        };
        Vec3 grip(0), mid(0, 0.05f * s, 0.28f * s), tip(0, 0.14f * s, 0.5f * s);
        // Mirrors the two-piece limb along Z, giving tips at +0.5 and -0.5 at scale 1; the
        // string's length of 1.0 is the distance between them.
        for (float dir : {1.0f, -1.0f}) {
            limb(grip, Vec3(mid.x, mid.y, mid.z * dir));
            limb(Vec3(mid.x, mid.y, mid.z * dir), Vec3(tip.x, tip.y, tip.z * dir));
        }
        append(CreateCylinderMesh(0.006f * s, 1.0f * s, 6),
               TRS(Vec3(0, tip.y, 0), AngleAxis(90, kRight), Vec3(1)), 1);
        // A box around the curve, not a capsule along it: a dropped bow lies flat instead of rolling.
        auto& box = item->AddComponent<BoxCollider>();
        box.m_size = Vec3(0.06f, 0.18f, 1.04f) * s;
        // With this centre the box spans y from -0.02 to 0.16 at scale 1, which takes in the curve
        // from the grip at 0 to the tips at 0.14.
        box.m_center = Vec3(0, 0.07f * s, 0);
        auto& rb = item->AddComponent<Rigidbody>();
        rb.m_mass = 0.5f * s;
        rb.m_isKinematic = true;
        auto& r = item->AddComponent<MeshRenderer>();
        r.m_materials = {material(Dark), material(Skin)};
        r.SetMesh(Finish(std::move(mesh), "bow"));
    }
    // The item stays in the dead hand, held by a joint to the forearm: loose, a shield tumbles on its rim and
    // digs into the ground; held stiffly, one landing on its rim props the body up.
    auto* itemBody = item->GetComponent<Rigidbody>();
    itemBody->m_drag = 0.1f;
    itemBody->m_angularDrag = 1.2f;
    itemBody->m_collisionDetectionMode = CollisionDetectionMode::ContinuousSpeculative;
    GameObject* forearm = FindBelow(self, "LowerArm_L");
    // A character without a puppet has no forearm body from BuildLimbs; the item then gets no
    // joint and simply stays a child of the hand.
    if (auto* arm = forearm ? forearm->GetComponent<Rigidbody>() : nullptr) {
        const Transform& t = item->GetTransform();
        auto& grip = item->AddComponent<ConeTwistJoint>();
        grip.m_connectedBody.Reset(arm);
        // Both anchors describe one world point, the hand bone, in the item's and the forearm's
        // space, so the joint starts without any pull. For the shield at scale 1 this one is
        // (-0.09, -0.12, 0.06).
        grip.m_anchor = t.InverseTransformPoint(hand->GetTransform().Position());
        grip.m_connectedAnchor =
            forearm->GetTransform().InverseTransformPoint(hand->GetTransform().Position());
        grip.m_axis = kUp;
        grip.m_swingLimit = 50;
        grip.m_twistLimit = 20;
        grip.m_useRestRotation = true;
        // The forearm's rotation as seen from the item, so the swing and twist limits are measured
        // from the way it is held now. On a fresh rig both share the same rotation and this is the
        // identity.
        grip.m_restRotation = glm::inverse(t.Rotation()) * forearm->GetTransform().Rotation();
        grip.m_anchorStiffness = 1.0f;
    }
    // Puts the item on the layer the puppet names for its living state; a name that gives a
    // negative layer leaves the item's layer unchanged.
    if (auto* puppet = self.GetComponent<kit::RagdollPuppet>())
        if (int layer = Layers::NameToLayer(puppet->m_aliveLayer); layer >= 0) item->SetLayer(layer);
}

}  // namespace game
