/*
 * Submits static and skinned meshes to the render collector and computes the world boxes they are
 * culled by. A skinned renderer takes one of three paths: rigid when its bone data does not fit
 * the mesh, posed on the CPU when bone count or materials rule out the GPU, otherwise the source
 * mesh plus a bone palette. Posed vertices and palettes are in the renderer's local space, so both
 * posed paths use its own matrix as the model matrix. Posed mesh, palette and per-bone boxes are
 * cached against the frame or their source data, and a change that alters no key goes unseen.
 */
#include "engine/render/MeshRenderer.h"

#include <array>
#include <atomic>
#include <mutex>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::MeshRenderer);
ENGINE_REGISTER_COMPONENT(engine::SkinnedMeshRenderer);

namespace {
// Serves as the list of names the mesh codec accepts and as the size of the table in
// SharedPrimitive, so a new primitive has to be added here too.
constexpr PrimitiveType kPrimitives[] = {
    PrimitiveType::Cube,  PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
    PrimitiveType::Plane, PrimitiveType::Quad,   PrimitiveType::Torus};

// Returns the axis-aligned box around the transformed box without visiting its eight corners. Each
// world extent sums the absolute matrix terms times the local extents: a box with extents (1, 1,
// 1) turned 45 degrees about z gets x = 0.707 + 0.707 = 1.414, y the same and z = 1.
Bounds TransformBounds(const Bounds& b, const Mat4& m) {
    Vec3 c(m * Vec4(b.center, 1.0f));
    Mat3 a(m);
    Vec3 e(0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(a[j][i]) * b.extents[j];
    return {c, e};
}
}  // namespace

// Builds each primitive on first request and then hands out the same mesh, so editing the result
// changes it for all its users.
MeshPtr SharedPrimitive(PrimitiveType type) {
    static std::mutex mutex;
    static std::array<MeshPtr, std::size(kPrimitives)> meshes;
    std::lock_guard lock(mutex);
    // The enum value is used directly as the index, so the primitive types must be numbered from 0
    // without reaching the size of kPrimitives.
    auto& slot = meshes[static_cast<size_t>(type)];
    if (!slot) {
        slot = std::make_shared<Mesh>(CreatePrimitiveMesh(type));
        std::string n = PrimitiveName(type);
        for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // This is the id the mesh codec writes, and its reader accepts it again.
        slot->name = "primitives/" + n;
        slot->MarkChanged();
    }
    return slot;
}

// Null or an empty string clears the mesh. The part after the prefix is compared in lower case, so
// "primitives/Cube" finds the cube, while the prefix itself must match exactly. On an error out
// keeps its old value.
bool FieldCodec<MeshPtr>::Read(const Json& v, MeshPtr& out, LoadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return detail::TypeError(ctx, "a mesh id", v);
    const std::string id = v.get<std::string>();
    constexpr std::string_view prefix = "primitives/";
    if (id.rfind(prefix, 0) == 0) {
        std::string name = id.substr(prefix.size());
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (PrimitiveType t : kPrimitives) {
            std::string pn = PrimitiveName(t);
            for (char& c : pn) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (pn == name) {
                out = SharedPrimitive(t);
                return true;
            }
        }
    }
    ctx.Error("unknown mesh \"" + id +
              "\" (expected primitives/cube, sphere, capsule, cylinder, plane, quad or torus)");
    return false;
}

void FieldCodec<MeshPtr>::Write(const MeshPtr& v, Json& out) {
    if (v && !v->name.empty())
        out = v->name;
    else
        out = nullptr;
}

// ---------------------------------------------------------------------------------------------------------

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.Base<RenderComponent>()
        .Field("m_mesh", &MeshRenderer::m_mesh)
        .Field("m_materials", &MeshRenderer::m_materials)
        .Field("m_color", &MeshRenderer::m_color)
        .Field("m_castShadows", &MeshRenderer::m_castShadows);
}

// An index out of range gives a reference to a shared null pointer instead of failing. A reference
// to a real slot may dangle once m_materials grows.
const MaterialPtr& MeshRenderer::GetMaterial(size_t index) const {
    static const MaterialPtr none;
    return index < m_materials.size() ? m_materials[index] : none;
}

void MeshRenderer::SetMaterial(MaterialPtr material, size_t index) {
    // Slots skipped by the growth are null, and CollectMesh does not draw a submesh whose material
    // is null.
    if (index >= m_materials.size()) m_materials.resize(index + 1);
    m_materials[index] = std::move(material);
    // The new material may be shared. Clearing the flag makes the next MaterialInstance call clone
    // it instead of handing it out for editing.
    if (index < m_instanced.size()) m_instanced[index] = false;
}

// The first call for a slot replaces its material with a private clone, or with a new standard
// material if the slot was empty. Later calls return that same object until SetMaterial resets the
// slot.
MaterialPtr MeshRenderer::MaterialInstance(size_t index) {
    if (index >= m_materials.size()) m_materials.resize(index + 1);
    // Brought up to the size of m_materials before the flag is read, as the two lists can differ
    // in length.
    if (m_instanced.size() < m_materials.size()) m_instanced.resize(m_materials.size(), false);
    if (!m_instanced[index]) {
        m_materials[index] = m_materials[index] ? m_materials[index]->Clone() : Material::Create();
        m_instanced[index] = true;
    }
    return m_materials[index];
}

Bounds MeshRenderer::WorldBounds() const {
    if (!m_mesh) return {};
    Bounds b = m_mesh->GetBounds();
    if (b.extents == Vec3(0)) b.extents = Vec3(1e-4f);  // flat or empty meshes still cull
    return TransformBounds(b, GetTransform().LocalToWorldMatrix());
}

void MeshRenderer::CollectMesh(RenderCollector& collector, const MeshPtr& mesh, const Mat4& model,
                               const SkinBinding* skin) {
    // The test for empty materials also protects the size() - 1 below, which would wrap around at
    // zero.
    if (!mesh || mesh->subMeshes.empty() || m_materials.empty()) return;
    for (size_t i = 0; i < mesh->subMeshes.size(); ++i) {
        // With fewer materials than submeshes the last one repeats: three submeshes and two
        // materials use 0, 1, 1.
        const MaterialPtr& m = m_materials[std::min(i, m_materials.size() - 1)];
        if (!m) continue;
        // Shadows need the consent of both the renderer and the material.
        collector.AddMesh(mesh, static_cast<int>(i), m.get(), model, m_color, m_castShadows && m->castShadows,
                          m_sortingOrder, skin);
    }
}

void MeshRenderer::Collect(RenderCollector& collector) {
    CollectMesh(collector, DrawnMesh(), GetTransform().LocalToWorldMatrix());
}

// ---------------------------------------------------------------------------------------------------------

void SkinnedMeshRenderer::Reflect(TypeBuilder<SkinnedMeshRenderer>& t) {
    // Bind poses and vertex weights are not among these fields. Until they are filled to match the
    // bones and the mesh, CanSkin is false and the mesh is drawn rigid.
    t.Base<MeshRenderer>()
        .Field("m_bones", &SkinnedMeshRenderer::m_bones)
        .Field("m_rootBone", &SkinnedMeshRenderer::m_rootBone);
}

// The gate for all posing code. It guarantees a mesh, one bind pose per bone and one weight entry
// per vertex, which lets the loops below index those arrays without further checks.
bool SkinnedMeshRenderer::CanSkin() const {
    return m_mesh && !m_bones.empty() && m_bindPoses.size() == m_bones.size() &&
           m_boneWeights.size() == m_mesh->VertexCount();
}

// Each matrix takes a vertex from mesh space through the bind pose into bone space, out to the
// world with the bone, and back into this renderer's space. That last step cancels the model
// matrix applied when drawing. The result is empty if the renderer cannot skin.
void SkinnedMeshRenderer::BonePalette(std::vector<Mat4>& out) const {
    out.clear();
    if (!CanSkin()) return;
    out.resize(m_bones.size());
    Mat4 toLocal = GetTransform().WorldToLocalMatrix();
    for (size_t b = 0; b < m_bones.size(); ++b) {
        GameObject* bone = m_bones[b].Get();
        // A destroyed bone keeps its vertices in the bind pose.
        out[b] = bone ? toLocal * bone->GetTransform().LocalToWorldMatrix() * m_bindPoses[b] : Mat4(1);
    }
}

// Decides for the mesh as a whole: a single material in use without a skinned shader sends all
// submeshes to the CPU path. Null materials are passed over, since they draw nothing.
bool SkinnedMeshRenderer::SkinsOnGpu() const {
    if (!CanSkin() || m_bones.size() > static_cast<size_t>(kMaxSkinBones)) return false;
    for (size_t i = 0; i < m_mesh->subMeshes.size() && !m_materials.empty(); ++i) {
        const MaterialPtr& m = m_materials[std::min(i, m_materials.size() - 1)];
        if (m && !detail::SkinnedShaderFor(*m)) return false;
    }
    return true;
}

// Names the current set of weights by a number that stays the same while the weight array's
// address, its length and the bone count do. The counter is shared by all renderers, so two of
// them do not get the same serial.
uint64_t SkinnedMeshRenderer::SkinSerial() {
    static std::atomic<uint64_t> s_next{1};
    // 0 means no serial was taken yet; the counter starts at 1.
    if (m_skinSerial == 0 || m_serialWeights != m_boneWeights.data() ||
        m_serialWeightCount != m_boneWeights.size() || m_serialBones != m_bones.size()) {
        m_skinSerial = s_next++;
        m_serialWeights = m_boneWeights.data();
        m_serialWeightCount = m_boneWeights.size();
        m_serialBones = m_bones.size();
    }
    return m_skinSerial;
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
    if (!m_mesh) {
        out = Mesh{};
        return;
    }
    // Only positions and normals move with the bones: everything else is copied when the source mesh or
    // the output changes, not every frame.
    // Only the renderer's own posed mesh is kept between bakes; a caller's mesh is always filled whole.
    const bool own = m_posed && &out == m_posed.get();
    // Baking into a caller's mesh moves m_bakedInto away from the posed mesh, so the next bake of
    // the posed mesh is a full copy again.
    const bool fresh = !own || &out != m_bakedInto || m_bakedFrom != m_mesh.get() ||
                       m_bakedVersion != m_mesh->Version() ||
                       out.positions.size() != m_mesh->positions.size();
    if (fresh) {
        out = *m_mesh;
        m_bakedInto = &out;
        m_bakedFrom = m_mesh.get();
        m_bakedVersion = m_mesh->Version();
    }
    if (!CanSkin()) {
        // A mesh that was not just copied still holds the last pose, so the source positions and
        // normals are put back.
        if (!fresh) {
            out.positions = m_mesh->positions;
            out.normals = m_mesh->normals;
        }
        out.MarkChanged();
        return;
    }
    std::vector<Mat4>& skin = m_skinScratch;
    BonePalette(skin);
    // Normals are posed only when there is one per position; otherwise out keeps what was copied
    // from the source.
    const bool hasNormals = m_mesh->normals.size() == m_mesh->positions.size();
    const int boneCount = static_cast<int>(skin.size());
    for (size_t v = 0; v < m_mesh->positions.size(); ++v) {
        const BoneWeight& w = m_boneWeights[v];
        // Most vertices of a rigged prop follow one bone: no blend to build.
        if (w.weights[0] >= 0.9999f && w.indices[0] >= 0 && w.indices[0] < boneCount && w.weights[1] <= 0 &&
            w.weights[2] <= 0 && w.weights[3] <= 0) {
            const Mat4& m = skin[static_cast<size_t>(w.indices[0])];
            out.positions[v] = Vec3(m * Vec4(m_mesh->positions[v], 1.0f));
            if (hasNormals) out.normals[v] = SafeNormalize(Mat3(m) * m_mesh->normals[v]);
            continue;
        }
        Mat4 m(0.0f);
        float total = 0;
        for (int k = 0; k < 4; ++k) {
            int bi = w.indices[k];
            // Weights that are zero or point outside the palette are left out of both the sum and
            // the total, so the remaining bones take over their share.
            if (w.weights[k] <= 0 || bi < 0 || bi >= boneCount) continue;
            m += skin[static_cast<size_t>(bi)] * w.weights[k];
            total += w.weights[k];
        }
        // No usable bone: the vertex stays in the bind pose, and the division below cannot meet a
        // zero.
        if (total <= 0) {
            out.positions[v] = m_mesh->positions[v];
            if (hasNormals) out.normals[v] = m_mesh->normals[v];
            continue;
        }
        // Makes the weights add up to 1. Weights 0.5 and 0.3 total 0.8 and so act as 0.625 and
        // 0.375; without this the vertex would shrink towards the origin.
        m /= total;
        out.positions[v] = Vec3(m * Vec4(m_mesh->positions[v], 1.0f));
        if (hasNormals) out.normals[v] = SafeNormalize(Mat3(m) * m_mesh->normals[v]);
    }
    out.MarkChanged();
}

const MeshPtr& SkinnedMeshRenderer::DrawnMesh() {
    if (!CanSkin()) return m_mesh;
    // Posed at most once per frame while m_posed exists, so several passes share the work. A bone
    // moved after the first call shows up in the next frame.
    if (m_posedFrame != Time::FrameCount() || !m_posed) {
        if (!m_posed) m_posed = std::make_shared<Mesh>();
        BakeMesh(*m_posed);
        m_posedFrame = Time::FrameCount();
    }
    return m_posed;
}

// Boxes of the bind-pose vertices each bone moves. They do not depend on where the bones are now,
// so WorldBounds can run per bone instead of per vertex. Callers must check CanSkin first, as the
// mesh is dereferenced and the weights are indexed by vertex.
const std::vector<SkinnedMeshRenderer::Share>& SkinnedMeshRenderer::BoneShares() const {
    // m_weightEdits is part of the key because weights changed in place keep the same address and
    // count.
    if (m_sharesMesh == m_mesh.get() && m_sharesVersion == m_mesh->Version() &&
        m_sharesWeights == m_boneWeights.data() && m_sharesWeightCount == m_boneWeights.size() &&
        m_sharesBones == m_bones.size() && m_sharesEdits == m_weightEdits)
        return m_shares;
    m_sharesMesh = m_mesh.get();
    m_sharesVersion = m_mesh->Version();
    m_sharesWeights = m_boneWeights.data();
    m_sharesWeightCount = m_boneWeights.size();
    m_sharesBones = m_bones.size();
    m_sharesEdits = m_weightEdits;
    const size_t bones = m_bones.size();
    // One extra entry at the end collects vertices no bone moves: with 20 bones, entry 20.
    m_shares.assign(bones + 1, Share{});
    for (size_t v = 0; v < m_mesh->positions.size(); ++v) {
        const BoneWeight& w = m_boneWeights[v];
        bool moved = false;
        for (int k = 0; k < 4; ++k) {
            int bi = w.indices[k];
            if (w.weights[k] <= 0 || bi < 0 || static_cast<size_t>(bi) >= bones) continue;
            // A vertex goes into the box of each bone that pulls on it, since the pose can carry
            // it towards any of them.
            m_shares[static_cast<size_t>(bi)].Add(m_mesh->positions[v]);
            moved = true;
        }
        if (!moved) m_shares[bones].Add(m_mesh->positions[v]);
    }
    return m_shares;
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    if (!CanSkin()) {
        // Follows the same choice of transform as the rigid branch of Collect, so the box stays
        // with what is drawn.
        if (!m_rootBone || !m_mesh) return MeshRenderer::WorldBounds();
        return TransformBounds(m_mesh->GetBounds(), m_rootBone->GetTransform().LocalToWorldMatrix());
    }
    // A posed vertex is a weighted mean of where its bones put it, so it lies inside the union of its bones'
    // boxes, each carried by its bone.
    const std::vector<Share>& shares = BoneShares();
    const Mat4 toWorld = GetTransform().LocalToWorldMatrix();
    Share world;
    for (size_t b = 0; b < shares.size(); ++b) {
        if (shares[b].Empty()) continue;
        // The last share has no bone behind it; the index test keeps m_bones from being read past
        // its end.
        const GameObject* bone = b < m_bones.size() ? m_bones[b].Get() : nullptr;
        // Vertices no bone moves, and those of a destroyed bone, stay in the bind pose.
        const Mat4 m = bone ? bone->GetTransform().LocalToWorldMatrix() * m_bindPoses[b] : toWorld;
        Bounds box = TransformBounds(Bounds::FromMinMax(shares[b].lo, shares[b].hi), m);
        // Two opposite corners are enough to grow the union by an axis-aligned box.
        world.Add(box.Min());
        world.Add(box.Max());
    }
    // Happens when the mesh has no vertices to add.
    if (world.Empty()) return MeshRenderer::WorldBounds();
    Bounds b = Bounds::FromMinMax(world.lo, world.hi);
    b.extents = glm::max(b.extents, Vec3(1e-4f));  // an empty extent would mean "never culled"
    return b;
}

void SkinnedMeshRenderer::Collect(RenderCollector& collector) {
    if (!CanSkin()) {
        // Without usable skinning data the mesh moves as one piece, with the root bone if there is
        // one.
        CollectMesh(collector, m_mesh,
                    (m_rootBone ? m_rootBone->GetTransform() : GetTransform()).LocalToWorldMatrix());
        return;
    }
    if (!SkinsOnGpu()) {
        // Logged once per renderer, not once per frame. The bone limit is named first because it
        // rules out the GPU whatever the materials are.
        if (!m_warnedCpuSkin) {
            m_warnedCpuSkin = true;
            if (m_bones.size() > static_cast<size_t>(kMaxSkinBones))
                LogError(
                    "Skinned mesh on '{0}' has {1} bones, more than the {2} the GPU can pose; it is posed "
                    "on the CPU every frame",
                    GetGameObject().Name(), m_bones.size(), kMaxSkinBones);
            else
                LogWarning(
                    "Skinned mesh on '{0}' has a material without a skinned shader; it is posed on the "
                    "CPU every frame",
                    GetGameObject().Name());
        }
        // The vertices were posed in local space, so this renderer's own matrix applies here and
        // not the root bone's.
        CollectMesh(collector, DrawnMesh(), GetTransform().LocalToWorldMatrix());
        return;
    }
    // Bones move between frames, not between the shadow and the lit pass of one.
    if (m_paletteFrame != Time::FrameCount() || m_palette.size() != m_bones.size()) {
        BonePalette(m_palette);
        m_paletteFrame = Time::FrameCount();
    }
    SkinBinding skin;
    skin.weights = m_boneWeights;
    skin.serial = SkinSerial();
    skin.boneCount = static_cast<int>(m_palette.size());
    // The cached palette is added again on each Collect call, because the index returned belongs
    // to the collector passed in.
    skin.firstBone = collector.AddBonePalette(m_palette);
    CollectMesh(collector, m_mesh, GetTransform().LocalToWorldMatrix(), &skin);
}

}  // namespace engine
