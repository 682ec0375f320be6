#pragma once
// Base of every component the renderer draws (mesh, skinned mesh, line, trail, particles, sprite,
// billboard, world text). While enabled and active it is listed in its scene's RenderScene; for every camera
// that sees its layer the renderer asks it to Collect its draws.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/RenderDevice.h"

namespace engine {

class Camera;
class RenderScene;

/// What a camera sees while its draws are collected.
struct CameraView {
    Camera* camera = nullptr;
    Mat4 view{1}, projection{1}, viewProj{1};
    Vec3 position{0}, forward{0, 0, 1}, up{0, 1, 0}, right{1, 0, 0};
    Vec4 frustum[6];  ///< planes (a, b, c, d) with a*x + b*y + c*z + d >= 0 inside, normalised
    IVec2 pixelSize{1, 1};
    uint32_t cullingMask = 0xffffffffu;
    bool orthographic = false;

    /// False when the world-space box lies completely outside one plane.
    bool Intersects(const Bounds& worldBox) const;
};

/// Up to four bones of one vertex of a skinned mesh. Weights need not sum to 1; a weight of 0 or less, or a
/// bone index outside the renderer's bones, does not count.
struct BoneWeight {
    Vec4 weights{1, 0, 0, 0};
    glm::ivec4 indices{0, 0, 0, 0};
};

/// What a mesh posed on the GPU adds to its draws.
struct SkinBinding {
    std::span<const BoneWeight> weights;  ///< one per vertex of the mesh
    /// Unique to these weights and bone count: the renderer uploads them again only when it changes.
    uint64_t serial = 0;
    int boneCount = 0;
    uint32_t firstBone = 0;  ///< where RenderCollector::AddBonePalette put this frame's palette
};

/// One draw, as collected. The renderer sorts these by queue, shader, material and mesh (opaque) or by
/// sorting order and distance (transparent) and then submits them.
struct DrawItem {
    const Material* material = nullptr;
    MeshHandle mesh;  ///< empty for transient geometry
    uint32_t firstIndex = 0, indexCount = 0;
    uint32_t firstVertex = 0, vertexCount = 0;  ///< transient: range in the collector's arrays
    ObjectConstants object;
    int queue = 2000;
    int sortingOrder = 0;
    float distance = 0;
    bool castShadows = false;
    uint32_t sequence = 0;                  ///< collection order, the last sort key
    uint32_t firstBone = 0, boneCount = 0;  ///< skinned: the palette in the collector's bonePalette
};

class RenderCollector {
  public:
    virtual ~RenderCollector() = default;
    const CameraView& View() const { return *m_view; }

    /// A sub-mesh of a mesh (uploaded by version on first use). Sub-mesh -1 draws all of them.
    /// With `skin` the mesh is the bind pose, posed on the GPU by the palette `skin` names; a material
    /// without a skinned shader variant is not drawn (see detail::SkinnedShaderFor).
    virtual void AddMesh(const MeshPtr& mesh, int subMesh, const Material* material, const Mat4& model,
                         const Color& instanceColor, bool castShadows, int sortingOrder = 0,
                         const SkinBinding* skin = nullptr) = 0;
    /// Keeps a bone palette (mesh space to model space per bone) for this camera's draws; returns its first
    /// index for SkinBinding::firstBone.
    uint32_t AddBonePalette(std::span<const Mat4> palette);
    /// Geometry for this frame only. Indices refer to `vertices`.
    void AddTransient(std::span<const GpuVertex> vertices, std::span<const uint32_t> indices,
                      const Material* material, const Mat4& model, const Color& instanceColor,
                      int sortingOrder = 0);

    /// Where the transient arrays end. Geometry built straight into them (no copy through AddTransient)
    /// is appended after this mark and handed to EndTransient.
    struct TransientMark {
        size_t vertices = 0, indices = 0;
    };
    TransientMark BeginTransient() const { return {transientVertices.size(), transientIndices.size()}; }
    /// The geometry appended since `mark` as one draw; without a material, a vertex or a triangle it is
    /// dropped and the arrays go back to the mark.
    void EndTransient(TransientMark mark, const Material* material, const Mat4& model,
                      const Color& instanceColor, int sortingOrder = 0);

    /// The collected items and transient arrays (for the renderer). Transient indices count from the start
    /// of transientVertices.
    std::vector<DrawItem> items;
    std::vector<GpuVertex> transientVertices;
    std::vector<uint32_t> transientIndices;
    std::vector<Mat4> bonePalette;

  protected:
    const CameraView* m_view = nullptr;
};

class RenderComponent : public Component {
  public:
    ~RenderComponent() override;

    /// Adds this component's draws for the collector's camera. Called once per camera per frame.
    virtual void Collect(RenderCollector& collector) = 0;
    /// World-space bounds for culling; an empty extent means "always visible".
    virtual Bounds WorldBounds() const { return {}; }

    /// Transparent draws of a higher order are drawn later (on top).
    int m_sortingOrder = 0;

    static void Reflect(TypeBuilder<RenderComponent>& t);

  protected:
    /// Derived classes that override these must call them.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class RenderScene;
    RenderScene* m_renderScene = nullptr;  // the list this component is in
};

/// Default materials for effects: unlit, vertex-coloured, alpha or additive blended, no culling.
const MaterialPtr& DefaultEffectMaterial(BlendMode blend = BlendMode::Alpha);
/// A soft round white texture for particles.
const TexturePtr& DefaultParticleTexture();

}  // namespace engine
