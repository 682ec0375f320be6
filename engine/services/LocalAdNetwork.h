#pragma once
// The advertising network of this machine: behaves like a mediation SDK (key, delayed initialisation,
// consent, interstitial and rewarded load/show with delays and fill, a banner) and shows its own test
// advertisement. The services module ticks it once a frame on the main thread; every callback comes from
// that tick. Its settings (AdNetworkSettings.h) make loads fail, displays fail, initialisation never come
// or advertisements never close.
//
// The test advertisement covers the screen from the show request until it is closed: a countdown, its
// title, and a close button after closeButtonDelay seconds. A rewarded one grants its reward once it has
// run rewardedDuration seconds. While it is up, input does not reach the game (IsFullscreenShowing).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/services/AdNetworkSettings.h"
#include "engine/services/AdSdk.h"

namespace engine::services {

class LocalAdNetwork final : public AdSdk {
  public:
    /// Seconds, monotonic. Default: the engine's real-time clock.
    using ClockFunction = std::function<double()>;
    explicit LocalAdNetwork(AdNetworkSettings settings = {}, ClockFunction clock = {});
    ~LocalAdNetwork() override;

    /// The network the services module installed, or null.
    static LocalAdNetwork* Current();
    static void SetCurrent(LocalAdNetwork* network);

    const AdNetworkSettings& Settings() const { return m_settings; }

    void SetSdkKey(const std::string& key) override;
    void Initialize() override;
    bool IsInitialized() const override { return m_initialized; }
    AdSdkConfiguration Configuration() const override { return m_configuration; }
    void SetHasUserConsent(bool consent) override;
    bool HasUserConsent() const override;
    void LoadAd(AdFormat format, const std::string& unitId) override;
    bool IsAdReady(AdFormat format, const std::string& unitId) const override;
    void ShowAd(AdFormat format, const std::string& unitId) override;
    void CreateBanner(const std::string& unitId, BannerPosition position) override;
    void SetBannerBackgroundColor(const std::string& unitId, const Color& color) override;
    void ShowBanner(const std::string& unitId) override;
    void HideBanner(const std::string& unitId) override;
    void ShowMediationDebugger() override;

    /// Delivers the callbacks that are due and runs the advertisement on screen. Main thread, each frame.
    void Tick();

    /// The advertisement on screen, from the show request until it is closed.
    struct FullscreenView {
        AdFormat format = AdFormat::Interstitial;
        std::string unitId;
        bool displayed = false;      ///< the displayed callback has gone out
        double secondsOnScreen = 0;  ///< since displayed
        int countdown = 0;           ///< whole seconds until the close button (or the reward)
        bool closeButtonVisible = false;
        bool rewardGranted = false;
    };
    std::optional<FullscreenView> Fullscreen() const;
    /// True while a test advertisement covers the screen; input must not reach the game then.
    bool IsFullscreenShowing() const { return m_fullscreen.has_value(); }
    /// The player pressed the close button. Closes only while it is visible; true when it closed.
    bool PressClose();

    struct BannerView {
        std::string unitId;
        BannerPosition position = BannerPosition::BottomCenter;
        Color background = Color::Black();
    };
    /// The banner drawn this frame: created, loaded and shown.
    std::optional<BannerView> VisibleBanner() const;
    /// The player tapped the visible banner; true when there was one.
    bool ClickBanner();

  private:
    enum class SlotState { Empty, Loading, Ready, Showing };
    struct Slot {
        AdFormat format = AdFormat::Interstitial;
        SlotState state = SlotState::Empty;
    };
    struct Banner {
        BannerPosition position = BannerPosition::BottomCenter;
        Color background = Color::Black();
        bool loaded = false;
        bool loading = false;
        bool visible = false;
    };
    struct Presentation {
        AdFormat format;
        std::string unitId;
        double requestedAt = 0;
        std::optional<double> displayedAt;
        bool rewardGranted = false;
    };
    struct Pending {
        double due;
        uint64_t sequence;
        std::function<void()> run;
    };

    double Now() const { return m_clock(); }
    void Schedule(double delay, std::function<void()> run);
    void StartBannerLoad(const std::string& unitId);
    double CloseButtonTime(const Presentation& p) const;
    void Close();

    AdNetworkSettings m_settings;
    ClockFunction m_clock;
    std::mt19937 m_random;
    std::string m_sdkKey;
    bool m_initializeRequested = false;
    bool m_initialized = false;
    AdSdkConfiguration m_configuration;
    std::map<std::string, Slot> m_slots;  // keyed by unit identifier
    std::map<std::string, Banner> m_banners;
    std::optional<Presentation> m_fullscreen;
    std::vector<Pending> m_pending;
    uint64_t m_nextSequence = 0;
};

}  // namespace engine::services
