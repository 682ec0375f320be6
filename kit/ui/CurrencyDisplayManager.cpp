/*
 * Turns currency events into a delayed flyer burst and a counted number with ticks.
 * OnCurrencyAdded stores the event and starts the timers; OnUpdate steps them and, as each runs
 * out, spawns the flyers or hands the new amount to the text animator. A third timer spaces the
 * ticks while the number rises. Create sets the starting number and drops whatever was still
 * waiting.
 */
#include "kit/ui/CurrencyDisplayManager.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/audio/BaseAudioManager2D.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::CurrencyDisplayManager);

void CurrencyDisplayManager::Reflect(engine::TypeBuilder<CurrencyDisplayManager>& t) {
    t.Field("m_textUpdateDelay", &CurrencyDisplayManager::m_textUpdateDelay)
        .Field("m_textUpdateDuration", &CurrencyDisplayManager::m_textUpdateDuration)
        .Field("m_flyerSpawnEnabled", &CurrencyDisplayManager::m_flyerSpawnEnabled)
        .Field("m_flyerSpawner", &CurrencyDisplayManager::m_flyerSpawner)
        .Field("m_flyerSpawnerData", &CurrencyDisplayManager::m_flyerSpawnerData)
        .Field("m_vibrationCurrencyAdded", &CurrencyDisplayManager::m_vibrationCurrencyAdded)
        .Field("m_vibrationWithSoundDeltaTime", &CurrencyDisplayManager::m_vibrationWithSoundDeltaTime)
        .Field("m_vibrationEnabled", &CurrencyDisplayManager::m_vibrationEnabled)
        .Field("m_soundEnabled", &CurrencyDisplayManager::m_soundEnabled);
}

void CurrencyDisplayManager::Create(int64_t initialValue, const ISettings* settings) {
    m_textAnimator.Reset(static_cast<double>(initialValue), true, m_textUpdateDuration, 0.001f);
    m_currentValue = initialValue;
    m_settings = settings;
    m_textUpdateTimer.Stop();
    m_flyerSpawnTimer.Stop();
    m_vibrationTimer.Stop();
}

void CurrencyDisplayManager::SpawnFlyers() {
    // Without a spawner only the flyers are lost: the text has its own timer, so the number still
    // changes.
    if (UIFlyerSpawner* spawner = m_flyerSpawner.Get())
        spawner->Spawn(m_flyerSpawnerData);
    else
        engine::LogWarning("currency flyers not shown: no flyer spawner on \"{0}\"", GetGameObject().Name());
}

void CurrencyDisplayManager::OnCurrencyAdded(const CurrencyDisplayEventData& evt) {
    if (m_flyerSpawnTimer.State() != TimerState::Disabled) {
        m_flyerSpawnTimer.Stop();
        SpawnFlyers();
    }
    // The older change is flushed before m_pendingEvent is overwritten, because its amount is read
    // from there: with 150 waiting and 170 arriving, the animator heads for 150 now and for 170
    // after the new delay.
    if (m_textUpdateTimer.State() != TimerState::Disabled) {
        m_textUpdateTimer.Stop();
        m_textAnimator.SetTargetValue(static_cast<double>(m_pendingEvent.newAmount));
    }
    m_pendingEvent = evt;
    if (m_flyerSpawnEnabled && evt.amountAdded > 0) m_flyerSpawnTimer.Start(evt.delay);
    // With a text delay of 1 and an event delay of 0.5, a gain sends flyers after 0.5 s and starts
    // counting after 1.5 s; spending waits 0.5 s.
    m_textUpdateTimer.Start(evt.amountAdded > 0 ? m_textUpdateDelay + evt.delay : evt.delay);
}

void CurrencyDisplayManager::OnUpdate() {
    m_textUpdateTimer.UpdateUnscaled();
    m_flyerSpawnTimer.UpdateUnscaled();
    m_textAnimator.Step();
    m_currentValue = static_cast<int64_t>(std::trunc(m_textAnimator.CurrentValue()));
    if (m_textUpdateTimer.Elapsed()) {
        m_textUpdateTimer.Stop();
        m_textAnimator.SetTargetValue(static_cast<double>(m_pendingEvent.newAmount));
    }
    if (m_flyerSpawnTimer.Elapsed()) {
        m_flyerSpawnTimer.Stop();
        SpawnFlyers();
    }
    bool countingUp =
        !m_textAnimator.IsDone() && m_textAnimator.TargetValue() >= m_textAnimator.CurrentValue();
    // Frames of 0.02 s reach 0.06 on the third, past an interval of 0.05, so a tick falls on every
    // third frame. A tick begun before the count ends still plays.
    if (countingUp && m_vibrationTimer.State() == TimerState::Disabled)
        m_vibrationTimer.Start(m_vibrationWithSoundDeltaTime);
    m_vibrationTimer.UpdateUnscaled();
    if (m_vibrationTimer.Elapsed()) {
        m_vibrationTimer.Stop();
        ++m_tickCount;
        if (m_soundEnabled)
            if (auto* audio = BaseAudioManager2D::InstanceBase()) audio->PlaySound("currency_added_tick");
        if (m_vibrationEnabled && m_settings && m_settings->IsVibrationOn())
            engine::Haptics::Play(m_vibrationCurrencyAdded);
    }
}

}  // namespace kit
