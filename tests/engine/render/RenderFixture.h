#pragma once
// A runtime on a manual clock (1/60 s per frame) with a render module: recording (no GPU) or offscreen GL.
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"

namespace test {

class RenderTest : public ::testing::Test {
  protected:
    RenderTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        engine::RenderSettings::ResetEnvironment();
        engine::Input::Reset();
    }

    engine::RecordingDevice& UseRecording(engine::IVec2 size = {320, 240}) {
        auto dev = std::make_unique<engine::RecordingDevice>();
        recording = dev.get();
        auto r = engine::CreateRenderModuleWithDevice(std::move(dev), size);
        renderer = r.get();
        runtime.AddModule(std::move(r));
        return *recording;
    }
    /// False when this machine has no offscreen GL context (the caller skips).
    bool UseOffscreen(engine::IVec2 size = {160, 120}) {
        engine::RenderOptions o;
        o.backend = engine::RenderBackend::Offscreen;
        o.width = size.x;
        o.height = size.y;
        o.shadowMapSize = 1024;
        auto r = engine::CreateRenderModule(o);
        if (r->Backend() != engine::RenderBackend::Offscreen) return false;
        renderer = r.get();
        runtime.AddModule(std::move(r));
        return true;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }

    engine::Camera& MakeCamera(engine::Vec3 position, engine::Quat rotation = engine::Quat(1, 0, 0, 0)) {
        auto& go = engine::GameObject::Create("Camera");
        go.SetTag("MainCamera");
        go.GetTransform().SetPositionAndRotation(position, rotation);
        auto& cam = go.AddComponent<engine::Camera>();
        cam.m_clearFlags = engine::CameraClearFlags::SolidColor;
        cam.m_backgroundColor = engine::Color(0, 0, 0, 1);
        return cam;
    }

    engine::MeshRenderer& MakeMesh(engine::PrimitiveType type, engine::Vec3 position,
                                   engine::MaterialPtr material, const char* name = "Mesh") {
        auto& go = engine::GameObject::Create(name);
        go.GetTransform().SetPosition(position);
        auto& mr = go.AddComponent<engine::MeshRenderer>();
        mr.m_mesh = engine::SharedPrimitive(type);
        mr.m_materials = {std::move(material)};
        return mr;
    }

    static engine::MaterialPtr Unlit(engine::Color c) {
        auto m = engine::Material::Create(engine::Shader::Find("unlit"));
        m->lit = false;
        m->color = c;
        return m;
    }

    engine::Runtime runtime;
    engine::Renderer* renderer = nullptr;
    engine::RecordingDevice* recording = nullptr;
};

/// A capsule skinned to a chain of bones under a turned and scaled renderer. The vertices take turns at
/// one bone, blends of two, three and four whose weights need not sum to 1, a bone index past the rig and
/// no weight at all.
inline engine::SkinnedMeshRenderer& MakeSkinnedRig(int boneCount, engine::MaterialPtr material) {
    auto& go = engine::GameObject::Create("Rig");
    go.GetTransform().SetPositionAndRotation({1, 0, 2}, engine::Euler(0, 30, 0));
    go.GetTransform().SetLocalScale(engine::Vec3(1.5f));
    auto& skin = go.AddComponent<engine::SkinnedMeshRenderer>();
    auto mesh = std::make_shared<engine::Mesh>(engine::CreatePrimitiveMesh(engine::PrimitiveType::Capsule));
    mesh->MarkChanged();
    skin.m_mesh = mesh;
    skin.m_materials = {std::move(material)};
    for (int b = 0; b < boneCount; ++b) {
        auto& bone = engine::GameObject::Create("Bone", go.GetTransform());
        engine::Vec3 at(0, 0.3f * static_cast<float>(b), 0);
        bone.GetTransform().SetLocalPosition(at);
        skin.m_bones.emplace_back(bone);
        skin.m_bindPoses.push_back(glm::inverse(engine::TRS(at, engine::Quat(1, 0, 0, 0), engine::Vec3(1))));
    }
    const engine::BoneWeight kinds[] = {
        {engine::Vec4(1, 0, 0, 0), {1, 0, 0, 0}},
        {engine::Vec4(0.3f, 0.5f, 0, 0), {0, 2, 0, 0}},
        {engine::Vec4(0.2f, 0.2f, 0.6f, 0), {0, 1, 2, 0}},
        {engine::Vec4(0.25f, 0.25f, 0.25f, 0.25f), {0, 1, 2, 1}},
        {engine::Vec4(0.5f, 0.5f, 0, 0), {1, 99, 0, 0}},
        {engine::Vec4(0, 0, 0, 0), {0, 0, 0, 0}},
    };
    for (size_t v = 0; v < mesh->VertexCount(); ++v)
        skin.m_boneWeights.push_back(kinds[v % std::size(kinds)]);
    return skin;
}

inline void PoseRig(engine::SkinnedMeshRenderer& skin, float t) {
    for (size_t b = 0; b < skin.m_bones.size(); ++b)
        if (engine::GameObject* bone = skin.m_bones[b].Get())
            bone->GetTransform().SetLocalPositionAndRotation(
                {0.1f * t, 0.3f * static_cast<float>(b) + 0.05f * t, 0},
                engine::Euler(25 * t, 10 * static_cast<float>(b), 15 * t * static_cast<float>(b)));
}

/// Where the skinned vertex shader puts each vertex of `bind`, from the skin the mesh was uploaded with
/// and the palette of the draw.
inline std::vector<engine::Vec3> GpuSkinnedPositions(const engine::Mesh& bind,
                                                     std::span<const engine::GpuSkinVertex> skin,
                                                     std::span<const engine::Mat4> palette) {
    std::vector<engine::Vec3> out;
    if (skin.size() != bind.positions.size()) return out;
    for (size_t v = 0; v < bind.positions.size(); ++v) {
        engine::Mat4 m(1);
        if (skin[v].weights != engine::Vec4(0)) {
            m = engine::Mat4(0.0f);
            for (int k = 0; k < 4; ++k) {
                size_t bone = skin[v].bones[static_cast<size_t>(k)];
                if (bone >= palette.size()) return {};  // the shader would read past the palette
                m += palette[bone] * skin[v].weights[k];
            }
        }
        out.emplace_back(m * engine::Vec4(bind.positions[v], 1.0f));
    }
    return out;
}

/// Checks the pose the GPU draws `d` in against the CPU bake of the renderer.
inline void ExpectGpuPoseIsTheBake(const engine::RecordingDevice& dev, const engine::RecordingDevice::Draw& d,
                                   engine::SkinnedMeshRenderer& skin, float tolerance) {
    engine::Mesh baked;
    skin.BakeMesh(baked);
    auto gpu = GpuSkinnedPositions(*skin.GetMesh(), dev.MeshSkin(d.mesh), dev.BonePalette(d));
    ASSERT_EQ(gpu.size(), baked.positions.size());
    for (size_t v = 0; v < gpu.size(); ++v)
        ASSERT_LT(glm::distance(gpu[v], baked.positions[v]), tolerance) << "vertex " << v;
}

/// The draws of the last frame that were given a bone palette.
inline std::vector<engine::RecordingDevice::Draw> SkinnedDraws(const engine::RecordingDevice& dev) {
    std::vector<engine::RecordingDevice::Draw> out;
    for (const auto& d : dev.Draws())
        if (d.boneCount > 0) out.push_back(d);
    return out;
}

}  // namespace test
