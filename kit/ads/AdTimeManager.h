#pragma once
// Decides when an advertisement may be offered or shown and when the player may be asked for a review.
// Its switches, minimum levels and intervals are plain ints so that remote variables can overwrite them.
// Advertisement close times are on the real-time clock (seconds since start, unaffected by the time scale)
// and start over each run; the last review request is kept in the preferences on the wall clock, so its
// interval holds across restarts. The game derives from it to read the save data.
//
//   auto& pacing = gameManagerObject.AddComponent<game::GameAdTimeManager>();
//   pacing.Create(1);   // the rewarded slot; every other slot's close counts as an interstitial's
//   if (pacing.IsAllowedToShowInterstitialAd()) ...
#include <cstdint>
#include <string>

#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "kit/events/EventManager.h"

namespace kit {

class AdTimeManager : public engine::Component, public IEventListener {
  public:
    /// What a time-since reads while its time was never stored.
    static constexpr float kNever = 3.4028235e38f;
    static constexpr const char* m_timeLastReviewPromptKey = "time_last_review_prompt";

    engine::AssetRef<engine::Template> m_reviewPromptTemplate;
    int32_t m_reviewPromptUILayer = 10000;
    int32_t ad_inter = 1;
    int32_t ad_reward = 1;
    int32_t ad_banner = 1;  ///< stored only; the banner does not consult it
    int32_t min_level_interstitial = 3;
    int32_t interstitial_timer = 15;  ///< seconds between an interstitial's close and the next
    int32_t ad_reward_frequency = 0;  ///< seconds between a rewarded close and the next offer
    int32_t rv_inter_delay = 0;       ///< seconds after a rewarded close before an interstitial
    int32_t review_prompt_enabled = 1;
    int32_t review_prompt_min_levels_completed = 2;
    int32_t review_prompt_frequency = 180;  ///< wall-clock seconds between two review prompts
    bool m_useCustomReviewPrompt = true;
    float m_timeLastRewardedAdClosed = 0;      ///< real time; 0: never in this run
    float m_timeLastInterstitialAdClosed = 0;  ///< real time; 0: never in this run
    int32_t m_adIdRewarded = 1;

    static void Reflect(engine::TypeBuilder<AdTimeManager>& t);

    /// The pacing manager created last, or null.
    static AdTimeManager* Instance();

    /// Stores the rewarded slot and starts listening for closed advertisements.
    void Create(int32_t adIdRewarded);

    bool IsAllowedToShowInterstitialAd();
    bool IsAllowedToShowRewardedAd();
    bool IsAllowedToShowReviewPrompt();
    /// Opens the review window when allowed, after storing the request time and the seen flag.
    void ShowReviewPromptIfAllowed();

    float TimeSinceLastInterstitialAdClosed() const;
    float TimeSinceLastRewardedAdClosed() const;
    /// Wall-clock seconds since the stored review request; kNever when none (or unreadable) is stored.
    float TimeSinceLastReviewPrompt() const;
    void SetTimeLastInterstitialAdClosedNow();
    void SetTimeLastRewardedAdClosedNow();
    void SetTimeLastReviewPromptNow();

    /// Ticks of 100 ns since 0001-01-01 UTC with bit 62 set (the stored form), and back (false when the
    /// value carries no UTC time).
    static int64_t ToUtcBinary(int64_t unixSeconds);
    static bool FromUtcBinary(int64_t binary, double& unixSeconds);

    void OnEvent(const BaseEvent& event) override;

    virtual int32_t GetLevelsCompletedCount() = 0;
    virtual bool HasSeenReviewPrompt() = 0;
    virtual void SaveHasSeenReviewPrompt() = 0;

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    bool m_listening = false;
};

}  // namespace kit
