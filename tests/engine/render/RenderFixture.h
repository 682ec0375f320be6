#pragma once
// A runtime on a manual clock (1/60 s per frame) with a render module: recording (no GPU) or offscreen GL.
#include <gtest/gtest.h>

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

}  // namespace test
