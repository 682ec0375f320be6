#pragma once
// Mesh renderers: a mesh drawn with one material per sub-mesh (the last material repeats for extra
// sub-meshes), tinted by a per-renderer instance colour that does not break batching.
#include <limits>
#include <memory>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Object.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponent.h"

namespace engine {

/// A shared primitive mesh ("cube", "sphere", "capsule", "cylinder", "plane", "quad", "torus"). Treat it as
/// read-only: copy it before changing vertices.
MeshPtr SharedPrimitive(PrimitiveType type);

/// Mesh fields read "primitives/<name>" (a shared primitive); null or "" is none.
template <>
struct FieldCodec<MeshPtr> {
    static bool Read(const Json& v, MeshPtr& out, LoadContext& ctx);
    static void Write(const MeshPtr& v, Json& out);
    static void Copy(MeshPtr& d, const MeshPtr& s, CloneContext&) { d = s; }
};

class MeshRenderer : public RenderComponent {
  public:
    MeshPtr m_mesh;
    std::vector<MaterialPtr> m_materials;
    /// Multiplies the material colour for this renderer only.
    Color m_color = Color::White();
    bool m_castShadows = true;

    static void Reflect(TypeBuilder<MeshRenderer>& t);

    void Collect(RenderCollector& collector) override;
    Bounds WorldBounds() const override;

    const MeshPtr& GetMesh() const { return m_mesh; }
    void SetMesh(MeshPtr mesh) { m_mesh = std::move(mesh); }
    /// The material of sub-mesh `index` (shared), or null.
    const MaterialPtr& GetMaterial(size_t index = 0) const;
    void SetMaterial(MaterialPtr material, size_t index = 0);
    /// A private copy of material `index` for this renderer, made on first call and kept; changing it
    /// changes only this renderer.
    MaterialPtr MaterialInstance(size_t index = 0);
    void SetColor(const Color& c) { m_color = c; }

  protected:
    /// The mesh to draw this frame (skinned renderers the GPU cannot pose draw a posed copy).
    virtual const MeshPtr& DrawnMesh() { return m_mesh; }
    void CollectMesh(RenderCollector& collector, const MeshPtr& mesh, const Mat4& model,
                     const SkinBinding* skin = nullptr);

  private:
    std::vector<bool> m_instanced;  // which materials are private copies
};

/// A mesh posed by bones. The bind-pose mesh is uploaded once and the GPU poses it from a palette of bone
/// matrices handed to each draw; rigs over kMaxSkinBones bones, and materials whose shader has no skinned
/// variant, are posed on the CPU every frame instead. Without bone data it draws the mesh rigidly at its root
/// bone (or its own transform).
class SkinnedMeshRenderer : public MeshRenderer {
  public:
    std::vector<Ref<GameObject>> m_bones;
    Ref<GameObject> m_rootBone;
    /// Inverse bind pose of each bone (mesh space to bone space at bind time). Set by code.
    std::vector<Mat4> m_bindPoses;
    /// One per vertex, up to four bones. Set by code: assign a new vector, or call BoneWeightsChanged after
    /// editing this one in place, so the GPU copy follows.
    std::vector<BoneWeight> m_boneWeights;

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& t);

    void Collect(RenderCollector& collector) override;
    /// Covers the mesh as the bones stand now: each bone carries the bounds of the vertices it moves. Costs
    /// one box per bone; the boxes are made again when the mesh or the weights change.
    Bounds WorldBounds() const override;
    /// The mesh as currently posed, in this renderer's local space. A full skin on the CPU: for whoever
    /// needs the pose of this moment (a cut), drawing does not use it.
    void BakeMesh(Mesh& out);
    /// Mesh space to this renderer's space per bone, as the bones stand now; a destroyed bone keeps the bind
    /// pose. Empty when the renderer has no usable bone data.
    void BonePalette(std::vector<Mat4>& out) const;
    /// True when the GPU poses this mesh (false: posed on the CPU, or drawn rigidly).
    bool SkinsOnGpu() const;
    /// After editing m_boneWeights in place: the GPU copy is made again.
    void BoneWeightsChanged() {
        m_skinSerial = 0;
        ++m_weightEdits;
    }

  protected:
    const MeshPtr& DrawnMesh() override;

  private:
    bool CanSkin() const;
    uint64_t SkinSerial();
    std::vector<Mat4> m_skinScratch;  // BakeMesh's, kept: CPU posing may run every frame
    std::vector<Mat4> m_palette;      // Collect's, kept
    int64_t m_paletteFrame = -1;
    // What the last bake copied from and into, so later bakes rewrite only what the bones move.
    const Mesh* m_bakedInto = nullptr;
    const Mesh* m_bakedFrom = nullptr;
    uint64_t m_bakedVersion = 0;
    MeshPtr m_posed;  // posed on the CPU, for rigs the GPU cannot skin
    int64_t m_posedFrame = -1;
    // The weights the GPU copy was made from; a new serial makes the renderer upload them again.
    uint64_t m_skinSerial = 0;
    const BoneWeight* m_serialWeights = nullptr;
    size_t m_serialWeightCount = 0;
    size_t m_serialBones = 0;
    bool m_warnedCpuSkin = false;
    // Mesh-space bounds of the vertices each bone moves, and last those no bone moves; what they were made
    // from, so a new mesh or new weights make them again.
    struct Share {
        Vec3 lo{std::numeric_limits<float>::max()}, hi{std::numeric_limits<float>::lowest()};
        bool Empty() const { return lo.x > hi.x; }
        void Add(Vec3 p) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    };
    const std::vector<Share>& BoneShares() const;
    mutable std::vector<Share> m_shares;
    mutable const Mesh* m_sharesMesh = nullptr;
    mutable uint64_t m_sharesVersion = 0;
    mutable const BoneWeight* m_sharesWeights = nullptr;
    mutable size_t m_sharesWeightCount = 0;
    mutable size_t m_sharesBones = 0;
    mutable uint64_t m_sharesEdits = 0;
    uint64_t m_weightEdits = 1;
};

}  // namespace engine
