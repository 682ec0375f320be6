/*
 * Polls the save manager's last result each frame and, at the first failure, spawns a banner that
 * then runs on its own. The notice keeps the once-per-run decision in a static flag; the banner
 * keeps a clock of unscaled seconds. The banner's alpha and removal both follow from m_elapsed and
 * m_closeAt, so a tap only moves m_closeAt earlier and later updates do the fading and the
 * removal.
 */
#include "game/ui/SaveFailureNotice.h"

#include <algorithm>

#include "engine/content/Reflection.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Mask.h"
#include "game/save/SaveDataManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::SaveFailureNotice);
ENGINE_REGISTER_COMPONENT(game::SaveFailureBanner);

bool SaveFailureNotice::s_shownThisRun = false;

void SaveFailureNotice::Reflect(engine::TypeBuilder<SaveFailureNotice>& t) {
    t.Field("m_bannerTemplate", &SaveFailureNotice::m_bannerTemplate);
}

bool SaveFailureNotice::ShouldShow(bool latestSaveFailed) {
    if (!latestSaveFailed || s_shownThisRun) return false;
    s_shownThisRun = true;
    return true;
}

void SaveFailureNotice::OnUpdate() {
    if (!ShouldShow(SaveDataManager::LastSaveFailed())) return;
    engine::LogWarning("Telling the player that progress cannot be saved");
    // Logged by Instantiate when the template is missing; the decision stands, so it is not retried.
    engine::Instantiate(m_bannerTemplate);
}

void SaveFailureBanner::Reflect(engine::TypeBuilder<SaveFailureBanner>& t) {
    t.Field("m_showSeconds", &SaveFailureBanner::m_showSeconds)
        .Field("m_fadeSeconds", &SaveFailureBanner::m_fadeSeconds)
        .Field("m_group", &SaveFailureBanner::m_group);
}

void SaveFailureBanner::OnCreate() {
    m_elapsed = 0;
    // With the defaults the fade-out starts at 6 - 0.25 = 5.75 s and ends at 6 s. A fade longer
    // than the stay gives 0, so the banner begins closing at once.
    m_closeAt = std::max(0.0f, m_showSeconds - m_fadeSeconds);
    // Taps need an event system; a scene that has none yet gets one with the banner.
    if (!engine::EventSystem::Current()) GetGameObject().AddComponent<engine::EventSystem>();
    ApplyAlpha();
}

void SaveFailureBanner::OnUpdate() {
    m_elapsed += engine::Time::UnscaledDeltaTime();
    ApplyAlpha();
    if (m_elapsed >= m_closeAt + m_fadeSeconds) engine::Destroy(GetGameObject());
}

void SaveFailureBanner::Close() {
    // Taking the smaller time keeps a second tap from restarting a fade-out that has already
    // begun.
    m_closeAt = std::min(m_closeAt, m_elapsed);
}

void SaveFailureBanner::OnPointerClick(engine::PointerEventData&) {
    Close();
}

void SaveFailureBanner::ApplyAlpha() {
    engine::CanvasGroup* group = m_group.Get();
    if (!group) return;
    // The floor avoids a division by zero when m_fadeSeconds is 0.
    float fade = std::max(m_fadeSeconds, 1e-3f);
    float in = std::clamp(m_elapsed / fade, 0.0f, 1.0f);
    float out = std::clamp(1.0f - (m_elapsed - m_closeAt) / fade, 0.0f, 1.0f);
    group->SetAlpha(std::min(in, out));
}

}  // namespace game
