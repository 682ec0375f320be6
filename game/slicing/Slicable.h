#pragma once
// Marks an object as cuttable, carries its cut settings, announces cuts and makes cut halves shrink away.
#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/render/Material.h"
#include "engine/tween/Tween.h"

namespace game {

class Slicable : public engine::Component {
  public:
    /// Spawned at the contact point of a cut (optional).
    engine::AssetRef<engine::Template> m_particle;
    /// Material of this object's cut faces; the object's own material when not set.
    engine::MaterialPtr m_crossSectionMaterial;
    /// Sideways push of the halves instead of the configured one, when above the float epsilon.
    float m_sliceForceOverride = 0;
    /// Unscaled time of the cut that made this object; 0 for an object never cut.
    float timeLastSlice = 0;

    /// Raised when this object is cut.
    engine::Signal<> OnSlicedEvent;
    /// Raised for every cut, with the object that was cut.
    static engine::Signal<Slicable&>& OnAnyObjectSliced();

    /// Stops the disappearance, then raises OnSlicedEvent and OnAnyObjectSliced.
    void Slice();
    /// Once per object: after `delay` scaled seconds the object shrinks to nothing over 0.3 s and is
    /// destroyed.
    void StartDestroy(float delay);
    bool IsDestroying() const { return m_destroying; }

    /// Set when a cut has taken this object: it stays alive until the end of the frame, and any later
    /// contact in that frame must not cut it a second time.
    bool m_consumed = false;
    bool m_destroying = false;
    engine::Sequence m_tween;

    static constexpr float kShrinkDuration = 0.3f;

    static void Reflect(engine::TypeBuilder<Slicable>& t);

  protected:
    void OnDestroy() override;
};

}  // namespace game
