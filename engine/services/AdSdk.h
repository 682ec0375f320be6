#pragma once
// What the game's advertising wrapper needs from a mediation SDK: a key, initialisation with a
// configuration, consent, interstitial and rewarded load/show, a banner and a debugger. The local network
// (LocalAdNetwork.h) implements it; tests script their own.
//
// Callbacks are delivered on the main thread, never from inside the call that caused them: a show that
// fails at once still reports its failure on a later frame.
#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine::services {

enum class ConsentDialogState { Unknown = 0, Applies = 1, DoesNotApply = 2 };

/// What the SDK reports once it has initialised.
struct AdSdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
    std::string countryCode;
    bool isTestMode = true;
};

enum class AdFormat { Interstitial, Rewarded };
const char* AdFormatName(AdFormat format);

enum class BannerPosition { TopCenter, BottomCenter };

/// Error codes carried by the failure callbacks.
namespace AdErrorCode {
inline constexpr int NoFill = 204;
inline constexpr int NetworkError = -1000;
inline constexpr int NotReady = -24;
inline constexpr int FullscreenAlreadyShowing = -23;
inline constexpr int DisplayFailed = -4205;
inline constexpr int UnknownUnit = -5001;
}  // namespace AdErrorCode

/// Receives the SDK's callbacks. Every method has an empty default; all run on the main thread.
class AdSdkListener {
  public:
    virtual ~AdSdkListener() = default;
    virtual void OnSdkInitialized(const AdSdkConfiguration& configuration) {}
    virtual void OnAdLoaded(AdFormat format, const std::string& unitId) {}
    virtual void OnAdLoadFailed(AdFormat format, const std::string& unitId, int errorCode) {}
    virtual void OnAdDisplayed(AdFormat format, const std::string& unitId) {}
    virtual void OnAdDisplayFailed(AdFormat format, const std::string& unitId, int errorCode) {}
    virtual void OnAdHidden(AdFormat format, const std::string& unitId) {}
    /// Rewarded only; comes before OnAdHidden when the advertisement was watched to the end.
    virtual void OnAdReceivedReward(const std::string& unitId, const std::string& label, int amount) {}
    virtual void OnBannerLoaded(const std::string& unitId) {}
    virtual void OnBannerLoadFailed(const std::string& unitId, int errorCode) {}
    virtual void OnBannerClicked(const std::string& unitId) {}
};

class AdSdk {
  public:
    virtual ~AdSdk() = default;

    /// Never logged in full.
    virtual void SetSdkKey(const std::string& key) = 0;
    /// Starts initialisation; OnSdkInitialized follows later (or, by the test settings, never).
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    /// The configuration of the finished initialisation; a default one before.
    virtual AdSdkConfiguration Configuration() const = 0;

    /// Kept across runs.
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual bool HasUserConsent() const = 0;

    virtual void LoadAd(AdFormat format, const std::string& unitId) = 0;
    virtual bool IsAdReady(AdFormat format, const std::string& unitId) const = 0;
    virtual void ShowAd(AdFormat format, const std::string& unitId) = 0;

    virtual void CreateBanner(const std::string& unitId, BannerPosition position) = 0;
    virtual void SetBannerBackgroundColor(const std::string& unitId, const Color& color) = 0;
    virtual void ShowBanner(const std::string& unitId) = 0;
    virtual void HideBanner(const std::string& unitId) = 0;

    virtual void ShowMediationDebugger() = 0;

    /// A listener stays registered until removed; it must be removed before it is destroyed. Removing one
    /// while callbacks are being delivered is safe.
    void AddListener(AdSdkListener* listener);
    void RemoveListener(AdSdkListener* listener);

  protected:
    /// Calls `f` on every listener registered now, skipping those removed meanwhile.
    template <class F>
    void ForEachListener(F&& f) {
        auto snapshot = m_listeners;
        for (AdSdkListener* l : snapshot)
            if (IsListening(l)) f(*l);
    }
    bool IsListening(const AdSdkListener* listener) const;

  private:
    std::vector<AdSdkListener*> m_listeners;
};

/// "abcd…(32 chars)": enough to tell keys apart in a log, never the key itself.
std::string MaskSecret(const std::string& secret);

}  // namespace engine::services
