#pragma once
// Follows one advertisement slot for exactly the show request its owner made, and turns the wrapper's
// slot events into the owner's callbacks. Idle until StartShowAd; waiting until the slot closes or the
// wrapper times the request out. A failed display keeps it waiting (the wrapper retries). Events of
// other slots, and every event while idle, are ignored, so two watchers of one slot never see each
// other's advertisement.
//
//   RewardedAdWatcher w;
//   w.Create(AdManager::Instance(), 1, [&](const AdUserEarnedRewardEvent&) { Grant(); }, {}, {});
//   w.StartShowAd();
//
// Callbacks are copied before they run, and the watcher touches nothing of its own after a callback, so
// an owner may destroy the watcher from inside one. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "kit/ads/AdManager.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace kit {

class AdWatcherBase : public IEventListener {
  public:
    AdWatcherBase() = default;
    AdWatcherBase(const AdWatcherBase&) = delete;
    AdWatcherBase& operator=(const AdWatcherBase&) = delete;
    ~AdWatcherBase() override { Destroy(); }

    bool WaitingOnAd = false;
    int32_t AdId = 0;
    std::vector<std::function<void()>> OnFailedToShow;

    /// Stops listening; a waiting request is forgotten.
    void Destroy();
    /// Nothing while waiting; otherwise waits and asks the wrapper to show the slot. A wrapper that is
    /// gone or refuses the slot ends the wait at once (logged), so nothing waits for ever.
    void StartShowAd();
    /// The slot's advertisement is loaded.
    bool IsAdLoaded() const;
    bool IsCreated() const { return m_isCreated; }

  protected:
    void Subscribe(AdManager* adManager, int32_t adId, std::vector<uint32_t> ids);
    /// The event, already checked to be of this slot while waiting.
    virtual void OnSlotEvent(const BaseEvent& event) = 0;
    void OnEvent(const BaseEvent& event) override;

    bool m_isCreated = false;
    engine::Ref<AdManager> m_adManager;
    /// Counts show requests; a reward is paid once per request.
    uint64_t m_request = 0;

  private:
    std::vector<uint32_t> m_ids;
};

class RewardedAdWatcher final : public AdWatcherBase {
  public:
    using RewardCallback = std::function<void(const AdUserEarnedRewardEvent&)>;
    using ShownCallback = std::function<void(const RewardedAdShownEvent&)>;
    using ClosedCallback = std::function<void(const AdClosedEvent&)>;

    /// `reward` is required; `shown` and `closed` may be empty.
    void Create(AdManager* adManager, int32_t adId, RewardCallback reward, ShownCallback shown,
                ClosedCallback closed);

  private:
    void OnSlotEvent(const BaseEvent& event) override;
    uint64_t m_paidRequest = 0;
    RewardCallback m_rewardCallback;
    ShownCallback m_adShownCallback;
    ClosedCallback m_adClosedCallback;
};

class UnrewardedAdWatcher final : public AdWatcherBase {
  public:
    using ShownCallback = std::function<void(const UnrewardedAdShownEvent&)>;
    using ClosedCallback = std::function<void(const AdClosedEvent&)>;

    void Create(AdManager* adManager, int32_t adId, ShownCallback shown, ClosedCallback closed);

  private:
    void OnSlotEvent(const BaseEvent& event) override;
    ShownCallback m_adShownCallback;
    ClosedCallback m_adClosedCallback;
};

}  // namespace kit
