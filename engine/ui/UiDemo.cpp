/*
 * Drives a demo screen with tweens: panels slide in one after another while a radial meter, a bar
 * and a scroll view move to preset positions. OnStart records where the panels rest and then calls
 * Replay, which starts each animation from a reset pose. Refill reuses the meter animation through
 * FillTo, and the sound and music setters only update a status line. A separate component punches
 * its object's scale on click.
 */
#include "engine/ui/UiDemo.h"

#include <cmath>

#include "engine/content/Reflection.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiTweens.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::UiDemoIntro);
ENGINE_REGISTER_COMPONENT(engine::UiPunchOnClick);
ENGINE_REGISTER_METHOD(engine::UiDemoIntro, SetSound);
ENGINE_REGISTER_METHOD(engine::UiDemoIntro, SetMusic);
ENGINE_REGISTER_METHOD(engine::UiDemoIntro, Refill);
ENGINE_REGISTER_METHOD(engine::UiDemoIntro, Replay);

void UiDemoIntro::Reflect(TypeBuilder<UiDemoIntro>& t) {
    t.Field("m_panels", &UiDemoIntro::m_panels)
        .Field("m_radial", &UiDemoIntro::m_radial)
        .Field("m_radialLabel", &UiDemoIntro::m_radialLabel)
        .Field("m_bar", &UiDemoIntro::m_bar)
        .Field("m_scroll", &UiDemoIntro::m_scroll)
        .Field("m_status", &UiDemoIntro::m_status)
        .Field("m_fillTarget", &UiDemoIntro::m_fillTarget);
}

void UiDemoIntro::OnStart() {
    // Must run before Replay moves the panels. An empty entry still adds a zero, keeping both
    // lists aligned by index.
    for (auto& panel : m_panels) m_targets.push_back(panel ? panel->AnchoredPosition() : Vec2(0));
    ShowStatus();
    Replay();
}

void UiDemoIntro::Replay() {
    for (size_t i = 0; i < m_panels.size() && i < m_targets.size(); ++i) {
        RectTransform* panel = m_panels[i].Get();
        if (!panel) continue;
        GameObject& go = panel->GetGameObject();
        // Ends what an earlier replay left running, so two sequences don't move the same panel.
        Tweens::Kill(go);
        Vec2 target = m_targets[i];
        // Starts 700 units below the resting place, which comes from m_targets because the current
        // position may be mid-animation.
        panel->SetAnchoredPosition(target + Vec2(0, -700));
        panel->SetLocalScale({0.6f, 0.6f, 1.0f});
        Sequence s = Tweens::NewSequence();
        // The joined tweens run alongside the move; the fade takes 0.4 seconds and so finishes
        // before the 0.7 second move.
        s.Append(TweenAnchorPos(*panel, target, 0.7f).SetEase(Ease::OutBack))
            .Join(TweenScale(go, Vec3(1), 0.7f).SetEase(Ease::OutBack));
        if (auto* group = go.GetComponent<CanvasGroup>()) {
            group->SetAlpha(0);
            s.Join(TweenFade(*group, 1.0f, 0.4f).SetEase(Ease::Linear));
        }
        // Staggers the panels: the first starts at once, the second after 0.15 seconds, the third
        // after 0.3.
        s.SetDelay(0.15f * static_cast<float>(i)).SetUpdate(true).SetTarget(go);
    }
    FillTo(m_fillTarget, 0.8f);
    if (UiImage* bar = m_bar.Get()) {
        bar->SetFillAmount(0);
        TweenFillAmount(*bar, 0.45f, 1.2f).SetEase(Ease::OutCubic).SetDelay(1.0f).SetUpdate(true);
    }
    if (ScrollRect* scroll = m_scroll.Get()) {
        // Starts at the top edge (1), from where the tween scrolls down to 0.62.
        scroll->SetVerticalNormalizedPosition(1.0f);
        Ref<ScrollRect> ref(scroll);
        // Both callbacks test the captured reference, as they run long after this method has
        // returned.
        Tweens::To<float>([ref] { return ref ? ref->VerticalNormalizedPosition() : 0.0f; },
                          [ref](float v) {
                              if (ref) ref->SetVerticalNormalizedPosition(v);
                          },
                          0.62f, 0.8f)
            .SetEase(Ease::InOutSine)
            .SetDelay(1.2f)
            .SetUpdate(true)
            .SetTarget(scroll->GetGameObject());
    }
}

void UiDemoIntro::FillTo(float amount, float delay) {
    UiImage* radial = m_radial.Get();
    if (!radial) return;
    Ref<UiImage> image(radial);
    Ref<Text> label = m_radialLabel;
    // Stops the previous fill, whose updates would otherwise compete for the same image and label.
    Tweens::Kill(radial->GetGameObject());
    // A delay marks the intro, which starts from empty. With no delay the meter runs on from its
    // current fill.
    if (delay > 0) {
        radial->SetFillAmount(0);
        if (label) label->SetText("0%");
    }
    TweenFillAmount(*radial, amount, 1.2f)
        .SetEase(Ease::OutCubic)
        .SetDelay(delay)
        .SetUpdate(true)
        .OnUpdate([image, label] {
            // The label follows the animated amount, not the target. Rounding shows 0.719 as 72%,
            // where a plain cast would give 71%.
            if (image && label)
                label->SetText(Format("{0}%", static_cast<int>(std::lround(image->FillAmount() * 100))));
        });
}

void UiDemoIntro::Refill() {
    static const float kValues[] = {0.35f, 0.9f, 0.55f, 1.0f, 0.15f};
    // Successive calls go to 35, 90, 55, 100 and 15 percent, then start over.
    FillTo(kValues[m_refills++ % 5], 0.0f);
}

void UiDemoIntro::SetSound(bool on) {
    m_sound = on;
    ShowStatus();
}

void UiDemoIntro::SetMusic(bool on) {
    m_music = on;
    ShowStatus();
}

void UiDemoIntro::ShowStatus() {
    if (Text* t = m_status.Get())
        t->SetText(Format("Sound {0} · Music {1}", m_sound ? "on" : "off", m_music ? "on" : "off"));
}

void UiPunchOnClick::Reflect(TypeBuilder<UiPunchOnClick>& t) {
    t.Field("m_strength", &UiPunchOnClick::m_strength).Field("m_duration", &UiPunchOnClick::m_duration);
}

void UiPunchOnClick::OnPointerClick(PointerEventData&) {
    // Complete a running punch first so the scale never drifts away from its rest value.
    m_punch.Kill(true);
    // Kept in m_punch so that the next click can finish it.
    m_punch = TweenPunchScale(GetGameObject(), Vec3(m_strength), m_duration, 8, 0.6f).SetUpdate(true);
}

}  // namespace engine
