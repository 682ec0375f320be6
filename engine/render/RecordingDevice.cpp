#include "engine/render/RenderDevice.h"

namespace engine {

MeshHandle RecordingDevice::CreateMesh() {
    ++m_liveMeshes;
    return {m_next++, 1};
}
void RecordingDevice::UpdateMesh(MeshHandle, std::span<const GpuVertex>, std::span<const uint32_t>) {
    ++m_meshUploads;
}
void RecordingDevice::DestroyMesh(MeshHandle h) {
    if (h) --m_liveMeshes;
}
TextureHandle RecordingDevice::CreateTexture(const TextureDesc&, const void*) {
    ++m_liveTextures;
    return {m_next++, 1};
}
void RecordingDevice::DestroyTexture(TextureHandle h) {
    if (h) --m_liveTextures;
}
TargetHandle RecordingDevice::CreateTarget(int, int, TargetKind) {
    ++m_liveTargets;
    return {m_next++, 1};
}
void RecordingDevice::DestroyTarget(TargetHandle h) {
    if (h) --m_liveTargets;
}
TextureHandle RecordingDevice::TargetTexture(TargetHandle target) {
    return {target.index, target.generation};
}
ShaderHandle RecordingDevice::CreateShader(const std::string& name, const std::string&, std::string*) {
    ShaderHandle h{m_next++, 1};
    m_shaderHandles.emplace_back(h.index, m_shaderNames.size());
    m_shaderNames.push_back(name);
    return h;
}
const std::string& RecordingDevice::ShaderName(ShaderHandle shader) const {
    static const std::string none;
    for (auto [index, name] : m_shaderHandles)
        if (index == shader.index) return m_shaderNames[name];
    return none;
}
void RecordingDevice::DestroyShader(ShaderHandle) {}

void RecordingDevice::BeginFrame() {
    m_draws.clear();
    m_passes.clear();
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
    m_material = material.material ? material.material->Id() : 0;
}
void RecordingDevice::DrawMesh(MeshHandle mesh, uint32_t, uint32_t indexCount,
                               const ObjectConstants& object) {
    m_draws.push_back(
        {static_cast<int>(m_passes.size()) - 1, m_shader, m_material, mesh, indexCount, m_state, object});
}
void RecordingDevice::DrawTransient(std::span<const GpuVertex>, std::span<const uint32_t> indices,
                                    const ObjectConstants& object) {
    m_draws.push_back({static_cast<int>(m_passes.size()) - 1, m_shader, m_material, MeshHandle{},
                       static_cast<uint32_t>(indices.size()), m_state, object});
}

}  // namespace engine
