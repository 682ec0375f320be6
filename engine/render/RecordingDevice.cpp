/*
 * Implements the render device without drawing: it hands out handles and records what it is told,
 * so a frame can be inspected afterwards. Bind calls set the current shader, state and material,
 * and each draw copies them into its record along with the current pass. BeginFrame clears the
 * draws, passes and bones, so they must be read before the next frame begins; resources and upload
 * counts carry on across frames.
 */
#include "engine/render/RenderDevice.h"

namespace engine {

MeshHandle RecordingDevice::CreateMesh() {
    return m_meshes.Emplace();
}
void RecordingDevice::UpdateMesh(MeshHandle mesh, std::span<const GpuVertex>, std::span<const uint32_t>) {
    if (m_meshes.Contains(mesh)) ++m_meshUploads;
}
// Keeps its own copy of the skin vertices for MeshSkin. An empty span clears the skin and is not
// counted as an upload; an unknown handle is ignored.
void RecordingDevice::UpdateMeshSkin(MeshHandle mesh, std::span<const GpuSkinVertex> skin) {
    std::vector<GpuSkinVertex>* kept = m_meshes.Get(mesh);
    if (!kept) return;
    kept->assign(skin.begin(), skin.end());
    if (!skin.empty()) ++m_skinUploads;
}
std::span<const GpuSkinVertex> RecordingDevice::MeshSkin(MeshHandle mesh) const {
    const std::vector<GpuSkinVertex>* kept = m_meshes.Get(mesh);
    // The span views the kept vector, so it goes stale once the mesh gets a new skin or is
    // destroyed.
    return kept ? std::span<const GpuSkinVertex>(*kept) : std::span<const GpuSkinVertex>();
}
void RecordingDevice::DestroyMesh(MeshHandle h) {
    m_meshes.Remove(h);
}
TextureHandle RecordingDevice::CreateTexture(const TextureDesc&, const void*) {
    return m_textures.Emplace();
}
void RecordingDevice::DestroyTexture(TextureHandle h) {
    m_textures.Remove(h);
}
TargetHandle RecordingDevice::CreateTarget(int, int, TargetKind) {
    return m_targets.Emplace();
}
void RecordingDevice::DestroyTarget(TargetHandle h) {
    m_targets.Remove(h);
}
TextureHandle RecordingDevice::TargetTexture(TargetHandle target) {
    // Never a texture of m_textures: targets own their colour texture, and nothing here reads it.
    return m_targets.Contains(target) ? TextureHandle{target.index | 0x80000000u, target.generation}
                                      : TextureHandle{};
}
ShaderHandle RecordingDevice::CreateShader(const std::string& name, const std::string&, std::string*) {
    m_shaderNames.push_back(name);
    return m_shaders.Emplace(name);
}
void RecordingDevice::DestroyShader(ShaderHandle h) {
    m_shaders.Remove(h);
}
const std::string& RecordingDevice::ShaderName(ShaderHandle shader) const {
    // Static, so that the reference returned for an unknown handle stays valid.
    static const std::string none;
    const std::string* name = m_shaders.Get(shader);
    return name ? *name : none;
}

void RecordingDevice::BeginFrame() {
    m_draws.clear();
    m_passes.clear();
    m_bones.clear();
    m_materialBinds = 0;
    m_material = 0;
}
void RecordingDevice::BeginPass(const PassDesc& pass) {
    m_passes.push_back(pass);
}
void RecordingDevice::BindPipeline(ShaderHandle shader, const PipelineState& state) {
    m_shader = shader;
    m_state = state;
}
void RecordingDevice::BindMaterial(const MaterialBinding& material) {
    ++m_materialBinds;
    // Id 0 stands for no material, the same value BeginFrame sets.
    m_material = material.material ? material.material->Id() : 0;
}
void RecordingDevice::DrawMesh(MeshHandle mesh, uint32_t, uint32_t indexCount,
                               const ObjectConstants& object) {
    // The pass is the index of the latest BeginPass, or -1 if the frame has none yet.
    Draw d{static_cast<int>(m_passes.size()) - 1, m_shader, m_material, mesh, indexCount, m_state, object};
    // The span refers to the caller's memory, which may not outlive the call, so the matrices are
    // copied to m_bones and the draw keeps a range. Two draws with 30 and 20 bones get ranges
    // starting at 0 and 30.
    d.object.bones = {};
    d.firstBone = static_cast<uint32_t>(m_bones.size());
    d.boneCount = static_cast<uint32_t>(object.bones.size());
    m_bones.insert(m_bones.end(), object.bones.begin(), object.bones.end());
    m_draws.push_back(d);
}
std::span<const Mat4> RecordingDevice::BonePalette(const Draw& draw) const {
    // A draw kept from an earlier frame may name a range that m_bones no longer holds; it gets an
    // empty span.
    if (draw.firstBone + draw.boneCount > m_bones.size()) return {};
    return std::span<const Mat4>(m_bones).subspan(draw.firstBone, draw.boneCount);
}
void RecordingDevice::DrawTransient(std::span<const GpuVertex>, std::span<const uint32_t> indices,
                                    const ObjectConstants& object) {
    Draw d{static_cast<int>(m_passes.size()) - 1, m_shader, m_material, MeshHandle{},
           static_cast<uint32_t>(indices.size()), m_state,  object};
    d.object.bones = {};
    m_draws.push_back(d);
}

}  // namespace engine
