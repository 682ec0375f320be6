/*
 * Draws the physics colliders of the loaded scenes as flat lines on top of the rendered picture
 * while a toggle is on. The constructor subscribes once to the current renderer's buildOverlays
 * signal, so a renderer must already be current by then or nothing is ever drawn. BeginFrame only
 * flips m_visible; the callback reads that flag, lets each scene's PhysicsWorld emit its segments
 * through ScreenLines, and submits the collected quads.
 */
#include "app/ColliderOverlay.h"

#include "engine/input/Input.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Renderer.h"

namespace app {

namespace {
// Projects world segments to pixels and draws them as thin quads.
class ScreenLines final : public engine::PhysicsDebugDraw {
  public:
    ScreenLines(engine::Camera& camera, engine::DrawList2D& list) : m_camera(camera), m_list(list) {}
    void DrawLine(const engine::Vec3& from, const engine::Vec3& to, const engine::Color& color) override {
        // A segment with either end too near is dropped whole, not clipped, so a long edge that
        // passes the camera disappears entirely.
        engine::Vec3 a = m_camera.WorldToScreenPoint(from), b = m_camera.WorldToScreenPoint(to);
        if (a.z <= 0.01f || b.z <= 0.01f) return;  // behind the camera
        engine::Vec2 d = engine::SafeNormalize(engine::Vec2(b - a));
        // n is perpendicular to the segment: d = (1, 0) gives n = (0, 1), so the corners lie one
        // pixel to each side and the line is two pixels wide.
        engine::Vec2 n = engine::Vec2(-d.y, d.x) * 1.0f;
        engine::Vec3 corners[4] = {{a.x - n.x, a.y - n.y, 0},
                                   {a.x + n.x, a.y + n.y, 0},
                                   {b.x + n.x, b.y + n.y, 0},
                                   {b.x - n.x, b.y - n.y, 0}};
        engine::Vec2 uvs[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        engine::Color colors[4] = {color, color, color, color};
        m_list.AddQuad(corners, uvs, colors, nullptr);
    }

  private:
    engine::Camera& m_camera;
    engine::DrawList2D& m_list;
};
}  // namespace

ColliderOverlay::ColliderOverlay() {
    if (auto* r = engine::Renderer::Current())
        m_connection = r->buildOverlays.Connect([this](engine::Renderer& renderer) {
            if (!m_visible) return;
            engine::Camera* camera = engine::Camera::Main();
            if (!camera) return;
            engine::DrawList2D list;
            ScreenLines lines(*camera, list);
            engine::Runtime::Current().Scenes().ForEachScene([&](engine::Scene& s) {
                if (auto* world = s.GetSystem<engine::PhysicsWorld>()) world->DrawColliders(lines);
            });
            if (!list.Empty()) renderer.SubmitOverlay(std::move(list), 900);
        });
}

void ColliderOverlay::BeginFrame() {
    if (engine::Input::GetKeyDown("F3")) m_visible = !m_visible;
}

}  // namespace app
