/*
 * Simulates an advertising network whose answers arrive later, through one queue of timed
 * closures. Requests such as LoadAd and ShowAd update their state and call Schedule; Tick then
 * runs the closures that are due, and these call the listeners. A full-screen unit moves from
 * Empty through Loading, Ready and Showing back to Empty, while m_fullscreen holds the one
 * advertisement on screen. Banners live in their own map and load separately. There is no locking,
 * so requests and Tick belong on the same thread.
 */
#include "engine/services/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"

namespace engine::services {

namespace {
LocalAdNetwork* s_current = nullptr;
constexpr const char* kConsentPreference = "ads_has_user_consent";
// Infinity is later than any time on screen, so the close button's comparison never succeeds;
// Fullscreen tests for it before converting a countdown to int.
constexpr double kNever = std::numeric_limits<double>::infinity();
}  // namespace

// The seed is read from m_settings because the parameter has already been moved from. This relies
// on m_settings being declared before m_random.
LocalAdNetwork::LocalAdNetwork(AdNetworkSettings settings, ClockFunction clock)
    : m_settings(std::move(settings)), m_clock(std::move(clock)), m_random(m_settings.seed) {
    if (!m_clock) m_clock = [] { return Time::RealtimeSinceStartup(); };
}

LocalAdNetwork::~LocalAdNetwork() {
    // Clears the pointer only if it still names this object, so destroying an old network leaves a
    // newly installed one in place.
    if (s_current == this) s_current = nullptr;
}

LocalAdNetwork* LocalAdNetwork::Current() {
    return s_current;
}
void LocalAdNetwork::SetCurrent(LocalAdNetwork* network) {
    s_current = network;
}

void LocalAdNetwork::Schedule(double delay, std::function<void()> run) {
    // The sequence number breaks ties between equal due times and lets Tick tell older entries
    // from those added while it runs.
    m_pending.push_back({Now() + std::max(0.0, delay), m_nextSequence++, std::move(run)});
}

void LocalAdNetwork::SetSdkKey(const std::string& key) {
    if (key == m_sdkKey) return;  // started at launch, then again by the ad manager
    m_sdkKey = key;
    LogInfo("Advertising network: SDK key {0}", MaskSecret(key));
}

void LocalAdNetwork::Initialize() {
    if (m_initializeRequested) return;
    if (m_sdkKey.empty()) {
        LogError("Advertising network: cannot initialise without an SDK key");
        return;
    }
    // Set only after the key check, so a call made without a key can be repeated once SetSdkKey
    // has run. With initNever it stays set, and later calls do nothing.
    m_initializeRequested = true;
    if (m_settings.initNever) {
        LogWarning("Advertising network: initialisation will never complete (test settings)");
        return;
    }
    Schedule(m_settings.initDelay, [this] {
        // State is filled in before the listeners run, so one that asks IsInitialized or
        // Configuration from its callback gets the new values.
        m_initialized = true;
        m_configuration.consentDialogState = m_settings.consent;
        m_configuration.countryCode = m_settings.countryCode;
        m_configuration.isTestMode = true;
        LogInfo("Advertising network: initialised");
        ForEachListener([&](AdSdkListener& l) { l.OnSdkInitialized(m_configuration); });
    });
}

void LocalAdNetwork::SetHasUserConsent(bool consent) {
    Preferences::SetInt(kConsentPreference, consent ? 1 : 0);
    Preferences::Flush();
}

bool LocalAdNetwork::HasUserConsent() const {
    // With no stored answer the default 0 counts as no consent.
    return Preferences::GetInt(kConsentPreference, 0) != 0;
}

void LocalAdNetwork::LoadAd(AdFormat format, const std::string& unitId) {
    if (unitId.empty()) {
        // Even an immediate failure goes through the queue, so the listener is never called from
        // inside LoadAd. No slot is created for the empty identifier.
        Schedule(0, [this, format] {
            ForEachListener(
                [&](AdSdkListener& l) { l.OnAdLoadFailed(format, "", AdErrorCode::UnknownUnit); });
        });
        return;
    }
    Slot& slot = m_slots[unitId];
    if (slot.state == SlotState::Loading) return;  // the pending load answers this request too
    if (slot.state == SlotState::Showing) {
        LogWarning("Advertising network: {0} '{1}' is on screen; load ignored", AdFormatName(format), unitId);
        return;
    }
    // A repeated request for a ready advertisement is answered again without a new fill draw. If
    // the format differs, the code falls through and loads the slot afresh under the new format.
    if (slot.state == SlotState::Ready && slot.format == format) {
        Schedule(0, [this, format, unitId] {
            ForEachListener([&](AdSdkListener& l) { l.OnAdLoaded(format, unitId); });
        });
        return;
    }
    slot.format = format;
    slot.state = SlotState::Loading;
    Schedule(m_settings.loadDelay, [this, format, unitId] {
        Slot& s = m_slots[unitId];
        int error = 0;
        // The draw lies in [0, 1), so a fill rate of 1 always fills and 0 never does; at 0.7 a
        // draw of 0.65 fills and 0.7 does not. A forced failure skips the draw and leaves the
        // random sequence where it was.
        if (m_settings.loadFail)
            error = AdErrorCode::NetworkError;
        else if (std::uniform_real_distribution<double>(0.0, 1.0)(m_random) >= m_settings.fillRate)
            error = AdErrorCode::NoFill;
        if (error != 0) {
            // The slot leaves Loading before the listeners hear of it, so a listener can call
            // LoadAd again from the callback without being ignored as a duplicate.
            s.state = SlotState::Empty;
            ForEachListener([&](AdSdkListener& l) { l.OnAdLoadFailed(format, unitId, error); });
        } else {
            s.state = SlotState::Ready;
            ForEachListener([&](AdSdkListener& l) { l.OnAdLoaded(format, unitId); });
        }
    });
}

bool LocalAdNetwork::IsAdReady(AdFormat format, const std::string& unitId) const {
    auto it = m_slots.find(unitId);
    return it != m_slots.end() && it->second.state == SlotState::Ready && it->second.format == format;
}

void LocalAdNetwork::ShowAd(AdFormat format, const std::string& unitId) {
    auto fail = [this, format, unitId](int code, double delay) {
        Schedule(delay, [this, format, unitId, code] {
            ForEachListener([&](AdSdkListener& l) { l.OnAdDisplayFailed(format, unitId, code); });
        });
    };
    // Checked before readiness, because a unit already showing is not Ready either and would
    // otherwise be reported as NotReady.
    if (m_fullscreen) {
        fail(AdErrorCode::FullscreenAlreadyShowing, 0);
        return;
    }
    if (!IsAdReady(format, unitId)) {
        fail(AdErrorCode::NotReady, 0);
        return;
    }
    // This path leaves the slot Ready, so the same unit can be shown again without another load.
    if (m_settings.showFail) {
        fail(AdErrorCode::DisplayFailed, m_settings.showDelay);
        return;
    }
    m_slots[unitId].state = SlotState::Showing;
    // Occupies the screen at once, so input is held back and a second show is refused during
    // showDelay too. displayedAt stays empty until the closure below runs, and time on screen
    // counts from then.
    m_fullscreen = Presentation{format, unitId, Now(), std::nullopt, false};
    Schedule(m_settings.showDelay, [this, format, unitId] {
        if (!m_fullscreen || m_fullscreen->unitId != unitId) return;
        m_fullscreen->displayedAt = Now();
        ForEachListener([&](AdSdkListener& l) { l.OnAdDisplayed(format, unitId); });
    });
}

// With a button delay of 5 and a rewarded duration of 30, an unskippable rewarded advertisement
// can be closed after 30 seconds; a skippable one, or an interstitial, after 5.
double LocalAdNetwork::CloseButtonTime(const Presentation& p) const {
    if (m_settings.neverClose) return kNever;
    if (p.format == AdFormat::Rewarded && !m_settings.rewardedSkippable)
        return std::max(m_settings.closeButtonDelay, m_settings.rewardedDuration);
    return m_settings.closeButtonDelay;
}

void LocalAdNetwork::Close() {
    if (!m_fullscreen) return;
    // Copied because the reset destroys the original, and the hidden callback still needs the
    // format and unit when it runs on a later tick.
    Presentation p = *m_fullscreen;
    m_fullscreen.reset();
    m_slots[p.unitId].state = SlotState::Empty;  // shown once; the next show needs a new load
    Schedule(0, [this, p] { ForEachListener([&](AdSdkListener& l) { l.OnAdHidden(p.format, p.unitId); }); });
}

bool LocalAdNetwork::PressClose() {
    // Goes through the same view the screen is drawn from, so a press counts exactly when the
    // button is reported visible.
    auto view = Fullscreen();
    if (!view || !view->closeButtonVisible) return false;
    Close();
    return true;
}

std::optional<LocalAdNetwork::FullscreenView> LocalAdNetwork::Fullscreen() const {
    if (!m_fullscreen) return std::nullopt;
    const Presentation& p = *m_fullscreen;
    FullscreenView v;
    v.format = p.format;
    v.unitId = p.unitId;
    v.displayed = p.displayedAt.has_value();
    v.secondsOnScreen = v.displayed ? std::max(0.0, Now() - *p.displayedAt) : 0.0;
    v.rewardGranted = p.rewardGranted;
    double closeAt = CloseButtonTime(p);
    v.closeButtonVisible = v.displayed && v.secondsOnScreen >= closeAt;
    // An ungranted reward is counted down to first, then the close button. With a 30 second reward
    // and 12.4 seconds on screen, 17.6 remain and are rounded up to 18. An infinite target gives
    // 0, since converting infinity to int is undefined.
    double target =
        (p.format == AdFormat::Rewarded && !p.rewardGranted) ? m_settings.rewardedDuration : closeAt;
    v.countdown =
        std::isfinite(target) ? static_cast<int>(std::ceil(std::max(0.0, target - v.secondsOnScreen))) : 0;
    return v;
}

void LocalAdNetwork::CreateBanner(const std::string& unitId, BannerPosition position) {
    // Creating an existing banner moves it to the new position but keeps its colour, visibility
    // and load state, and starts no second load.
    auto [it, created] = m_banners.try_emplace(unitId);
    it->second.position = position;
    if (!created) {
        LogWarning("Advertising network: banner '{0}' already exists", unitId);
        return;
    }
    StartBannerLoad(unitId);
}

void LocalAdNetwork::StartBannerLoad(const std::string& unitId) {
    m_banners[unitId].loading = true;
    Schedule(m_settings.bannerDelay, [this, unitId] {
        Banner& b = m_banners[unitId];
        b.loading = false;
        // An empty identifier always fails here. Each retry goes through StartBannerLoad again, so
        // attempts are at least bannerRetry plus bannerDelay apart.
        if (m_settings.bannerFail || unitId.empty()) {
            ForEachListener(
                [&](AdSdkListener& l) { l.OnBannerLoadFailed(unitId, AdErrorCode::NetworkError); });
            // Banners refresh by themselves, so a failed one tries again later.
            Schedule(m_settings.bannerRetry, [this, unitId] { StartBannerLoad(unitId); });
            return;
        }
        b.loaded = true;
        ForEachListener([&](AdSdkListener& l) { l.OnBannerLoaded(unitId); });
    });
}

void LocalAdNetwork::SetBannerBackgroundColor(const std::string& unitId, const Color& color) {
    auto it = m_banners.find(unitId);
    if (it == m_banners.end()) {
        LogWarning("Advertising network: no banner '{0}' to colour", unitId);
        return;
    }
    it->second.background = color;
}

void LocalAdNetwork::ShowBanner(const std::string& unitId) {
    auto it = m_banners.find(unitId);
    if (it == m_banners.end()) {
        LogWarning("Advertising network: no banner '{0}' to show; create it first", unitId);
        return;
    }
    // May be set before the load finishes; VisibleBanner waits for both flags.
    it->second.visible = true;
}

void LocalAdNetwork::HideBanner(const std::string& unitId) {
    auto it = m_banners.find(unitId);
    if (it != m_banners.end()) it->second.visible = false;
}

std::optional<LocalAdNetwork::BannerView> LocalAdNetwork::VisibleBanner() const {
    // The map is ordered by identifier, so if several banners qualify, the one whose identifier
    // sorts first wins.
    for (auto& [unitId, b] : m_banners)
        if (b.visible && b.loaded) return BannerView{unitId, b.position, b.background};
    return std::nullopt;
}

bool LocalAdNetwork::ClickBanner() {
    auto banner = VisibleBanner();
    if (!banner) return false;
    std::string unitId = banner->unitId;
    Schedule(0, [this, unitId] { ForEachListener([&](AdSdkListener& l) { l.OnBannerClicked(unitId); }); });
    return true;
}

void LocalAdNetwork::ShowMediationDebugger() {
    LogInfo("Advertising network debugger: initialised {0}, key {1}, consent {2}", m_initialized,
            MaskSecret(m_sdkKey), HasUserConsent());
    LogInfo(
        "  settings: load delay {0} s, fill rate {1}, load fail {2}, show fail {3}, init never {4}, never "
        "close {5}",
        m_settings.loadDelay, m_settings.fillRate, m_settings.loadFail, m_settings.showFail,
        m_settings.initNever, m_settings.neverClose);
    // Indexed by SlotState, so the order must match that enum.
    static const char* names[] = {"empty", "loading", "ready", "showing"};
    for (auto& [unitId, slot] : m_slots)
        LogInfo("  {0} '{1}': {2}", AdFormatName(slot.format), unitId, names[static_cast<int>(slot.state)]);
    for (auto& [unitId, b] : m_banners)
        LogInfo("  banner '{0}': {1}{2}", unitId,
                b.loaded ? "loaded" : (b.loading ? "loading" : "not loaded"), b.visible ? ", shown" : "");
}

void LocalAdNetwork::Tick() {
    // Read once, so every entry in this tick is judged against the same moment.
    double now = Now();
    // Callbacks scheduled while delivering wait for the next tick, so a zero delay never loops.
    uint64_t limit = m_nextSequence;
    for (;;) {
        // Picks the earliest due entry, searching from the start each time because a callback may
        // append to m_pending and invalidate iterators.
        auto best = m_pending.end();
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            if (it->sequence >= limit || it->due > now) continue;
            if (best == m_pending.end() || it->due < best->due ||
                (it->due == best->due && it->sequence < best->sequence))
                best = it;
        }
        if (best == m_pending.end()) break;
        // Moved out and erased before it runs, for the same reason: the entry could be relocated
        // while its own function is executing.
        auto run = std::move(best->run);
        m_pending.erase(best);
        run();
    }

    if (m_fullscreen && m_fullscreen->displayedAt) {
        double onScreen = now - *m_fullscreen->displayedAt;
        if (m_fullscreen->format == AdFormat::Rewarded && !m_fullscreen->rewardGranted &&
            onScreen >= m_settings.rewardedDuration) {
            // Marked before the listeners run, so the reward goes out once. The identifier is
            // copied because a listener may close the advertisement, which resets m_fullscreen;
            // that is also why it is tested again below.
            m_fullscreen->rewardGranted = true;
            std::string unitId = m_fullscreen->unitId;
            ForEachListener([&](AdSdkListener& l) {
                l.OnAdReceivedReward(unitId, m_settings.rewardLabel, m_settings.rewardAmount);
            });
        }
        // Zero turns automatic closing off. It does not wait for the close button, so a value
        // shorter than rewardedDuration closes a rewarded advertisement without its reward.
        if (m_fullscreen && m_settings.autoClose > 0 && !m_settings.neverClose &&
            onScreen >= m_settings.autoClose)
            Close();
    }
}

}  // namespace engine::services
