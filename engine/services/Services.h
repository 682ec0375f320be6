#pragma once
// The services module: the local advertising network, the remote configuration, the main-thread queue of
// the analytics back ends and the platform back ends (controller rumble, URL opening). The executable
// installs it once from its command line:
//
//   engine::services::ServiceOptions so;
//   so.adsSettings = options.adsSettings;  so.remoteConfig = options.remoteConfig;
//   if (!engine::services::Install(runtime, so)) return 1;
//
// Add it after the render module, so that its frame start sees this frame's input and its overlay (the
// test advertisement, the banner) is drawn over everything else.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/platform/Reachability.h"
#include "engine/services/AdNetworkSettings.h"
#include "engine/services/LocalAdNetwork.h"
#include "engine/services/RemoteConfig.h"

namespace engine::services {

struct ServiceOptions {
    std::string adsSettings;  ///< advertising settings file; empty: ads.json in the data folder, if any
    std::string adsModes;     ///< comma-separated failure modes applied on top (ApplyAdNetworkModes)
    std::string
        remoteConfig;  ///< remote-configuration file or folder; empty: remote_config.json in the data folder
    double remoteConfigDelay = 0.5;  ///< seconds before the remote configuration answers
    /// Forces the reachability answer (an offline drill); nullopt detects it.
    std::optional<NetworkReachability> reachability;
    bool controllerRumble = true;  ///< haptics rumble a connected game controller
    bool openUrls = true;          ///< false: URLs are logged instead of opened (headless runs)
    /// The run's seed: the advertising network's fill decisions follow it instead of its settings' seed.
    std::optional<uint64_t> seed;
};

class ServicesModule final : public EngineModule {
  public:
    explicit ServicesModule(const ServiceOptions& options);
    ~ServicesModule() override;

    /// The live module, or null.
    static ServicesModule* Current();

    /// Main-thread work of the back ends, the remote configuration's answer, the player's taps on the test
    /// advertisement and the banner (which the game then does not see: while the advertisement covers the
    /// screen no input reaches the game), then the advertising network's callbacks. The advertisement and
    /// the banner are drawn by the renderer's overlay pass, above every other overlay.
    void BeginFrame() override;

    LocalAdNetwork& AdNetwork() { return *m_adNetwork; }
    RemoteConfig& Remote() { return *m_remoteConfig; }

  private:
    void HandleInput();

    struct Impl;
    std::unique_ptr<LocalAdNetwork> m_adNetwork;
    std::unique_ptr<RemoteConfig> m_remoteConfig;
    std::unique_ptr<Impl> m_impl;
};

/// Creates the module from `options` and adds it to `runtime`; the remote configuration starts fetching at
/// once. False, with a log line, for bad options (an unknown failure mode); nothing is added then.
bool Install(Runtime& runtime, const ServiceOptions& options);

}  // namespace engine::services
