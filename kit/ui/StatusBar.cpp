/*
 * Draws a value beside a target on screen, either as a bar with a trailing damage bar or as a row
 * of hearts. Create and the setters clamp and store the value; heart fills change at once, while
 * bar fills, the text and the damage effects move in OnLateUpdate. Each heart keeps its own damage
 * progress, which eases towards the fill read from its foreground image. SetMaxValue decides the
 * number of hearts, so Create sets the value before calling it and new hearts appear already
 * filled.
 */
#include "kit/ui/StatusBar.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "kit/ui/UIScreenPoint.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::StatusBar);
ENGINE_REGISTER_COMPONENT(kit::StatusBarHeart);

namespace {
// Progress this close to its target counts as arrived.
constexpr float kArrived = 0.01f;

// Covers a share of the remaining gap: from 1 to 0.5 at rate 5 and a 0.02 s frame it moves a tenth
// of the gap, to 0.95. The share is capped at 1, so a long frame lands on the target instead of
// passing it.
float Approach(float current, float target, float rate) {
    return current + (target - current) * engine::Clamp01(rate * engine::Time::UnscaledDeltaTime());
}
}  // namespace

// --- StatusBarHeart
// -----------------------------------------------------------------------------------------

void StatusBarHeart::Reflect(engine::TypeBuilder<StatusBarHeart>& t) {
    t.Field("m_foregroundImage", &StatusBarHeart::m_foregroundImage)
        .Field("m_damageImage", &StatusBarHeart::m_damageImage)
        .Field("m_backgroundImage", &StatusBarHeart::m_backgroundImage);
}

float StatusBarHeart::Fill() const {
    // The fill lives in the image alone, so a heart without one reads 0.
    const engine::UiImage* fg = m_foregroundImage.Get();
    return fg ? fg->FillAmount() : 0.0f;
}

void StatusBarHeart::SetFill(float fill) {
    if (engine::UiImage* fg = m_foregroundImage.Get()) fg->SetFillAmount(fill);
}

void StatusBarHeart::SetDamageVisible(bool visible) {
    if (engine::UiImage* damage = m_damageImage.Get()) damage->SetEnabled(visible);
}

void StatusBarHeart::UpdateDamageImage(float p, float f) {
    engine::UiImage* damage = m_damageImage.Get();
    if (!damage) return;
    // Negative means no sweep is under way. The first progress is kept so that the choice of
    // origin below rests on the whole change, not on the shrinking rest of it.
    if (m_startValue < 0) m_startValue = p;
    damage->m_type = engine::ImageType::Filled;
    damage->m_fillMethod = engine::FillMethod::Radial360;
    damage->m_fillClockwise = true;
    // A small change within one half sweeps that half only: the upper half from the top, the lower one from
    // the left (radial origins run 0..3, so the lower half's sweep starts at 3, its nearest valid start).
    if (std::abs(m_startValue - f) < 0.5f && f < 0.5f) {
        damage->m_fillOrigin = kHeartOriginLeft;
        damage->SetFillAmount(0.5f - p);
    } else {
        // From a full heart down to 0.75, the fill amount grows from 0 to 0.25 as p falls.
        damage->m_fillOrigin = kHeartOriginTop;
        damage->SetFillAmount(1.0f - p);
    }
    // Arrived: forget the start, so the next change records its own.
    if (std::abs(p - f) < kArrived) m_startValue = -1;
}

// --- StatusBar
// ----------------------------------------------------------------------------------------------

void StatusBar::Reflect(engine::TypeBuilder<StatusBar>& t) {
    t.Field("m_heartTemplate", &StatusBar::m_heartTemplate)
        .Field("m_displayHearts", &StatusBar::m_displayHearts)
        .Field("m_numHealthPointsPerHeart", &StatusBar::m_numHealthPointsPerHeart)
        .Field("m_damageBarLerpSpeed", &StatusBar::m_damageBarLerpSpeed)
        .Field("m_imageForegroundBar", &StatusBar::m_imageForegroundBar)
        .Field("m_imageBackgroundBar", &StatusBar::m_imageBackgroundBar)
        .Field("m_imageDamageBar", &StatusBar::m_imageDamageBar)
        .Field("m_textValue", &StatusBar::m_textValue)
        .Field("m_layoutHearts", &StatusBar::m_layoutHearts);
}

float StatusBar::HeartFill(int index, float value, int perHeart) {
    if (perHeart <= 0) return 0;
    float n = static_cast<float>(perHeart);
    float bottom = static_cast<float>(index) * n, top = bottom + n;
    if (value >= top) return 1;
    if (value <= bottom) return 0;
    // With 4 points per heart and a value of 5, heart 0 is full, heart 1 covers 4 to 8 and gets 1
    // - 3/4 = 0.25, and heart 2 is empty.
    return 1.0f - (top - value) / n;
}

void StatusBar::Create(engine::Canvas* canvas, engine::Transform* target, engine::Vec2 offset,
                       engine::Vec2 size, engine::Color color, float value, float maxValue) {
    m_canvas.Reset(canvas);
    m_target.Reset(target ? &target->GetGameObject() : nullptr);
    m_offset = offset;
    if (engine::UiImage* fg = m_imageForegroundBar.Get()) {
        fg->SetColor(color);
        if (auto* rt = fg->GetRectTransform()) rt->SetSizeDelta(size);
    }
    if (engine::UiImage* bg = m_imageBackgroundBar.Get())
        if (auto* rt = bg->GetRectTransform()) rt->SetSizeDelta(size);
    engine::UiImage* damage = m_imageDamageBar.Get();
    if (m_displayHearts) {
        for (engine::UiImage* bar : {m_imageForegroundBar.Get(), m_imageBackgroundBar.Get(), damage})
            if (bar) bar->GetGameObject().SetActive(false);
    } else if (damage) {
        if (auto* rt = damage->GetRectTransform()) rt->SetSizeDelta(size);
        damage->SetFillAmount(1);
    }
    // Set before SetValue, which clamps against it. A NaN or negative maximum becomes 0, which
    // keeps the clamp's bounds in order.
    m_maxValue = maxValue > 0 ? maxValue : 0;
    SetValue(value);
    SetMaxValue(maxValue);
    Follow();
}

void StatusBar::SetMaxValue(float maxValue) {
    m_maxValue = maxValue > 0 ? maxValue : 0;
    if (m_displayHearts) {
        if (m_numHealthPointsPerHeart <= 0) {
            engine::LogWarning("Status bar '{0}': {1} health points per heart; showing no hearts",
                               GetGameObject().Name(), m_numHealthPointsPerHeart);
            SetHeartCount(0);
        } else {
            // Whole hearts only: a maximum of 10 with 4 points per heart gives 2.
            SetHeartCount(static_cast<int>(m_maxValue) / m_numHealthPointsPerHeart);
        }
    }
    // Clamps the stored value again, as the maximum may have dropped below it.
    SetValue(m_value);
}

void StatusBar::SetValue(float value) {
    // std::clamp would hand NaN back unchanged, and a stored NaN compares unequal to everything,
    // so each later call would count as a change.
    float clamped = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, m_maxValue);
    bool changed = clamped != m_value;
    m_value = clamped;
    if (m_displayHearts && changed) RefillHearts();
}

StatusBarHeart* StatusBar::Heart(int i) const {
    if (i < 0 || i >= HeartCount()) return nullptr;
    return m_hearts[static_cast<size_t>(i)].Get();
}

void StatusBar::SetHeartCount(int count) {
    // Dead references go first, so HeartCount counts live hearts and the loops below make up the
    // difference.
    std::erase_if(m_hearts, [](const engine::Ref<StatusBarHeart>& h) { return !h; });
    while (HeartCount() > count) {
        if (StatusBarHeart* last = m_hearts.back().Get()) engine::Destroy(last->GetGameObject());
        m_hearts.pop_back();
    }
    engine::Transform* parent = m_layoutHearts ? &m_layoutHearts->GetTransform() : &GetTransform();
    int firstNew = HeartCount();
    while (HeartCount() < count) {
        engine::GameObject* go = engine::Instantiate(m_heartTemplate, parent);
        StatusBarHeart* heart = go ? go->GetComponent<StatusBarHeart>() : nullptr;
        if (!heart) {
            engine::LogError("Status bar '{0}': heart template '{1}' has no StatusBarHeart",
                             GetGameObject().Name(), m_heartTemplate.Id());
            if (go) engine::Destroy(*go);
            // The count does not grow without a heart, so going on would repeat the failure for
            // ever.
            break;
        }
        m_hearts.emplace_back(*heart);
    }
    RefillHearts();
    // A new heart shows its fill as it is, without a damage sweep.
    for (int i = firstNew; i < HeartCount(); ++i)
        if (StatusBarHeart* heart = Heart(i)) heart->SetDamageProgress(heart->Fill());
}

void StatusBar::RefillHearts() {
    for (int i = 0; i < HeartCount(); ++i)
        if (StatusBarHeart* heart = Heart(i))
            heart->SetFill(HeartFill(i, m_value, m_numHealthPointsPerHeart));
}

void StatusBar::Follow() {
    engine::GameObject* target = m_target.Get();
    engine::Vec3 screen;
    // When the target is gone or cannot be projected, the bar keeps its last position.
    if (!target || !WorldToScreenThroughMainCamera(target->GetTransform().Position(), screen)) return;
    // An offset of 10 at canvas scale 2 becomes 20 on screen.
    float scale = m_canvas ? m_canvas->ScaleFactor() : 1.0f;
    GetTransform().SetPosition(engine::Vec3(engine::Vec2(screen) + m_offset * scale, 0));
}

void StatusBar::OnLateUpdate() {
    // Without a target the bar freezes: position, fill, text and damage all stay as they are.
    if (!m_target) return;
    Follow();
    if (!m_displayHearts) {
        float fill = m_maxValue > 0 ? m_value / m_maxValue : 0.0f;
        if (engine::UiImage* fg = m_imageForegroundBar.Get()) fg->SetFillAmount(fill);
        if (engine::UiImage* damage = m_imageDamageBar.Get())
            damage->SetFillAmount(Approach(damage->FillAmount(), fill, m_damageBarLerpSpeed));
        if (engine::Text* text = m_textValue.Get())
            text->SetText(engine::Format("{0}", static_cast<int>(std::lround(m_value))));
        return;
    }
    for (int i = 0; i < HeartCount(); ++i) {
        StatusBarHeart* heart = Heart(i);
        if (!heart) continue;
        float f = heart->Fill();
        float p = heart->DamageProgress();
        // Easing by a share of the gap may never quite reach the fill, so a small enough gap ends
        // the sweep.
        if (std::abs(p - f) <= kArrived) {
            heart->SetDamageVisible(false);
            continue;
        }
        heart->SetDamageVisible(true);
        p = Approach(p, f, m_damageBarLerpSpeed);
        heart->SetDamageProgress(p);
        heart->UpdateDamageImage(p, f);
    }
}

}  // namespace kit
