#pragma once
// Carries its object along a spline at a signed speed, with a fixed height and sideways offset.
//
// When created it takes the spline of its own object or nearest ancestor (unless content already named
// one); on its first frame it snaps onto it, becoming a child of the spline's object. Each frame while
// enabled it advances m_currentDistance by m_speed times the scaled delta time, stops at or wraps around
// the ends, and places the object: one sample, no allocation. Disabling freezes the object in place.
// m_splineLength and m_progress are read-only for users; they are refreshed whenever the object is placed.
#include "engine/content/Reflection.h"
#include "engine/spline/Spline.h"

namespace kit {

class Spline3DMovement : public engine::Component {
  public:
    float m_speed = 1;  ///< world units per second of scaled time; negative rides back towards the start
    float m_defaultSpeed = 1;  ///< the owner's cruising speed; never read here
    float m_yPosOffset = 0;
    float m_horizontalPosOffset = 0;  ///< positive: to the right of the direction of travel
    bool m_stopAtEnd = false;
    bool m_setRotation = true;
    engine::Ref<engine::Spline> m_spline;
    float m_currentDistance = 0;
    bool m_hasReachedEnd = false;  ///< set once the far end is passed with m_stopAtEnd; cleared by projection

    float m_splineLength = 0;
    float m_progress = 0;  ///< m_currentDistance / m_splineLength; 0 on a spline of zero length

    static void Reflect(engine::TypeBuilder<Spline3DMovement>& t) {
        t.Field("m_speed", &Spline3DMovement::m_speed)
            .Field("m_defaultSpeed", &Spline3DMovement::m_defaultSpeed)
            .Field("m_yPosOffset", &Spline3DMovement::m_yPosOffset)
            .Field("m_horizontalPosOffset", &Spline3DMovement::m_horizontalPosOffset)
            .Field("m_stopAtEnd", &Spline3DMovement::m_stopAtEnd)
            .Field("m_setRotation", &Spline3DMovement::m_setRotation)
            .Field("m_spline", &Spline3DMovement::m_spline)
            .Field("m_currentDistance", &Spline3DMovement::m_currentDistance)
            .Field("m_hasReachedEnd", &Spline3DMovement::m_hasReachedEnd);
    }

    /// Snaps onto `spline` at the place nearest to the object's world position and clears m_hasReachedEnd.
    void ProjectOntoSpline(engine::Spline& spline);
    /// What ProjectOntoSpline would apply, without moving anything.
    void GetProjectOntoSplineResult(const engine::Spline& spline, engine::Vec3& position,
                                    engine::Quat& rotation, float& distanceInSpline) const;
    void SetPosition(const engine::SplineSample& sample);
    /// location + world up * m_yPosOffset - (tangent x world up) * m_horizontalPosOffset. The cross product
    /// is not normalised, so the sideways shift shrinks where the path climbs or falls.
    engine::Vec3 GetFinalLocation(const engine::SplineSample& sample) const;

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

  private:
    void RefreshDerived(const engine::Spline& spline);
};

}  // namespace kit
