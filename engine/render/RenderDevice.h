#pragma once
// The back-end interface under the renderer. The renderer works on handles and plain structs; only the GL
// back end (engine/render/gl) sees OpenGL. The recording back end keeps every call of the current frame, for
// headless runs, tests and benchmarks. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/SlotPool.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {

/// Index plus generation; 0 is never valid. Devices hand these out from an engine::SlotPool, which rejects
/// stale and double-freed handles.
template <class Tag>
struct GpuHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const GpuHandle&) const = default;
};
using MeshHandle = GpuHandle<struct GpuMeshTag>;
using TextureHandle = GpuHandle<struct GpuTextureTag>;
using ShaderHandle = GpuHandle<struct GpuShaderTag>;
using TargetHandle = GpuHandle<struct GpuTargetTag>;

/// The one vertex layout of every draw: 48 bytes.
struct GpuVertex {
    Vec3 position{0};
    Vec3 normal{0};
    Vec2 uv{0};
    Color color;
};

/// Bones a GPU-skinned draw may use: its palette fills a uniform array, and GL 3.3 / ES 3.0 promise only 256
/// vertex uniform vectors in all.
inline constexpr int kMaxSkinBones = 48;

/// Skinning inputs of one vertex, beside its GpuVertex: up to four bones with weights that sum to 1, or all
/// weights 0 for a vertex that stays where the bind pose puts it.
struct GpuSkinVertex {
    Vec4 weights{0};
    std::array<uint8_t, 4> bones{0, 0, 0, 0};
};

struct IRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const IRect&) const = default;
};

struct TextureDesc {
    int width = 1, height = 1;
    TextureFormat format = TextureFormat::Rgba8;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;
};

enum class TargetKind {
    ColorDepth,  ///< colour texture plus depth buffer
    Color,       ///< colour texture only
    Depth,       ///< depth texture only, sampled with comparison (shadow maps)
};

struct PassDesc {
    TargetHandle target;  ///< empty: the default framebuffer
    IRect viewport;
    bool clearColor = false;
    bool clearDepth = false;
    Color clearValue = Color::Black();
};

/// Per-pass shader inputs (camera, light, ambient, fog, shadows).
struct PassConstants {
    Mat4 viewProj{1};
    Mat4 invViewProj{1};
    Vec3 cameraPosition{0};
    Vec3 lightDirection{0, -1, 0};  ///< direction the light travels
    Vec3 lightColor{0};             ///< colour times intensity; zero when there is no light
    Vec3 ambientSky{0}, ambientEquator{0}, ambientGround{0};
    Vec4 fogParams{0};  ///< mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
    Vec3 fogColor{0};
    TargetHandle shadowMap;  ///< empty: no shadows
    Mat4 shadowMatrix{1};    ///< world to shadow-map uv and depth
    float shadowStrength = 1.0f;
    float shadowBias = 0.0015f;
};

struct PipelineState {
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool depthTest = true;
    bool depthWrite = true;
};

/// A material ready to bind: the textures are already on the device.
struct MaterialBinding {
    const Material* material = nullptr;
    TextureHandle mainTexture;                 ///< white when the material has none
    std::vector<TextureHandle> paramTextures;  ///< one per texture parameter, in the material's order
};

struct ObjectConstants {
    Mat4 model{1};
    Color instanceColor = Color::White();
    /// Skinned draws: mesh space to model space per bone (at most kMaxSkinBones), read during the call only.
    std::span<const Mat4> bones;
};

class RenderDevice {
  public:
    virtual ~RenderDevice() = default;
    /// False for the recording back end: nothing is drawn and nothing can be read back.
    virtual bool HasGpu() const = 0;
    virtual const char* Name() const = 0;

    virtual MeshHandle CreateMesh() = 0;
    /// Replaces the vertex and index data of a mesh.
    virtual void UpdateMesh(MeshHandle mesh, std::span<const GpuVertex> vertices,
                            std::span<const uint32_t> indices) = 0;
    /// Sets the skinning inputs of a mesh, one per vertex (empty: none). Kept across UpdateMesh calls.
    virtual void UpdateMeshSkin(MeshHandle mesh, std::span<const GpuSkinVertex> skin) = 0;
    virtual void DestroyMesh(MeshHandle mesh) = 0;

    /// `data` holds desc.width * desc.height texels (4 or 1 bytes each, row 0 at the bottom) or is null.
    virtual TextureHandle CreateTexture(const TextureDesc& desc, const void* data) = 0;
    virtual void UpdateTexture(TextureHandle texture, const TextureDesc& desc, const void* data) = 0;
    virtual void DestroyTexture(TextureHandle texture) = 0;

    virtual TargetHandle CreateTarget(int width, int height, TargetKind kind) = 0;
    virtual void DestroyTarget(TargetHandle target) = 0;
    /// The colour texture of a target, usable as a material texture.
    virtual TextureHandle TargetTexture(TargetHandle target) = 0;

    /// Compiles a two-stage source (see Material.h). Returns empty and fills `error` on failure.
    virtual ShaderHandle CreateShader(const std::string& name, const std::string& source,
                                      std::string* error) = 0;
    virtual void DestroyShader(ShaderHandle shader) = 0;

    virtual void BeginFrame() = 0;
    virtual void BeginPass(const PassDesc& pass) = 0;
    virtual void SetPassConstants(const PassConstants& constants) = 0;
    virtual void BindPipeline(ShaderHandle shader, const PipelineState& state) = 0;
    virtual void BindMaterial(const MaterialBinding& material) = 0;
    /// Pixels, bottom-left origin; disabled when `enabled` is false.
    virtual void SetScissor(bool enabled, const IRect& rect) = 0;
    virtual void DrawMesh(MeshHandle mesh, uint32_t firstIndex, uint32_t indexCount,
                          const ObjectConstants& object) = 0;
    /// Draws geometry that lives only for this call (effects, overlays, full-screen passes).
    virtual void DrawTransient(std::span<const GpuVertex> vertices, std::span<const uint32_t> indices,
                               const ObjectConstants& object) = 0;
    /// Hands the frame's queued work to the GPU. Without a swap (offscreen) nothing else does, and a
    /// driver may keep binning frame after frame, holding every orphaned buffer, until memory runs out.
    virtual void Flush() = 0;
    /// Copies a colour target into the default framebuffer, scaled to `screen`.
    virtual void BlitToScreen(TargetHandle source, IVec2 screen) = 0;
    /// Reads a colour target; false when there is nothing to read.
    virtual bool ReadPixels(TargetHandle target, Image& out) = 0;
};

/// Back end without a GPU that records the calls of the current frame (since BeginFrame).
class RecordingDevice final : public RenderDevice {
  public:
    struct Draw {
        int pass = 0;
        ShaderHandle shader;
        uint64_t materialId = 0;
        MeshHandle mesh;  ///< empty for transient geometry
        uint32_t indexCount = 0;
        PipelineState state;
        ObjectConstants object;  ///< its bones are not kept: see BonePalette
        uint32_t firstBone = 0, boneCount = 0;
    };

    bool HasGpu() const override { return false; }
    const char* Name() const override { return "recording"; }
    MeshHandle CreateMesh() override;
    void UpdateMesh(MeshHandle, std::span<const GpuVertex> vertices,
                    std::span<const uint32_t> indices) override;
    void UpdateMeshSkin(MeshHandle mesh, std::span<const GpuSkinVertex> skin) override;
    void DestroyMesh(MeshHandle) override;
    TextureHandle CreateTexture(const TextureDesc&, const void*) override;
    void UpdateTexture(TextureHandle, const TextureDesc&, const void*) override {}
    void DestroyTexture(TextureHandle) override;
    TargetHandle CreateTarget(int, int, TargetKind) override;
    void DestroyTarget(TargetHandle) override;
    TextureHandle TargetTexture(TargetHandle target) override;
    ShaderHandle CreateShader(const std::string& name, const std::string& source,
                              std::string* error) override;
    void DestroyShader(ShaderHandle) override;
    void BeginFrame() override;
    void BeginPass(const PassDesc& pass) override;
    void SetPassConstants(const PassConstants&) override {}
    void BindPipeline(ShaderHandle shader, const PipelineState& state) override;
    void BindMaterial(const MaterialBinding& material) override;
    void SetScissor(bool, const IRect&) override {}
    void DrawMesh(MeshHandle mesh, uint32_t firstIndex, uint32_t indexCount,
                  const ObjectConstants& object) override;
    void DrawTransient(std::span<const GpuVertex> vertices, std::span<const uint32_t> indices,
                       const ObjectConstants& object) override;
    void Flush() override { ++m_flushes; }
    void BlitToScreen(TargetHandle, IVec2) override {}
    bool ReadPixels(TargetHandle, Image&) override { return false; }

    const std::vector<Draw>& Draws() const { return m_draws; }
    const std::vector<PassDesc>& Passes() const { return m_passes; }
    int MaterialBinds() const { return m_materialBinds; }
    int MeshUploads() const { return m_meshUploads; }
    int SkinUploads() const { return m_skinUploads; }  ///< skins set, not cleared
    /// The skinning inputs a mesh was last given (empty: none).
    std::span<const GpuSkinVertex> MeshSkin(MeshHandle mesh) const;
    /// The bone palette a draw was given (empty for an unskinned draw).
    std::span<const Mat4> BonePalette(const Draw& draw) const;
    int LiveMeshes() const { return static_cast<int>(m_meshes.LiveCount()); }
    int LiveTextures() const { return static_cast<int>(m_textures.LiveCount()); }
    int Flushes() const { return m_flushes; }
    /// Names of the shaders created so far, in creation order (a handle's index finds its name).
    const std::vector<std::string>& ShadersCreated() const { return m_shaderNames; }
    /// The name a shader was created with; empty for an unknown handle.
    const std::string& ShaderName(ShaderHandle shader) const;

  private:
    struct Nothing {};
    // Handles come from slot pools as on the GL device, so stale and double-freed handles are refused here
    // too and the live counts stay right.
    SlotPool<std::vector<GpuSkinVertex>, MeshHandle> m_meshes;  // each mesh's skin
    SlotPool<Nothing, TextureHandle> m_textures;
    SlotPool<Nothing, TargetHandle> m_targets;
    SlotPool<std::string, ShaderHandle> m_shaders;
    std::vector<Draw> m_draws;
    std::vector<PassDesc> m_passes;
    ShaderHandle m_shader;
    PipelineState m_state;
    uint64_t m_material = 0;
    int m_materialBinds = 0;
    int m_meshUploads = 0;
    int m_skinUploads = 0;
    int m_flushes = 0;
    std::vector<Mat4> m_bones;  // this frame's palettes, one after another (kept: no allocation once grown)
    std::vector<std::string> m_shaderNames;
};

/// The GL back end on the current context (created by the window module). Null when GL 3.3 is missing.
std::unique_ptr<RenderDevice> CreateGLDevice();

}  // namespace engine
