#pragma once
// Floating text (a damage number, "+10") that moves and fades through keyed steps. The text's parent
// rectangle is what moves; each step runs from where the previous one ended to start + its end offset.
// Steps on scaled time after all per-frame updates. A step of 0 s or less ends in the frame it starts.
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Curve.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/pool/ObjectHandle.h"

namespace kit {

struct FadingTextStep {
    float duration = 1.0f;
    /// Offset from the start position, world units (screen pixels on the overlay canvas).
    engine::Vec3 endPosition{0};
    float endAlpha = 1.0f;
    /// Each axis and the alpha follow their curve at t = time / duration (not clamped) instead of a lerp.
    bool useCurves = false;
    engine::Curve m_alphaCurve = engine::Curve::Constant(0, 1, 1);
    engine::Curve interpolationCurveX = engine::Curve::Linear(0, 0, 1, 1);
    engine::Curve interpolationCurveY = engine::Curve::Linear(0, 0, 1, 1);
    engine::Curve interpolationCurveZ = engine::Curve::Linear(0, 0, 1, 1);

    static void Reflect(engine::TypeBuilder<FadingTextStep>& t);
};

class UIFadingText : public engine::Component {
  public:
    std::vector<FadingTextStep> m_steps;
    bool m_fadeChildImages = false;
    /// The text; the one on this object when empty.
    engine::Ref<engine::Text> m_text;

    static void Reflect(engine::TypeBuilder<UIFadingText>& t);

    /// Starts the steps at `worldPosition`: sets the text, places the parent rectangle there and shows the
    /// text after `delay` scaled seconds. When done, `autoDestroy` frees `objectHandle` (a pooled copy) or,
    /// without one, destroys the moved parent (the text's own root), never the canvas it stands under.
    void Create(const std::string& text, engine::Vec3 worldPosition, float delay, bool autoDestroy,
                const ObjectHandle* objectHandle = nullptr);
    /// After the last step.
    bool Done() const { return m_stepIndex >= static_cast<int>(m_steps.size()); }
    int StepIndex() const { return m_stepIndex; }

  protected:
    void OnCreate() override;
    void OnLateUpdate() override;

  private:
    void SetAlpha(float alpha);
    void Finish();
    engine::Transform* Mover() const;

    engine::Vec3 m_startPosition{0};
    std::string m_textString;
    float m_timer = 0;
    int m_stepIndex = 0;
    engine::Vec3 m_currentStartPosition{0};
    float m_currentStartAlpha = 1;
    float m_delay = 0;
    bool m_started = false;
    engine::Ref<engine::GameObject> m_rectTransform;  // the parent, which moves
    std::vector<engine::Ref<engine::UiImage>> m_childImages;
    bool m_autoDestroy = false;
    ObjectHandle m_objectHandle;
};

}  // namespace kit
