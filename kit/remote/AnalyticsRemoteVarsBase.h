#pragma once
// Remote variables: waits until the remote configuration is ready, lets the subclass map keys onto its
// fields, caches every number in the preferences under "max" + key so the last known value is used when
// the server sends nothing, and then queues Event_ABTestVariablesApplied, once per run. With a deadline,
// a configuration that is still not ready by then is given up on: the cached or default values apply.
//
// Numbers parse the same in every locale: "1.5" is one and a half whatever the user's number format.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/services/RemoteConfig.h"
#include "engine/ui/Text.h"

namespace kit {

class AnalyticsRemoteVarsBase : public engine::Component {
  public:
    /// Longest key the analytics service accepts.
    static constexpr int32_t KEY_MAX_LENGTH = 12;

    /// Optional (content): shows DebugLogString once the values are applied.
    engine::Ref<engine::Text> m_debugLabel;
    /// One line per mapped key, built while mapping.
    std::string DebugLogString;
    bool m_variablesApplied = false;
    /// Real seconds from the first frame to wait for the configuration; 0 or less waits as long as it takes.
    float m_readyDeadline = 0;

    /// Reads this source instead of the installed remote configuration (tests); before the first frame.
    void UseSource(const engine::services::RemoteConfigSource* source) { m_source = source; }

    /// False with the error "invalid string" for an empty or white-space key, and with an error naming the
    /// limit, the key and its length for a key longer than KEY_MAX_LENGTH.
    static bool IsSourceStringValid(std::string_view key);

    /// Server value parsed (0 when it is not a number) and cached; no server value: the cached one, else
    /// `target` stays. A bad key leaves `target` alone.
    void MapValue(std::string_view key, int32_t& target);
    void MapValue(std::string_view key, float& target);
    /// The server value, also when empty; never cached.
    void MapStringValue(std::string_view key, std::string& target);

    /// Whole text as a number, surrounding white space allowed; nullopt otherwise (also out of range, and
    /// for floats anything not finite).
    static std::optional<int32_t> ParseInt(std::string_view text);
    static std::optional<float> ParseFloat(std::string_view text);

  protected:
    /// Maps every key with MapValue / MapStringValue.
    virtual void ApplyValues() = 0;
    /// Puts DebugLogString on m_debugLabel, when there is one.
    virtual void ShowDebugString(const std::string& text);

    void OnUpdate() override;

  private:
    const engine::services::RemoteConfigSource* Source() const;
    std::string ServerValue(std::string_view key) const;

    const engine::services::RemoteConfigSource* m_source = nullptr;  // outlives the component
    bool m_warnedNoSource = false;
    double m_waitStarted = -1;  // real time of the first frame
    int m_fromServer = 0, m_fromCache = 0;
};

}  // namespace kit
