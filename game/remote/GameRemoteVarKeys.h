#pragma once
// The game's remote variables: their keys, what each sets, and the defaults of those targets. The order of
// the table is the order in which the values are applied.
#include <array>
#include <cstdint>

namespace game {

/// The values the remote keys set, with the defaults of the fields they land in.
struct GameRemoteValues {
    int32_t ad_inter = 1;
    int32_t ad_banner = 1;
    int32_t ad_reward = 1;
    int32_t min_level_interstitial = 3;
    int32_t interstitial_timer = 15;  ///< seconds
    int32_t ad_reward_frequency = 0;  ///< seconds
    int32_t rv_inter_delay = 0;       ///< seconds
    int32_t review_prompt_enabled = 1;
    int32_t review_prompt_min_levels_completed = 2;
    int32_t review_prompt_frequency = 180;  ///< seconds
    int32_t level_funnel = 0;
};

/// Where the values land: fields of the pacing manager and the configuration's remote-variables record.
/// A null entry means the value is only kept in GameABTest::m_values.
struct GameRemoteVarTargets {
    int32_t* ad_inter = nullptr;
    int32_t* ad_banner = nullptr;
    int32_t* ad_reward = nullptr;
    int32_t* min_level_interstitial = nullptr;
    int32_t* interstitial_timer = nullptr;
    int32_t* ad_reward_frequency = nullptr;
    int32_t* rv_inter_delay = nullptr;
    int32_t* review_prompt_enabled = nullptr;
    int32_t* review_prompt_min_levels_completed = nullptr;
    int32_t* review_prompt_frequency = nullptr;
    int32_t* level_funnel = nullptr;
};

struct GameRemoteVarKey {
    const char* key;
    int32_t GameRemoteValues::*value;
    int32_t* GameRemoteVarTargets::*target;
};

namespace GameRemoteVarKeys {
inline constexpr const char* AdInter = "ad_inter";
inline constexpr const char* AdBanner = "ad_banner";
inline constexpr const char* AdReward = "ad_reward";
inline constexpr const char* MinLevelInter = "minlvlinter";
inline constexpr const char* InterTimer = "intertimer";
inline constexpr const char* AdRewardFreq = "adrewardfreq";
inline constexpr const char* RvInterDelay = "rvinterdelay";
inline constexpr const char* ReviewOn = "reviewon";
inline constexpr const char* ReviewMinLevel = "reviewminlvl";
inline constexpr const char* ReviewFreq = "reviewfreq";
inline constexpr const char* LevelFunnel = "level_funnel";

#define GAME_REMOTE_KEY(k, f)                             \
    GameRemoteVarKey {                                    \
        k, &GameRemoteValues::f, &GameRemoteVarTargets::f \
    }
inline constexpr std::array<GameRemoteVarKey, 11> All = {
    GAME_REMOTE_KEY(AdInter, ad_inter),
    GAME_REMOTE_KEY(AdBanner, ad_banner),
    GAME_REMOTE_KEY(AdReward, ad_reward),
    GAME_REMOTE_KEY(MinLevelInter, min_level_interstitial),
    GAME_REMOTE_KEY(InterTimer, interstitial_timer),
    GAME_REMOTE_KEY(AdRewardFreq, ad_reward_frequency),
    GAME_REMOTE_KEY(RvInterDelay, rv_inter_delay),
    GAME_REMOTE_KEY(ReviewOn, review_prompt_enabled),
    GAME_REMOTE_KEY(ReviewMinLevel, review_prompt_min_levels_completed),
    GAME_REMOTE_KEY(ReviewFreq, review_prompt_frequency),
    GAME_REMOTE_KEY(LevelFunnel, level_funnel),
};
#undef GAME_REMOTE_KEY
}  // namespace GameRemoteVarKeys

}  // namespace game
