#pragma once
// Camera: a view into the scene, rendered every frame while enabled (by ascending m_depth) into its target
// texture or the screen.
//
// Frames: the camera looks along its +Z with +Y up (left-handed, like the world). Screen points are pixels
// from the bottom-left corner of the target, y up; viewport points run 0..1 over the camera's rectangle.
// The z of a screen or viewport point is the distance in world units along the camera's forward axis.
#include <memory>
#include <vector>

#include "engine/content/RectCodec.h"
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Layers.h"
#include "engine/core/Signal.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderScene;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
  public:
    /// Vertical, degrees; with m_referenceAspect set, the vertical field at that aspect.
    float m_fieldOfView = 60.0f;
    /// Width over height the view was authored for; 0 or less keeps the vertical field at every aspect.
    /// When set, a narrower (taller) target keeps the horizontal field the view has at this aspect and
    /// widens the vertical one instead, so nothing at the sides is cut off on an upright phone; a wider
    /// target keeps the vertical field and shows more at the sides.
    float m_referenceAspect = 0.0f;
    float m_nearClipPlane = 0.3f;
    float m_farClipPlane = 1000.0f;
    Rect m_rect{0, 0, 1, 1};  ///< normalised viewport on the target
    float m_depth = 0;        ///< cameras render by ascending depth
    CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
    Color m_backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    LayerMask m_cullingMask = LayerMask::All();
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;  ///< half the view height in world units
    bool m_renderShadows = true;
    /// Null renders to the screen.
    RenderTexturePtr m_targetTexture;

    ~Camera() override;
    static void Reflect(TypeBuilder<Camera>& t);

    /// The first enabled camera tagged "MainCamera", else the first enabled camera; null when none.
    static Camera* Main();
    /// Enabled cameras in the order they were enabled.
    /// Every enabled camera of the loaded scenes (persistent, then active), each scene's in enable order.
    static void AllCameras(std::vector<Camera*>& out);

    /// Size of the target in pixels (the target texture, else the screen).
    IVec2 TargetSize() const;
    /// The camera's rectangle on its target, in pixels.
    Rect PixelRect() const;
    int PixelWidth() const { return static_cast<int>(PixelRect().width); }
    int PixelHeight() const { return static_cast<int>(PixelRect().height); }
    float Aspect() const;
    /// The vertical field of view in use at the current aspect, degrees (perspective cameras).
    float VerticalFieldOfView() const;

    /// World to camera space (camera at the origin looking along +Z).
    Mat4 WorldToCameraMatrix() const;
    /// Camera space to clip space: x right, y up, z into the screen, depth -1 (near) to 1 (far).
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * WorldToCameraMatrix(); }

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    /// From the camera (perspective) or the near plane (orthographic) through a pixel; unit direction.
    Ray ScreenPointToRay(Vec2 screen) const;
    Ray ViewportPointToRay(Vec2 viewport) const;

    /// Renders now, enabled or not (manual rendering). Needs a render module.
    void Render();
    /// After every rendering of this camera, image effects included.
    Signal<Camera&> onPostRender;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    friend class RenderScene;
    RenderScene* m_renderScene = nullptr;  // the list this camera is in
};

/// A component on a camera's object that processes the camera's finished picture. Effects run in component
/// order; each reads `source` and writes `destination` (usually through Renderer::Blit).
class ImageEffect : public Component {
  public:
    virtual void OnRenderImage(RenderTexture& source, RenderTexture& destination) = 0;
    /// False when the effect would leave the picture as it is this frame (an effect faded out): the
    /// renderer then skips its pass, and with no effect left the camera draws straight to its target.
    virtual bool ChangesPicture() const { return true; }
};

}  // namespace engine
