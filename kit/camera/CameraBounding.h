#pragma once
// Keeps the edges of the scene's CameraBoundingVolume out of the view of the camera on this object: the
// wanted position is shifted in viewport units until the volume's left/near and right/far edges reach the
// screen's borders, then carried along the camera's forward direction back to the wanted height. Meant for
// an orthographic camera looking down at an angle (a perspective camera's viewport shift at depth 0 is
// none). The owner calls Init once and UpdateManually every frame.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {
class BoxCollider;
class Camera;
}  // namespace engine

namespace kit {

class CameraBoundingVolume;

class CameraBounding : public engine::Component {
  public:
    /// Finds the volume and places the camera at the clamped `desiredCameraPos` (freezes ignored), which
    /// becomes the start position. Without a volume (logged) the camera stays where it was.
    void Init(engine::Vec3 desiredCameraPos);
    /// Moves the camera to the clamped position, keeping the start position's x or z where they are frozen.
    void UpdateManually(engine::Vec3 desiredCameraPos, bool updateMatrix);
    /// Leaves the camera at `desiredCameraPos` and returns the clamped point. Without a successful Init, or
    /// while the camera's forward direction is horizontal (there is no height to carry it back to; logged
    /// once), it returns `desiredCameraPos`.
    engine::Vec3 ClampCameraPosition(engine::Vec3 desiredCameraPos, bool updateMatrix, bool ignoreFreeze);

    bool Initialised() const { return m_boundingVolume.Get() != nullptr; }
    engine::Vec3 StartPos() const { return m_startPos; }

    static void Reflect(engine::TypeBuilder<CameraBounding>&) {}

  private:
    engine::Bounds VolumeBounds() const;
    engine::Vec3 ClampBottomLeft(engine::Vec3 c, const engine::Bounds& b, bool ignoreFreeze) const;
    engine::Vec3 ClampTopRight(engine::Vec3 c, const engine::Bounds& b, bool ignoreFreeze) const;

    engine::Ref<CameraBoundingVolume> m_boundingVolume;
    engine::Ref<engine::BoxCollider> m_boundingVolumeCollider;
    engine::Ref<engine::Camera> m_camera;
    engine::Mat4 m_matrix{1};
    bool m_matrixValid = false;
    bool m_loggedHorizontal = false;
    engine::Vec3 m_startPos{0};
};

}  // namespace kit
