#include "game/slicing/Slicable.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/tween/TransformTweens.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::Slicable);

void Slicable::Reflect(engine::TypeBuilder<Slicable>& t) {
    t.Field("m_particle", &Slicable::m_particle)
        .Field("m_crossSectionMaterial", &Slicable::m_crossSectionMaterial)
        .Field("m_sliceForceOverride", &Slicable::m_sliceForceOverride);
}

engine::Signal<Slicable&>& Slicable::OnAnyObjectSliced() {
    static engine::Signal<Slicable&> s;
    return s;
}

void Slicable::Slice() {
    m_tween.Kill();
    OnSlicedEvent.Emit();
    OnAnyObjectSliced().Emit(*this);
}

void Slicable::StartDestroy(float delay) {
    if (m_destroying) return;
    m_destroying = true;
    engine::GameObject& go = GetGameObject();
    engine::Ref<engine::GameObject> self(go);
    // Halves cut together would expire together; spreading them over a few frames spreads their removal.
    // A running count, not the instance id: slot reuse is not part of the replay, the order of calls is.
    static uint32_t s_expiries = 0;
    float stagger = static_cast<float>(s_expiries++ % 4) / 60.0f;
    m_tween = engine::Tweens::NewSequence();
    m_tween.AppendInterval(delay + stagger)
        .Append(engine::TweenScale(go, 0.0f, kShrinkDuration))
        .SetTarget(go)
        .OnComplete([self] {
            if (auto* o = self.Get()) engine::Destroy(*o);
        });
}

void Slicable::OnDestroy() {
    m_tween.Kill();
}

}  // namespace game
