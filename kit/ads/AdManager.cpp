/*
 * Turns show requests into calls on the advertising SDK and turns the SDK's callbacks into events.
 * Two levels of state work together: each slot has its own state, changed by callbacks and retry
 * timers, and the manager has one state that the per-frame step advances by looking at the slots.
 * ShowAd only records the wanted slot and starts a timeout; the step starts the display once the
 * slots are loaded. CreateOnStart has to run before anything can load, and loading and the banner
 * also wait for AllowLoadingAds. Callbacks find their slot by unit identifier and update it before
 * sending the event, so handlers see the new state.
 */
#include "kit/ads/AdManager.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/LocalAdNetwork.h"
#include "kit/events/EventManager.h"

ENGINE_REGISTER_COMPONENT(kit::AdManager);
ENGINE_REGISTER_ENUM(kit::BannerAdPosition,
                     {{"Center", 0}, {"Left", 1}, {"Right", 2}, {"Top", 3}, {"Bottom", 4}});

namespace kit {

using engine::services::AdFormat;

namespace {

// The last manager created wins. OnDestroy clears the pointer only if it still names the dying
// manager, so destroying an older one leaves the newer one in place.
AdManager* s_instance = nullptr;
// What the SDK said at initialisation; read by the consent flow through ShouldShowPrivacyPolicy.
std::optional<AdSdkConfiguration> s_configuration;

double Now() {
    return engine::Time::RealtimeSinceStartup();
}

// Bottom is the only position mapped to the bottom edge; the other four, Center, Left and Right
// included, go to the top centre.
engine::services::BannerPosition MapPosition(BannerAdPosition p) {
    return p == BannerAdPosition::Bottom ? engine::services::BannerPosition::BottomCenter
                                         : engine::services::BannerPosition::TopCenter;
}

// Handlers run inside this call, before the sender's next line. Senders therefore finish their own
// state changes first, because a handler may call straight back into the manager, for example to
// request another show.
template <class E>
void SendNow(E& event) {
    EventManager::ProcessEventNow(event);
}

}  // namespace

const char* AdStateName(AdState state) {
    switch (state) {
        case AdState::Uninitialized:
            return "Uninitialized";
        case AdState::Initialized:
            return "Initialized";
        case AdState::AdLoading:
            return "AdLoading";
        case AdState::AdLoaded:
            return "AdLoaded";
        case AdState::AdShowPending:
            return "AdShowPending";
        case AdState::AdShowing:
            return "AdShowing";
    }
    return "Unknown";
}

// The cast to unsigned char is required: std::isspace is undefined for negative values, which a
// plain char holds for bytes above 127 where char is signed. For example, " ab 12" followed by a
// line break becomes "ab12".
std::string RemoveWhiteSpace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// AdObject

AdManager::AdObject::AdObject(AdManager& owner, int32_t type, std::string unitId, bool isRewarded)
    : Type(type), UnitID(std::move(unitId)), IsRewarded(isRewarded), m_owner(&owner) {}

AdFormat AdManager::AdObject::Format() const {
    return IsRewarded ? AdFormat::Rewarded : AdFormat::Interstitial;
}

void AdManager::AdObject::SetState(AdState state) {
    m_state = state;
    engine::LogInfo("{2}AdObject[{0}]: {1}", Type, AdStateName(state),
                    IsRewarded ? "Rewarded_" : "Unrewarded_");
}

// The guard makes repeated calls harmless: a slot that is loading, loaded or on display is left
// alone, so a late retry or a general reload cannot disturb it. The state changes before the SDK
// call, so that a callback arriving inside LoadAd is not overwritten afterwards.
void AdManager::AdObject::StartLoad() {
    if (UnitID.empty() || m_state != AdState::Initialized) return;
    SetState(AdState::AdLoading);
    m_owner->m_sdk->LoadAd(Format(), UnitID);
}

// Asks the SDK for readiness instead of relying on the slot's own state, since a slot marked
// AdLoaded may no longer be ready. Both the state machine and the display retry timer come through
// here.
bool AdManager::AdObject::StartShow() {
    if (!IsReady()) {
        // StartLoad accepts only an Initialized slot, so this reset has to come first or the
        // reload would be skipped.
        SetState(AdState::Initialized);
        StartLoad();
        return false;
    }
    SetState(AdState::AdShowPending);
    m_owner->m_sdk->ShowAd(Format(), UnitID);
    return true;
}

bool AdManager::AdObject::IsReady() const {
    return m_owner->m_sdk->IsAdReady(Format(), UnitID);
}

// Each timer is stopped before its action runs, so it fires once. The order also matters if the
// SDK reports a failure during the call: the callback starts the timer again, and a later Stop
// would cancel that new retry.
void AdManager::AdObject::Update() {
    m_retryLoadTimer.UpdateUnscaled();
    m_retryShowTimer.UpdateUnscaled();
    if (m_retryLoadTimer.Elapsed()) {
        m_retryLoadTimer.Stop();
        StartLoad();
    }
    if (m_retryShowTimer.Elapsed()) {
        m_retryShowTimer.Stop();
        StartShow();
    }
}

// ---------------------------------------------------------------------------------------------------------
// AdManager

AdManager* AdManager::Instance() {
    return s_instance;
}

void AdManager::OnCreate() {
    s_instance = this;
}

// The SDK outlives this component, so the listener must be removed here or later callbacks would
// reach a destroyed object.
void AdManager::OnDestroy() {
    if (m_listening && m_sdk) m_sdk->RemoveListener(this);
    m_listening = false;
    if (s_instance == this) s_instance = nullptr;
}

void AdManager::SetState(AdState state) {
    m_state = state;
    engine::LogInfo("[{0}] AdState: {1}", Now(), AdStateName(state));
}

// The configuration is stored before the event goes out, so a handler that asks
// ShouldShowPrivacyPolicy already gets the new answer. It is kept in a file-level variable and
// stays available after the manager is destroyed.
void AdManager::SendInitEvent(const AdSdkConfiguration& configuration) {
    s_configuration = configuration;
    AdSdkInitEvent e;
    e.config = configuration;
    SendNow(e);
}

void AdManager::CreateOnStart(const std::vector<std::string>& adUnitIds,
                              const std::vector<bool>& adIsRewarded) {
    if (m_created) {
        engine::LogWarning("AdManager: CreateOnStart called twice; ignored");
        return;
    }
    // Set before the early returns below, so a start without a key or an SDK also counts as the
    // one permitted call.
    m_created = true;
    m_adUnitIds.clear();
    // The cleaned form goes both to the SDK and into the slot, because FindAd matches callbacks by
    // exact comparison.
    for (auto& id : adUnitIds) m_adUnitIds.push_back(RemoveWhiteSpace(id));

    if (m_sdkKey.empty()) {
        // Without a key the SDK never initialises; the first level waits for this event, so send it anyway.
        engine::LogError("AdManager: the advertising SDK key is not set; running without advertisements");
        SendInitEvent(AdSdkConfiguration{});
        return;
    }
    if (!m_sdk) m_sdk = engine::services::LocalAdNetwork::Current();
    if (!m_sdk) {
        engine::LogError("AdManager: no advertising SDK is installed; running without advertisements");
        SendInitEvent(AdSdkConfiguration{});
        return;
    }

    // An SDK started at launch may be ready already; its initialised callback has gone by then.
    bool initializedBefore = m_sdk->IsInitialized();
    // Initialised callback and slot callbacks arrive through the one listener.
    m_sdk->AddListener(this);
    m_listening = true;
    m_sdk->SetSdkKey(m_sdkKey);
    m_sdk->Initialize();
    // Initialized means only that the start-up calls were made, not that the SDK has reported
    // back. It also guarantees that m_sdk is set, which StepBanner and the slots rely on without
    // checking.
    SetState(AdState::Initialized);

    if (adIsRewarded.size() != m_adUnitIds.size())
        engine::LogError(
            "AdManager: {0} unit identifier(s) but {1} rewarded flag(s); extra entries are ignored",
            m_adUnitIds.size(), adIsRewarded.size());
    // Only complete pairs become slots: with 2 identifiers and 3 flags, count is 2 and the last
    // flag is unused.
    size_t count = std::min(m_adUnitIds.size(), adIsRewarded.size());
    m_ads.clear();
    // Slot and FindAd hand out pointers into this vector, so it must not be resized while one of
    // them is in use.
    m_ads.reserve(count);
    for (size_t i = 0; i < count; ++i)
        m_ads.emplace_back(*this, static_cast<int32_t>(i), m_adUnitIds[i], adIsRewarded[i]);
    // Runs last on this path, so handlers of the event find the slots already built.
    if (initializedBefore) OnSdkInitialized(m_sdk->Configuration());
}

// Returns null for an index outside the slots, including the -1 that stands for no request or
// nothing showing. The state machine relies on this instead of testing for -1 itself.
AdManager::AdObject* AdManager::Slot(int32_t adId) {
    return adId >= 0 && adId < static_cast<int32_t>(m_ads.size()) ? &m_ads[static_cast<size_t>(adId)]
                                                                  : nullptr;
}
const AdManager::AdObject* AdManager::Slot(int32_t adId) const {
    return adId >= 0 && adId < static_cast<int32_t>(m_ads.size()) ? &m_ads[static_cast<size_t>(adId)]
                                                                  : nullptr;
}

bool AdManager::ShowAd(int32_t adId) {
    // Before CreateOnStart, or without advertisements, there are no slots: the request then times out
    // like any other that is never served.
    if (adId < 0 || (!m_ads.empty() && !Slot(adId)) || (m_ads.empty() && m_state != AdState::Uninitialized)) {
        engine::LogError("AdManager: ShowAd for unknown slot {0}", adId);
        return false;
    }
    // There is one pending request: a second call before the display starts replaces the first and
    // restarts the full timeout. Returning true means only that the request was recorded; failure
    // to start is reported later by an event.
    m_requestedAdId = adId;
    m_timeoutTimer.Start(TIMEOUT_DURATION);
    engine::LogInfo("[{0}] START ShowAd TIMER. {1} , {2}", Now(), static_cast<int>(m_timeoutTimer.State()),
                    m_timeoutTimer.TimeSpent());
    return true;
}

bool AdManager::IsAdReady(int32_t adId) const {
    const AdObject* ad = Slot(adId);
    return ad && m_sdk && ad->IsReady();
}

AdState AdManager::GetStateForAd(int32_t adId) const {
    if (m_state == AdState::Uninitialized) return AdState::Uninitialized;
    const AdObject* ad = Slot(adId);
    return ad ? ad->m_state : AdState::Uninitialized;
}

// Only records what is wanted; StepBanner makes the SDK calls. It can be called every frame, since
// calls made while the banner is already wanted return at once, which also means that a different
// identifier or position is ignored until HideBanner.
void AdManager::ShowBanner(const std::string& adUnitId, BannerAdPosition position) {
    if (IsShowingBanner || adUnitId.empty()) return;
    IsShowingBanner = true;
    m_bannerAdUnitId = RemoveWhiteSpace(adUnitId);
    m_bannerPosition = position;
}

// Moves the manager back to AdLoading but reloads only the slots that are Initialized. After slot
// 1 closes, for example, slot 0 keeps the advertisement it has already loaded.
void AdManager::StartLoadAds() {
    SetState(AdState::AdLoading);
    for (auto& ad : m_ads) ad.StartLoad();
}

// Time without application focus is not counted, so a request does not expire while the player is
// in another application.
void AdManager::StepTimeout() {
    if (m_isAppInFocus) m_timeoutTimer.UpdateUnscaled();
    if (!m_timeoutTimer.Elapsed()) return;
    m_timeoutTimer.Stop();
    engine::LogInfo("[{0}] TIMEOUT. m_requestedAdId: {1} , timespent: {2}", Now(), m_requestedAdId,
                    m_timeoutTimer.TimeSpent());
    if (m_requestedAdId < 0) return;
    // The request is dropped with its failure: an advertisement that becomes ready later must not pop up
    // in the middle of play, nor pay a reward nobody is waiting for.
    int32_t adId = m_requestedAdId;
    // Cleared before the event is sent, so that a handler may call ShowAd again without its new
    // request being wiped on return.
    m_requestedAdId = -1;
    AdErrorEvent e;
    e.adId = adId;
    e.error = AdError::Timeout;
    SendNow(e);
}

// Compares the wanted state, IsShowingBanner, with the applied one, m_bannerActive, and calls the
// SDK only when they differ. The banner is created on its first show and afterwards only hidden
// and shown.
void AdManager::StepBanner() {
    if (!m_loadingAdsAllowed) return;
    if (!IsShowingBanner && m_bannerActive) {
        m_sdk->HideBanner(m_bannerAdUnitId);
        m_bannerActive = false;
    } else if (IsShowingBanner && !m_bannerActive) {
        if (!m_hasCreatedBanner) {
            m_sdk->CreateBanner(m_bannerAdUnitId, MapPosition(m_bannerPosition));
            m_sdk->SetBannerBackgroundColor(m_bannerAdUnitId, engine::Color::Black());
            m_hasCreatedBanner = true;
        }
        m_sdk->ShowBanner(m_bannerAdUnitId);
        m_bannerActive = true;
    }
}

// Takes at most one transition per frame. The normal cycle is Initialized, AdLoading, AdLoaded,
// AdShowPending, AdShowing and back to AdLoading when the advertisement closes.
void AdManager::StepStateMachine() {
    switch (m_state) {
        case AdState::Uninitialized:
            break;
        case AdState::Initialized:
            if (m_loadingAdsAllowed) StartLoadAds();
            break;
        case AdState::AdLoading: {
            // The manager waits for every slot, so a request for one slot is not served while
            // another is still loading or waiting to retry.
            bool all = std::all_of(m_ads.begin(), m_ads.end(), [](const AdObject& a) {
                return a.m_state == AdState::AdLoaded || a.m_state == AdState::AdShowPending ||
                       a.m_state == AdState::AdShowing;
            });
            if (all) SetState(AdState::AdLoaded);
            break;
        }
        case AdState::AdLoaded: {
            AdObject* ad = Slot(m_requestedAdId);
            if (!ad) break;
            if (ad->StartShow()) {
                engine::LogInfo("AdManager: StartShow: requestedAdId: {0} SUCCESS", m_requestedAdId);
                m_showingAdId = m_requestedAdId;
                SetState(AdState::AdShowPending);
                // The timeout covers only the wait for a display to start; retries of a failed
                // display are not bound by it.
                m_timeoutTimer.Stop();
            } else {
                engine::LogInfo(
                    "AdManager: StartShow: requestedAdId: {0} NOT READY YET, RETRYING TO LOAD ...",
                    m_requestedAdId);
                // The request and its timer are kept, so the show is tried again once loading
                // finishes, unless the timeout comes first.
                SetState(AdState::AdLoading);
            }
            break;
        }
        case AdState::AdShowPending: {
            AdObject* ad = Slot(m_showingAdId);
            AdState slot = ad ? ad->m_state : AdState::Uninitialized;
            if (slot == AdState::AdLoaded || slot == AdState::AdShowPending)
                break;  // a failed display retries
            if (slot == AdState::AdShowing) {
                SetState(AdState::AdShowing);
                m_requestedAdId = -1;
            } else {
                // The slot has left the show path, for instance because a display retry found it
                // not ready or because it closed before this step saw it showing. The request is
                // dropped and loading starts over.
                m_requestedAdId = -1;
                m_showingAdId = -1;
                StartLoadAds();
            }
            break;
        }
        case AdState::AdShowing: {
            AdObject* ad = Slot(m_showingAdId);
            if (!ad || ad->m_state != AdState::AdShowing) {
                m_showingAdId = -1;
                StartLoadAds();
            }
            break;
        }
    }
}

// The timeout runs even while Uninitialized, so a request made without any advertisements still
// ends in a failure event. It also runs before the state machine, so a request that expires in
// this frame is not started in it.
void AdManager::OnUpdate() {
    StepTimeout();
    if (m_state == AdState::Uninitialized) return;
    for (auto& ad : m_ads) ad.Update();
    StepBanner();
    StepStateMachine();
}

// The first slot with a matching identifier is returned, so identifiers should be unique among the
// slots. A miss logs the known identifiers and gives null, on which the callbacks do nothing.
AdManager::AdObject* AdManager::FindAd(const std::string& unitId) {
    for (auto& ad : m_ads) {
        if (ad.UnitID == unitId) {
            engine::LogInfo("Found ad type: {0} by adUnitID: '{1}'", ad.Type, unitId);
            return &ad;
        }
    }
    std::string message = engine::Format("AdObject not found for adUnitId: '{0}' | m_ads = [", unitId);
    for (auto& ad : m_ads) message += engine::Format(" '{0}', ", ad.UnitID);
    message += "]";
    engine::LogError("{0}", message);
    return nullptr;
}

void AdManager::OnSdkInitialized(const engine::services::AdSdkConfiguration& configuration) {
    AdSdkConfiguration config;
    config.consentApplies = configuration.consentDialogState == engine::services::ConsentDialogState::Applies;
    config.countryCode = configuration.countryCode;
    config.isTestMode = configuration.isTestMode;
    SendInitEvent(config);
}

void AdManager::OnAdLoaded(AdFormat, const std::string& unitId) {
    if (AdObject* ad = FindAd(unitId)) ad->SetState(AdState::AdLoaded);
}

// Back to Initialized so that StartLoad accepts the slot when the timer fires after
// RETRY_LOAD_TIME. Until a load succeeds, the manager remains in AdLoading.
void AdManager::OnAdLoadFailed(AdFormat format, const std::string& unitId, int errorCode) {
    AdObject* ad = FindAd(unitId);
    if (!ad) return;
    ad->SetState(AdState::Initialized);
    ad->m_retryLoadTimer.Start(RETRY_LOAD_TIME);
    if (format == AdFormat::Rewarded)
        engine::LogWarning("Failed to load rewarded ad. adUnitId: {0}, errorCode: {1}", unitId, errorCode);
    else
        engine::LogWarning("Failed to load interstitial ad. adUnitId: {0}, errorCode: {1}", unitId,
                           errorCode);
    AdInfoEvent e;
    e.adId = ad->Type;
    e.error = AdError::FailedToLoadAd;
    SendNow(e);
}

void AdManager::OnAdDisplayed(AdFormat format, const std::string& unitId) {
    AdObject* ad = FindAd(unitId);
    if (!ad) return;
    ad->SetState(AdState::AdShowing);
    if (ad->IsRewarded) {
        RewardedAdShownEvent e;
        e.adId = ad->Type;
        SendNow(e);
    } else {
        UnrewardedAdShownEvent e;
        e.adId = ad->Type;
        SendNow(e);
    }
}

// AdLoaded keeps the manager waiting in AdShowPending, while the slot's own timer calls StartShow
// again after RETRY_SHOW_TIME.
void AdManager::OnAdDisplayFailed(AdFormat format, const std::string& unitId, int errorCode) {
    AdObject* ad = FindAd(unitId);
    if (!ad) return;
    ad->SetState(AdState::AdLoaded);
    ad->m_retryShowTimer.Start(RETRY_SHOW_TIME);
    if (format == AdFormat::Rewarded)
        engine::LogWarning("Failed to display rewarded ad. adUnitId: {0}, errorCode: {1}", unitId, errorCode);
    else
        engine::LogWarning("Failed to display interstitial ad. adUnitId: {0}, errorCode: {1}", unitId,
                           errorCode);
    AdInfoEvent e;
    e.adId = ad->Type;
    e.error = AdError::FailedToShowAd;
    SendNow(e);
}

// Only the slot changes here; the manager notices on its next step and starts the reload.
void AdManager::OnAdHidden(AdFormat, const std::string& unitId) {
    AdObject* ad = FindAd(unitId);
    if (!ad) return;
    ad->SetState(AdState::Initialized);
    AdClosedEvent e;
    e.adId = ad->Type;
    SendNow(e);
}

// Leaves the slot's state alone, since the advertisement may still be on screen; closing is
// reported separately by OnAdHidden.
void AdManager::OnAdReceivedReward(const std::string& unitId, const std::string& label, int amount) {
    AdObject* ad = FindAd(unitId);
    if (!ad) return;
    AdUserEarnedRewardEvent e;
    e.adId = ad->Type;
    e.amount = static_cast<int32_t>(amount);
    SendNow(e);
}

void AdManager::OnBannerLoaded(const std::string&) {
    BannerAdEvent e;
    e.type = BannerAdEventType::Loaded;
    SendNow(e);
}

void AdManager::OnBannerLoadFailed(const std::string&, int) {
    BannerAdEvent e;
    e.type = BannerAdEventType::FailedToLoad;
    SendNow(e);
}

void AdManager::OnBannerClicked(const std::string&) {
    BannerAdEvent e;
    e.type = BannerAdEventType::Clicked;
    SendNow(e);
}

// Lets the consent calls work before a manager exists or has chosen its SDK. An SDK set through
// UseSdk takes precedence; the result may be null, so callers check it.
engine::services::AdSdk* AdManager::SdkForStatics() {
    if (s_instance && s_instance->m_sdk) return s_instance->m_sdk;
    return engine::services::LocalAdNetwork::Current();
}

bool AdManager::ShouldShowPrivacyPolicy() {
    return s_configuration && s_configuration->consentApplies;
}

void AdManager::SetHasUserConsent(bool consent) {
    if (auto* sdk = SdkForStatics()) sdk->SetHasUserConsent(consent);
}

void AdManager::ShowDebugger() {
    if (auto* sdk = SdkForStatics())
        sdk->ShowMediationDebugger();
    else
        engine::LogWarning("AdManager: no advertising SDK to debug");
}

}  // namespace kit
