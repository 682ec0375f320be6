#pragma once
// The game's only contact with the advertising mediation SDK. It starts the SDK, keeps one AdObject per
// advertisement slot (slot 0 interstitial, slot 1 rewarded), loads them, retries failed loads and displays,
// serialises show requests through one state machine with a timeout, drives the banner, and turns every
// SDK callback into an event on the bus (delivered at once). Callers request a show by slot and listen for
// the slot's events.
//
//   auto& ads = gameManagerObject.AddComponent<kit::AdManager>();
//   ads.m_sdkKey = data.m_adSdkKey;
//   ads.CreateOnStart({data.m_androidAdIdInterstitial, data.m_androidAdIdRV}, {false, true});
//   ...every frame once consent is done: ads.AllowLoadingAds(); ads.ShowBanner(bannerId,
//   BannerAdPosition::Bottom);
//
// Main thread only: the SDK delivers its callbacks there.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/services/AdSdk.h"
#include "kit/events/Events.h"
#include "kit/time/Timer.h"

namespace kit {

enum class AdState : int32_t {
    Uninitialized = 0,
    Initialized = 1,
    AdLoading = 2,
    AdLoaded = 3,
    AdShowPending = 4,
    AdShowing = 5,
};
const char* AdStateName(AdState state);

enum class BannerAdPosition : int32_t { Center = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };

/// Unit identifiers come from hand-edited content: every space, tab and line break is dropped.
std::string RemoveWhiteSpace(std::string_view text);

class AdManager : public engine::Component, private engine::services::AdSdkListener {
  public:
    /// Seconds of focused, unscaled time a requested show may take to start before it is reported failed.
    static constexpr float TIMEOUT_DURATION = 10.0f;
    /// Seconds before a slot whose load failed loads again.
    static constexpr float RETRY_LOAD_TIME = 3.0f;
    /// Seconds before a display that failed is tried again.
    static constexpr float RETRY_SHOW_TIME = 1.0f;

    /// One advertisement slot.
    class AdObject {
      public:
        AdObject(AdManager& owner, int32_t type, std::string unitId, bool isRewarded);

        AdState m_state = AdState::Initialized;
        int32_t Type = 0;
        std::string UnitID;
        bool IsRewarded = false;
        Timer m_retryLoadTimer;
        Timer m_retryShowTimer;

        /// Only with a unit identifier and while Initialized: AdLoading, then the SDK's load.
        void StartLoad();
        /// Not ready: back to Initialized and a new load, false. Otherwise AdShowPending and the SDK's show.
        bool StartShow();
        bool IsReady() const;
        /// The retry timers, on unscaled time.
        void Update();
        /// Logged as "{prefix}AdObject[{slot}]: {state}".
        void SetState(AdState state);

      private:
        engine::services::AdFormat Format() const;
        AdManager* m_owner;  // the manager owns its slots
    };

    AdState m_state = AdState::Uninitialized;
    std::string m_sdkKey;  ///< content; never logged in full
    int32_t m_requestedAdId = -1;
    int32_t m_showingAdId = -1;
    Timer m_timeoutTimer;
    std::vector<AdObject> m_ads;
    std::vector<std::string> m_adUnitIds;
    bool m_bannerActive = false;
    bool m_hasCreatedBanner = false;
    std::string m_bannerAdUnitId;
    BannerAdPosition m_bannerPosition = BannerAdPosition::Bottom;
    bool m_loadingAdsAllowed = false;
    bool IsShowingBanner = false;
    bool m_isAppInFocus = true;

    static void Reflect(engine::TypeBuilder<AdManager>& t) { t.Field("m_sdkKey", &AdManager::m_sdkKey); }

    /// The SDK to use instead of the installed local network; before CreateOnStart (tests).
    void UseSdk(engine::services::AdSdk* sdk) { m_sdk = sdk; }

    /// Once, from the game manager's first frame: slot i gets adUnitIds[i] and adIsRewarded[i]. With no
    /// SDK key (or no SDK at all) it logs the error and still sends AdSdkInitEvent with a default
    /// configuration, so the game starts without advertisements instead of waiting for them. An SDK that
    /// was initialised before (started at launch) sends AdSdkInitEvent at once.
    void CreateOnStart(const std::vector<std::string>& adUnitIds, const std::vector<bool>& adIsRewarded);
    /// Consent is settled: loading and showing may begin.
    void AllowLoadingAds() { m_loadingAdsAllowed = true; }
    /// Requests a show of slot `adId`; it starts in the per-frame step once the slot is loaded. False only
    /// for a slot that does not exist.
    bool ShowAd(int32_t adId);
    bool IsAdReady(int32_t adId) const;
    /// The slot's state; Uninitialized while the manager is, or for a slot that does not exist.
    AdState GetStateForAd(int32_t adId) const;
    AdState State() const { return m_state; }
    void ShowBanner(const std::string& adUnitId, BannerAdPosition position);
    /// The identifier is ignored: there is one banner.
    void HideBanner(const std::string& adUnitId) { IsShowingBanner = false; }

    /// True when the SDK's configuration says that the consent dialog applies to this user.
    static bool ShouldShowPrivacyPolicy();
    /// Passes the player's advertising consent to the SDK.
    static void SetHasUserConsent(bool consent);
    static void ShowDebugger();
    /// The live manager (the last created), or null.
    static AdManager* Instance();

  protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnApplicationFocus(bool focused) override { m_isAppInFocus = focused; }
    void OnDestroy() override;

  private:
    void OnSdkInitialized(const engine::services::AdSdkConfiguration& configuration) override;
    void OnAdLoaded(engine::services::AdFormat format, const std::string& unitId) override;
    void OnAdLoadFailed(engine::services::AdFormat format, const std::string& unitId, int errorCode) override;
    void OnAdDisplayed(engine::services::AdFormat format, const std::string& unitId) override;
    void OnAdDisplayFailed(engine::services::AdFormat format, const std::string& unitId,
                           int errorCode) override;
    void OnAdHidden(engine::services::AdFormat format, const std::string& unitId) override;
    void OnAdReceivedReward(const std::string& unitId, const std::string& label, int amount) override;
    void OnBannerLoaded(const std::string& unitId) override;
    void OnBannerLoadFailed(const std::string& unitId, int errorCode) override;
    void OnBannerClicked(const std::string& unitId) override;

    void SetState(AdState state);
    void StartLoadAds();
    void StepTimeout();
    void StepBanner();
    void StepStateMachine();
    AdObject* FindAd(const std::string& unitId);
    AdObject* Slot(int32_t adId);
    const AdObject* Slot(int32_t adId) const;
    static engine::services::AdSdk* SdkForStatics();
    static void SendInitEvent(const AdSdkConfiguration& configuration);

    engine::services::AdSdk* m_sdk = nullptr;  // owned by the services module, which outlives scenes
    bool m_listening = false;
    bool m_created = false;
};

}  // namespace kit
