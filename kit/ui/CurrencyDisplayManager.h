#pragma once
// Keeps the shown amount of one currency. A gain first sends flyers to the visible counter, then, after a
// delay, counts the number up with a tick sound and a light haptic; spending counts down silently. A
// change that arrives while the previous one still waits flushes it at once, so no step is ever lost.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/platform/Haptics.h"
#include "kit/events/Events.h"
#include "kit/save/ISettings.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIFlyerSpawner.h"
#include "kit/ui/UINumberTextAnimator.h"

namespace kit {

class CurrencyDisplayManager : public engine::Component {
  public:
    float m_textUpdateDelay = 1;
    float m_textUpdateDuration = 1;
    bool m_flyerSpawnEnabled = true;
    engine::Ref<UIFlyerSpawner> m_flyerSpawner;
    /// The flyer setup; the visible counter repoints its endTransform.
    UIFlyerSpawnerData m_flyerSpawnerData;
    int32_t m_vibrationCurrencyAdded = static_cast<int32_t>(engine::HapticKind::MediumImpact);
    float m_vibrationWithSoundDeltaTime = 0.05f;
    bool m_vibrationEnabled = true;
    bool m_soundEnabled = true;

    static void Reflect(engine::TypeBuilder<CurrencyDisplayManager>& t);

    /// Shows `initialValue` at once; `settings` (may be null, must outlive this) is asked before each haptic.
    void Create(int64_t initialValue, const ISettings* settings);
    void OnCurrencyAdded(const CurrencyDisplayEventData& evt);

    int64_t CurrentValue() const { return m_currentValue; }
    int64_t TargetValue() const { return static_cast<int64_t>(m_textAnimator.TargetValue()); }
    const UINumberTextAnimator& TextAnimator() const { return m_textAnimator; }
    /// Ticks played so far (each a sound and, when allowed, a haptic).
    int TickCount() const { return m_tickCount; }

  protected:
    void OnUpdate() override;

  private:
    void SpawnFlyers();

    int64_t m_currentValue = 0;
    UINumberTextAnimator m_textAnimator;
    Timer m_textUpdateTimer, m_flyerSpawnTimer, m_vibrationTimer;
    CurrencyDisplayEventData m_pendingEvent;
    const ISettings* m_settings = nullptr;
    int m_tickCount = 0;
};

}  // namespace kit
