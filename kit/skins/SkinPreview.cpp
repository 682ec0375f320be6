/*
 * Turns a skin row into a still picture: Preview places the row's visual on the stage, frames it
 * with a camera that renders on demand, and keeps the texture. Trail visuals first get ribbon
 * meshes from BuildRibbon, since the framing measures mesh renderers. Both the studio and its
 * camera are made on first use and then reused. The cache is keyed by row index alone, so a later
 * request for an index returns the first picture, even if the row passed or m_textureSize has
 * changed.
 */
#include "kit/skins/SkinPreview.h"

#include <algorithm>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SkinPreviewStudio);

namespace {
engine::Ref<SkinPreviewStudio> s_studio;
const engine::Vec3 kStage(0, SkinPreviewStudio::kStageDepth, 0);
}  // namespace

// The new component is not stored here: it registers itself in OnCreate, and later calls then find
// it through s_studio.
SkinPreviewStudio& SkinPreviewStudio::Get() {
    if (SkinPreviewStudio* s = s_studio.Get()) return *s;
    engine::GameObject& host = engine::GameObject::Create("SkinPreviewStudio");
    return host.AddComponent<SkinPreviewStudio>();
}

void SkinPreviewStudio::OnCreate() {
    // The first studio keeps the slot. A second one leaves it alone, and the identity check in
    // OnDestroy stops its removal from clearing the first one's registration.
    if (!s_studio) s_studio.Reset(this);
}

void SkinPreviewStudio::OnDestroy() {
    if (s_studio.Get() == this) s_studio.Reset();
}

engine::Camera* SkinPreviewStudio::StageCamera() {
    if (engine::Camera* c = m_camera.Get()) return c;
    engine::GameObject& obj = engine::GameObject::Create("PreviewCamera", GetTransform());
    auto& cam = obj.AddComponent<engine::Camera>();
    cam.m_orthographic = true;
    cam.m_clearFlags = engine::CameraClearFlags::SolidColor;
    // Zero alpha leaves the area around the skin transparent, so the picture can be laid over a
    // screen.
    cam.m_backgroundColor = engine::Color(0, 0, 0, 0);
    cam.m_renderShadows = false;
    cam.m_nearClipPlane = 0.1f;
    // Preview puts the camera 20 units in front of the visual's centre, so these planes cover 19.9
    // units before the centre and 20 behind it. Deeper visuals would be cut.
    cam.m_farClipPlane = 40.0f;
    // Rendered by hand only: a disabled camera does not draw each frame.
    cam.SetEnabled(false);
    m_camera.Reset(&cam);
    return &cam;
}

engine::MeshPtr SkinPreviewStudio::BuildRibbon(const engine::TrailRenderer& trail, float radius,
                                               int segments) {
    // At least one segment, because the count is a divisor below.
    segments = std::clamp(segments, 1, 512);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "trail_ribbon";
    mesh->subMeshes.resize(1);
    for (int i = 0; i <= segments; ++i) {
        // age 0 is the head (the blade), 1 the tail; the arc runs tail (lower left) to head (upper right).
        float age = 1.0f - static_cast<float>(i) / static_cast<float>(segments);
        // The angle goes from 0.95 pi (171 degrees) at the tail, age 1, to 0.5 pi (90 degrees) at
        // the head, age 0.
        float angle = 3.14159265f * (0.95f - 0.45f * (1.0f - age));
        engine::Vec3 dir(std::cos(angle), std::sin(angle), 0);
        engine::Vec3 centre = dir * radius + engine::Vec3(radius * 0.35f, -radius * 0.55f, 0);
        float half = 0.5f * trail.m_widthMultiplier * trail.m_widthCurve.Evaluate(age);
        engine::Color c = trail.m_colorGradient.Evaluate(age);
        // Two vertices per step, inner edge then outer edge, so step i owns vertices 2i and 2i +
        // 1. With 48 segments that makes 98 vertices and 96 triangles.
        for (float side : {-1.0f, 1.0f}) {
            mesh->positions.push_back(centre + dir * (side * half));
            mesh->normals.emplace_back(0, 0, -1);
            mesh->uvs.emplace_back(age, side > 0 ? 1.0f : 0.0f);
            mesh->colors.push_back(c);
        }
        // Joins this pair to the previous one, so the first step adds no triangles. Step 1 has b =
        // 2 and gives the triangles 0, 1, 3 and 0, 3, 2.
        if (i > 0) {
            auto b = static_cast<uint32_t>(2 * i);
            mesh->subMeshes[0].indices.insert(mesh->subMeshes[0].indices.end(),
                                              {b - 2, b - 1, b + 1, b - 2, b + 1, b});
        }
    }
    mesh->MarkChanged();
    return mesh;
}

engine::RenderTexturePtr SkinPreviewStudio::Preview(int skinIndex, const SkinData& row) {
    if (auto it = m_cache.find(skinIndex); it != m_cache.end()) return it->second;
    auto tmpl = row.m_object.Get();
    // Leaves before anything is cached, so a row without a template is looked up again on the next
    // request.
    if (!tmpl) return nullptr;
    const int size = std::clamp(m_textureSize, 16, 2048);
    auto texture = std::make_shared<engine::RenderTexture>(size, size);
    texture->name = "skin_preview_" + std::to_string(skinIndex);
    // Stored before rendering: a visual with no mesh to frame keeps its unrendered texture and is
    // not instantiated again on each request.
    m_cache[skinIndex] = texture;

    engine::GameObject& visual = engine::Instantiate(*tmpl, &GetTransform());
    engine::Transform& vt = visual.GetTransform();
    if (row.m_category == 1) {
        // Blade up, leaning right, its flat side to the camera.
        vt.SetPositionAndRotation(kStage, engine::Euler({0, 0, -40}) * engine::Euler({-90, 0, 0}));
    } else {
        vt.SetPositionAndRotation(kStage, engine::Quat(1, 0, 0, 0));
        // A trail renderer draws the path of a moving object, and this visual stands still. The
        // ribbon takes its place as a child of the trail's object.
        for (engine::TrailRenderer* trail : visual.GetComponentsInChildren<engine::TrailRenderer>(true)) {
            engine::GameObject& ribbon = engine::GameObject::Create("Ribbon", trail->GetTransform());
            auto& r = ribbon.AddComponent<engine::MeshRenderer>();
            r.SetMesh(BuildRibbon(*trail, 1.6f, 48));
            auto material = engine::Material::Create(engine::Shader::Find("unlit"));
            material->blend = engine::BlendMode::Alpha;
            material->cull = engine::CullMode::Off;
            r.SetMaterial(material);
            r.m_castShadows = false;
            trail->SetEnabled(false);
        }
    }
    bool any = false;
    engine::Bounds bounds;
    for (engine::MeshRenderer* r : visual.GetComponentsInChildren<engine::MeshRenderer>(false)) {
        engine::Bounds b = r->WorldBounds();
        // The union starts from the first mesh, not from the default box. A default box at the
        // origin would stretch the frame by 5000 units, because the stage lies that far below.
        if (!any) bounds = b;
        bounds.Encapsulate(b.Min());
        bounds.Encapsulate(b.Max());
        any = true;
    }
    if (engine::Camera* cam = StageCamera(); cam && any) {
        // The texture is square, so the larger half extent decides the size, plus a 12% margin:
        // extents of 0.5 by 1.5 give 1.68. The floor of 0.05 keeps a flat or tiny visual from
        // producing a zero-sized view.
        float half = std::max(bounds.extents.x, bounds.extents.y) * 1.12f;
        cam->m_orthographicSize = std::max(half, 0.05f);
        cam->m_targetTexture = texture;
        cam->GetTransform().SetPositionAndRotation(
            engine::Vec3(bounds.center.x, bounds.center.y, bounds.center.z - 20.0f),
            engine::Quat(1, 0, 0, 0));
        cam->Render();
        // The camera is shared by later previews, so it must not hold on to this picture's
        // texture.
        cam->m_targetTexture = nullptr;
    }
    // Out of every later picture of this frame at once; the object itself goes at the end of the frame.
    visual.SetActive(false);
    engine::Destroy(visual);
    return texture;
}

}  // namespace kit
