/*
 * Turns the run's options into a local ad network and a remote configuration, and publishes both,
 * with optional rumble, URL and reachability overrides, through static setters. Install validates
 * the failure modes, constructs the module, starts the fetch and hands ownership to the runtime.
 * From then on BeginFrame drives the services in a fixed order, and the overlay callback it
 * connects draws the ad state when the renderer asks for it. The destructor withdraws the static
 * registrations before the objects behind them are freed.
 */
#include "engine/services/Services.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Renderer.h"
#include "engine/render/Text.h"
#include "engine/services/AdOverlay.h"
#include "engine/services/Analytics.h"
#include "engine/services/ControllerRumble.h"

namespace engine::services {

namespace {
// Set as the last step of construction, so Current() doesn't return a module that is still being
// built.
ServicesModule* s_module = nullptr;
// Above every canvas and debug overlay: the advertisement covers the whole game.
constexpr int kOverlayOrder = std::numeric_limits<int>::max() / 2;

// The frame's input, with this frame's press taken by the advertisement: nothing is held and no edge is
// seen, and the pointer stays where it is without a jump.
void SwallowInput() {
    // Read before Reset, so the Move injected afterwards can put the pointer back at the same
    // place.
    engine::Vec2 position = engine::Input::PointerPosition();
    engine::Input::Reset();
    engine::Input::InjectPointer(position, engine::PointerPhase::Move);
    engine::Input::NewFrame();
    engine::Input::NewFrame();
}
}  // namespace

struct ServicesModule::Impl {
    std::unique_ptr<ControllerRumble> rumble;
    // The two flags record which static overrides this module installed, so the destructor resets
    // only those.
    bool ownsLauncher = false;
    bool ownsReachability = false;
    Renderer* renderer = nullptr;  // the one the overlay connection belongs to
    Connection overlay;
};

ServicesModule::ServicesModule(const ServiceOptions& options) : m_impl(std::make_unique<Impl>()) {
    AdNetworkSettings settings = options.adsSettings.empty()
                                     ? LoadAdNetworkSettings(DataFolder::Path() / "ads.json", false)
                                     : LoadAdNetworkSettings(options.adsSettings, true);
    std::string error;
    // Modes are applied over the loaded settings, so this has to follow the load. A constructor
    // can't return failure, so a bad mode is only logged here; Install refuses it beforehand.
    if (!options.adsModes.empty() && !ApplyAdNetworkModes(options.adsModes, settings, error))
        LogError("{0}", error);
    // Folds 64 bits into 32 so that both halves count: 0x0000000100000002 gives 1 ^ 2 = 3. It must
    // precede the network's construction, which takes the settings.
    if (options.seed) settings.seed = static_cast<uint32_t>(*options.seed ^ (*options.seed >> 32));
    m_adNetwork = std::make_unique<LocalAdNetwork>(settings);
    LocalAdNetwork::SetCurrent(m_adNetwork.get());

    std::filesystem::path remote = options.remoteConfig.empty() ? DataFolder::Path() / "remote_config.json"
                                                                : std::filesystem::path(options.remoteConfig);
    m_remoteConfig = std::make_unique<RemoteConfig>(remote, options.remoteConfigDelay);
    RemoteConfig::SetCurrent(m_remoteConfig.get());

    if (options.controllerRumble) {
        m_impl->rumble = std::make_unique<ControllerRumble>();
        // The callback holds a raw pointer to the rumble object, so the backend has to be cleared
        // before m_impl is destroyed.
        Haptics::SetBackend([rumble = m_impl->rumble.get()](HapticKind, const HapticPattern& pattern) {
            return rumble->Play(pattern);
        });
    }
    if (!options.openUrls) {
        UrlOpener::SetLauncher([](const std::string& url) {
            LogInfo("Not opening {0}: URLs are not opened in this run", url);
            return true;
        });
        m_impl->ownsLauncher = true;
    }
    if (options.reachability) {
        Reachability::SetOverride(options.reachability);
        m_impl->ownsReachability = true;
    }
    s_module = this;
}

ServicesModule::~ServicesModule() {
    if (s_module == this) s_module = nullptr;
    AppMetrics::SendEventsBuffer();
    AppBackend::JoinChecks();
    if (m_impl->rumble) Haptics::SetBackend({});
    if (m_impl->ownsLauncher) UrlOpener::SetLauncher({});
    if (m_impl->ownsReachability) Reachability::SetOverride(std::nullopt);
    // Comparing first leaves the registration alone if another instance has replaced this one.
    if (LocalAdNetwork::Current() == m_adNetwork.get()) LocalAdNetwork::SetCurrent(nullptr);
    if (RemoteConfig::Current() == m_remoteConfig.get()) RemoteConfig::SetCurrent(nullptr);
}

ServicesModule* ServicesModule::Current() {
    return s_module;
}

void ServicesModule::BeginFrame() {
    MainThreadQueue::Drain();
    m_remoteConfig->Update();
    // Input goes before Tick, so a close or banner click has already reached the network when it
    // ticks in the same frame.
    HandleInput();
    m_adNetwork->Tick();

    Renderer* renderer = Renderer::Current();
    // Reconnects only when the current renderer changes. A null renderer is remembered too, so the
    // next one to appear counts as a change and gets connected.
    if (renderer != m_impl->renderer) {
        m_impl->renderer = renderer;
        m_impl->overlay.Disconnect();
        // Built while the renderer draws its overlays, so it shows in the same frame.
        if (renderer)
            m_impl->overlay = renderer->buildOverlays.Connect([this](Renderer& r) {
                DrawList2D list;
                BuildAdOverlay(*m_adNetwork, r.ScreenSize(), Font::Default().get(), list);
                r.SubmitOverlay(std::move(list), kOverlayOrder);
            });
    }
}

void ServicesModule::HandleInput() {
    IVec2 screen = Input::ScreenSize();
    Vec2 pointer = Input::PointerPosition();
    if (m_adNetwork->IsFullscreenShowing()) {
        bool pressed = Input::GetPointerDown() && AdCloseButtonRect(screen).Contains(pointer);
        if (pressed || Input::GetKeyDown("Escape")) m_adNetwork->PressClose();
        // Runs on every frame the ad is up, pressed or not, and also on the frame that closes it,
        // so the closing press doesn't reach the game.
        SwallowInput();
        return;
    }
    auto banner = m_adNetwork->VisibleBanner();
    // Only a press that starts inside the banner is taken; elsewhere the game keeps its input
    // while the banner is visible.
    if (banner && Input::GetPointerDown() && AdBannerRect(screen, banner->position).Contains(pointer)) {
        m_adNetwork->ClickBanner();
        SwallowInput();
    }
}

bool Install(Runtime& runtime, const ServiceOptions& options) {
    if (!options.adsModes.empty()) {
        // A throwaway settings object used just to test the modes. Failing here, before the module
        // exists, leaves the static registrations untouched.
        AdNetworkSettings probe;
        std::string error;
        if (!ApplyAdNetworkModes(options.adsModes, probe, error)) {
            LogError("{0}", error);
            return false;
        }
    }
    auto module = std::make_unique<ServicesModule>(options);
    // Must come before the move below, which leaves `module` null.
    module->Remote().Fetch();
    runtime.AddModule(std::move(module));
    return true;
}

}  // namespace engine::services
