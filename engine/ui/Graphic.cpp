/*
 * Handles the tint, drawn colour and default hit test shared by graphics. One tween at most drives
 * m_tint, so SetTint and a new fade first kill the running one.
 */
#include "engine/ui/Graphic.h"

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("m_color", &Graphic::m_color).Field("m_raycastTarget", &Graphic::m_raycastTarget);
}

void Graphic::SetTint(const Color& c) {
    m_fade.Kill();
    m_tint = c;
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
    Color to = useAlpha ? target : target.WithAlpha(m_tint.a);
    m_fade.Kill();
    // Written as a negated comparison so that a NaN duration also applies the tint at once, as
    // does an inactive or disabled graphic.
    if (!(duration > 0.0f) || !IsActiveAndEnabled()) {
        m_tint = to;
        return;
    }
    // The tween's callbacks hold a ref instead of `this`, so a late call after destruction finds
    // null and does nothing.
    Ref<Graphic> self(this);
    m_fade = Tweens::To<Color>([self] { return self ? self->m_tint : Color::White(); },
                               [self](Color c) {
                                   if (self) self->m_tint = c;
                               },
                               to, duration)
                 .SetEase(Ease::Linear)
                 .SetUpdate(ignoreTimeScale)
                 .SetTarget(*this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    CrossFadeColor(m_tint.WithAlpha(alpha), duration, ignoreTimeScale, true);
}

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = m_color * m_tint;
    c.a *= groupAlpha;
    return c;
}

RectTransform* Graphic::GetRectTransform() const {
    return RectTransform::Of(GetGameObject());
}

bool Graphic::Raycast(Vec2 screen) const {
    RectTransform* rt = GetRectTransform();
    return rt && rt->ContainsScreenPointNoRefresh(screen);
}

// Stops the fade from outliving the graphic it writes to.
void Graphic::OnDestroy() {
    m_fade.Kill();
}

}  // namespace engine
