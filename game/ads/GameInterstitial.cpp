/*
 * Keeps one process-wide watcher together with the placement it last started a show for.
 * ShowNowOrNever asks the pacing first, then needs a watcher, a loaded ad and no ad still pending
 * before it starts the show. The watcher's callbacks later report shown, closed or failed under
 * the stored placement.
 */
#include "game/ads/GameInterstitial.h"

#include <memory>

#include "engine/core/Log.h"
#include "game/analytics/TrackingManager.h"
#include "kit/ads/AdTimeManager.h"

namespace game {

namespace {
struct State {
    std::unique_ptr<kit::UnrewardedAdWatcher> m_adWatcher;
    std::string m_placementName;
};
State& S() {
    // Touch the bus first: it is then built before this state and still there when the state goes.
    static const size_t s_busFirst [[maybe_unused]] = kit::EventManager::QueuedCount();
    static State s;
    return s;
}

void Report(AdEventAction action, const std::string& placement, std::optional<bool> ready = std::nullopt) {
    if (TrackingManager* t = TrackingManager::Instance())
        t->SendAdEvent(AdEventType::Interstitial, action, placement, ready);
}
}  // namespace

void GameInterstitial::Create() {
    State& s = S();
    // A live watcher is kept with its hooks; one that exists but is not in the created state is
    // replaced.
    if (s.m_adWatcher && s.m_adWatcher->IsCreated()) return;
    s.m_adWatcher = std::make_unique<kit::UnrewardedAdWatcher>();
    s.m_adWatcher->Create(
        kit::AdManager::Instance(), kInterstitialSlot,
        [](const kit::UnrewardedAdShownEvent&) { Report(AdEventAction::Shown, S().m_placementName); },
        [](const kit::AdClosedEvent&) { Report(AdEventAction::Closed, S().m_placementName); });
    s.m_adWatcher->OnFailedToShow.push_back([] { Report(AdEventAction::FailedToShow, S().m_placementName); });
}

void GameInterstitial::Destroy() {
    S().m_adWatcher.reset();
    S().m_placementName.clear();
}

bool GameInterstitial::IsCreated() {
    return S().m_adWatcher && S().m_adWatcher->IsCreated();
}

const std::string& GameInterstitial::PlacementName() {
    return S().m_placementName;
}

void GameInterstitial::ShowNowOrNever(const std::string& placementName) {
    kit::AdTimeManager* pacing = kit::AdTimeManager::Instance();
    // A refusal by the pacing ends here without any analytics event, unlike an ad that is not
    // ready.
    if (!pacing || !pacing->IsAllowedToShowInterstitialAd()) return;
    State& s = S();
    if (!s.m_adWatcher) {
        engine::LogWarning("GameInterstitial: ShowNowOrNever(\"{0}\") before Create; nothing shown",
                           placementName);
        return;
    }
    kit::AdManager* ads = kit::AdManager::Instance();
    if (ads && ads->State() == kit::AdState::AdLoaded && !s.m_adWatcher->WaitingOnAd) {
        // Stored before StartShowAd because the callbacks read the placement from the shared
        // state, not from a captured copy.
        s.m_placementName = placementName;
        Report(AdEventAction::Clicked, placementName);
        s.m_adWatcher->StartShowAd();
        return;
    }
    // The false override matters when an ad is loaded but an earlier one is still pending: the
    // click is then reported as "not_available" whatever the slot says.
    Report(AdEventAction::Clicked, placementName, false);
}

}  // namespace game
