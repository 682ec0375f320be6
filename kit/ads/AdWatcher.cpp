/*
 * Ties one show request to the bus events that answer it. StartShowAd raises WaitingOnAd, OnEvent
 * drops what arrives while that flag is down or names another slot, and what remains is either
 * handled there as a failure or passed to the derived class's OnSlotEvent, which runs the stored
 * callbacks. The flag falls on a close, an AdErrorEvent, a refused ShowAd or Destroy. Create has
 * to come before StartShowAd.
 */
#include "kit/ads/AdWatcher.h"

#include "engine/core/Log.h"

namespace kit {

namespace {
template <class E>
int32_t SlotOf(const BaseEvent& e, bool& known) {
    if (auto* x = e.As<E>()) {
        known = true;
        return x->adId;
    }
    return -1;
}

// The `known` flag stops the chain at the first matching type; without it the next failed cast
// would overwrite the slot just found with -1.
int32_t SlotOf(const BaseEvent& e) {
    bool known = false;
    int32_t id = SlotOf<RewardedAdShownEvent>(e, known);
    if (!known) id = SlotOf<UnrewardedAdShownEvent>(e, known);
    if (!known) id = SlotOf<AdUserEarnedRewardEvent>(e, known);
    if (!known) id = SlotOf<AdErrorEvent>(e, known);
    if (!known) id = SlotOf<AdClosedEvent>(e, known);
    if (!known) id = SlotOf<AdInfoEvent>(e, known);
    return known ? id : -1;
}
}  // namespace

void AdWatcherBase::Subscribe(AdManager* adManager, int32_t adId, std::vector<uint32_t> ids) {
    // Listeners are removed by the ids in m_ids, so an earlier subscription has to be undone
    // before that list is replaced.
    Destroy();
    m_adManager.Reset(adManager);
    AdId = adId;
    WaitingOnAd = false;
    m_ids = std::move(ids);
    for (uint32_t id : m_ids) EventManager::AddListener(this, id);
    m_isCreated = true;
}

void AdWatcherBase::Destroy() {
    if (!m_isCreated) return;
    m_isCreated = false;
    WaitingOnAd = false;
    for (uint32_t id : m_ids) EventManager::RemoveListener(this, id);
    m_ids.clear();
}

void AdWatcherBase::StartShowAd() {
    if (WaitingOnAd) return;
    AdManager* ads = m_adManager.Get();
    if (!m_isCreated || !ads) {
        engine::LogWarning("advertisement watcher of slot {0}: no advertising wrapper; nothing is shown",
                           AdId);
        return;
    }
    // Set before ShowAd, so that an event sent from inside that call already counts as an answer
    // to this request.
    WaitingOnAd = true;
    ++m_request;
    if (!ads->ShowAd(AdId)) WaitingOnAd = false;
}

bool AdWatcherBase::IsAdLoaded() const {
    const AdManager* ads = m_adManager.Get();
    return ads && ads->GetStateForAd(AdId) == AdState::AdLoaded;
}

void AdWatcherBase::OnEvent(const BaseEvent& event) {
    if (!WaitingOnAd || SlotOf(event) != AdId) return;
    if (auto* info = event.As<AdInfoEvent>()) {
        // The wrapper retries the display: keep waiting.
        if (info->error != AdError::FailedToShowAd) return;
        auto callbacks = OnFailedToShow;
        for (auto& cb : callbacks)
            if (cb) cb();
        return;
    }
    if (event.As<AdErrorEvent>()) {
        // Ends the wait without running a callback; WaitingOnAd is what tells the owner.
        WaitingOnAd = false;
        return;
    }
    OnSlotEvent(event);
}

void RewardedAdWatcher::Create(AdManager* adManager, int32_t adId, RewardCallback reward, ShownCallback shown,
                               ClosedCallback closed) {
    // An event type has to be both in this list and in SlotOf to reach OnSlotEvent.
    Subscribe(adManager, adId,
              {EventId<RewardedAdShownEvent>(), EventId<AdUserEarnedRewardEvent>(), EventId<AdErrorEvent>(),
               EventId<AdClosedEvent>(), EventId<AdInfoEvent>()});
    if (!reward)
        engine::LogError("rewarded advertisement watcher of slot {0} created without a reward", adId);
    m_rewardCallback = std::move(reward);
    m_adShownCallback = std::move(shown);
    m_adClosedCallback = std::move(closed);
}

void RewardedAdWatcher::OnSlotEvent(const BaseEvent& event) {
    if (auto* shown = event.As<RewardedAdShownEvent>()) {
        if (auto cb = m_adShownCallback) cb(*shown);
    } else if (auto* closed = event.As<AdClosedEvent>()) {
        // Lowered before the callback, which may call StartShowAd again (refused while waiting) or
        // destroy this watcher.
        WaitingOnAd = false;
        if (auto cb = m_adClosedCallback) cb(*closed);
    } else if (auto* reward = event.As<AdUserEarnedRewardEvent>()) {
        // One advertisement pays once, however often the SDK reports its reward.
        if (m_paidRequest == m_request) return;
        // The first StartShowAd makes m_request 1 while m_paidRequest is 0, so the first reward
        // pays and stores 1. A second report finds 1 == 1 and returns; the next request is number
        // 2 and can pay again.
        m_paidRequest = m_request;
        if (auto cb = m_rewardCallback) cb(*reward);
    }
}

void UnrewardedAdWatcher::Create(AdManager* adManager, int32_t adId, ShownCallback shown,
                                 ClosedCallback closed) {
    Subscribe(adManager, adId,
              {EventId<UnrewardedAdShownEvent>(), EventId<AdErrorEvent>(), EventId<AdClosedEvent>(),
               EventId<AdInfoEvent>()});
    m_adShownCallback = std::move(shown);
    m_adClosedCallback = std::move(closed);
}

void UnrewardedAdWatcher::OnSlotEvent(const BaseEvent& event) {
    if (auto* shown = event.As<UnrewardedAdShownEvent>()) {
        if (auto cb = m_adShownCallback) cb(*shown);
    } else if (auto* closed = event.As<AdClosedEvent>()) {
        // Same order as in the rewarded watcher: after the callback this object may be gone.
        WaitingOnAd = false;
        if (auto cb = m_adClosedCallback) cb(*closed);
    }
}

}  // namespace kit
