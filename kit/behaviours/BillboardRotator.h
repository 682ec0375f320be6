#pragma once
// Turns its object to face the main camera, after every frame's updates or on request.
#include "engine/content/Reflection.h"

namespace kit {

class BillboardRotator : public engine::Component {
  public:
    /// How far to pull the object towards the camera with m_setPositionCloseToCamera.
    float m_slider = 1.0f;
    bool m_autoUpdate = true;
    bool m_invertForward = false;
    /// Look straight at the camera's position instead of against its view direction.
    bool m_fullBillboard = false;
    /// Face against the view direction, keeping the parent's forward as up.
    bool m_spriteBillboard = false;
    bool m_setPositionCloseToCamera = false;
    /// Extra turn in the object's own axes, degrees.
    engine::Vec3 m_localEulerRotation{0};

    /// Faces the main camera now; nothing without one.
    void UpdateRotation();

    static void Reflect(engine::TypeBuilder<BillboardRotator>& t) {
        t.Field("m_slider", &BillboardRotator::m_slider)
            .Field("m_autoUpdate", &BillboardRotator::m_autoUpdate)
            .Field("m_invertForward", &BillboardRotator::m_invertForward)
            .Field("m_fullBillboard", &BillboardRotator::m_fullBillboard)
            .Field("m_spriteBillboard", &BillboardRotator::m_spriteBillboard)
            .Field("m_setPositionCloseToCamera", &BillboardRotator::m_setPositionCloseToCamera)
            .Field("m_localEulerRotation", &BillboardRotator::m_localEulerRotation);
    }

  protected:
    void OnStart() override { UpdateRotation(); }
    void OnLateUpdate() override {
        if (m_autoUpdate) UpdateRotation();
    }
};

}  // namespace kit
