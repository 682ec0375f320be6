/*
 * Decides whether an interstitial, a rewarded video or the review prompt may appear now, from
 * tunable limits and the time since each was last seen. Once Create has subscribed, every closed
 * advertisement stamps one of two times, which the permission checks compare with their cooldowns.
 * Those two times live in memory and count from application start, while the review prompt's time
 * is saved in the preferences as UTC and so carries over between runs.
 */
#include "kit/ads/AdTimeManager.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/Reachability.h"
#include "kit/events/Events.h"
#include "kit/ui/UIManager.h"
#include "kit/ui/UIReviewPrompt.h"

namespace kit {

namespace {
// Seconds from 0001-01-01 to 1970-01-01, and the kind bits of the stored form (bit 62: UTC).
constexpr int64_t kEpochOffsetSeconds = 62135596800LL;
// One tick is 100 nanoseconds.
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr uint64_t kKindMask = 0xC000000000000000ULL;
constexpr uint64_t kKindUtc = 0x4000000000000000ULL;

float Now() {
    return static_cast<float>(engine::Time::RealtimeSinceStartup());
}

engine::Ref<AdTimeManager> s_instance;

// Zero means that the event has not happened yet, so it must not be treated as a time. With 100
// stored and the clock at 130, the result is 30 seconds.
float Since(float stored) {
    return stored == 0 ? AdTimeManager::kNever : Now() - stored;
}
}  // namespace

void AdTimeManager::Reflect(engine::TypeBuilder<AdTimeManager>& t) {
    t.Field("m_reviewPromptTemplate", &AdTimeManager::m_reviewPromptTemplate)
        .Field("m_reviewPromptUILayer", &AdTimeManager::m_reviewPromptUILayer)
        .Field("ad_inter", &AdTimeManager::ad_inter)
        .Field("ad_reward", &AdTimeManager::ad_reward)
        .Field("ad_banner", &AdTimeManager::ad_banner)
        .Field("min_level_interstitial", &AdTimeManager::min_level_interstitial)
        .Field("interstitial_timer", &AdTimeManager::interstitial_timer)
        .Field("ad_reward_frequency", &AdTimeManager::ad_reward_frequency)
        .Field("rv_inter_delay", &AdTimeManager::rv_inter_delay)
        .Field("review_prompt_enabled", &AdTimeManager::review_prompt_enabled)
        .Field("review_prompt_min_levels_completed", &AdTimeManager::review_prompt_min_levels_completed)
        .Field("review_prompt_frequency", &AdTimeManager::review_prompt_frequency)
        .Field("m_useCustomReviewPrompt", &AdTimeManager::m_useCustomReviewPrompt);
}

AdTimeManager* AdTimeManager::Instance() {
    return s_instance.Get();
}

void AdTimeManager::OnCreate() {
    s_instance.Reset(this);
}

// A repeated call may change the rewarded slot, but the listener is added only once, so a close is
// not handled twice.
void AdTimeManager::Create(int32_t adIdRewarded) {
    m_adIdRewarded = adIdRewarded;
    if (m_listening) return;
    EventManager::AddListener(this, EventId<AdClosedEvent>());
    m_listening = true;
}

void AdTimeManager::OnDestroy() {
    if (m_listening) EventManager::RemoveListener(this, EventId<AdClosedEvent>());
    m_listening = false;
    if (s_instance.Get() == this) s_instance.Reset();
}

void AdTimeManager::OnEvent(const BaseEvent& event) {
    const auto* closed = event.As<AdClosedEvent>();
    if (!closed) return;
    // Any slot other than the rewarded one counts as an interstitial.
    if (closed->adId == m_adIdRewarded)
        SetTimeLastRewardedAdClosedNow();
    else
        SetTimeLastInterstitialAdClosedNow();
}

float AdTimeManager::TimeSinceLastInterstitialAdClosed() const {
    return Since(m_timeLastInterstitialAdClosed);
}

float AdTimeManager::TimeSinceLastRewardedAdClosed() const {
    return Since(m_timeLastRewardedAdClosed);
}

void AdTimeManager::SetTimeLastInterstitialAdClosedNow() {
    m_timeLastInterstitialAdClosed = Now();
}

void AdTimeManager::SetTimeLastRewardedAdClosedNow() {
    m_timeLastRewardedAdClosed = Now();
}

// Shifts the count to start at year 1, converts it to ticks and marks it as UTC in the top two
// bits. For 0 the ticks are 621355968000000000, and with bit 62 set the result is
// 5233041986427387904.
int64_t AdTimeManager::ToUtcBinary(int64_t unixSeconds) {
    auto ticks = static_cast<uint64_t>((unixSeconds + kEpochOffsetSeconds) * kTicksPerSecond);
    return static_cast<int64_t>((ticks & ~kKindMask) | kKindUtc);
}

bool AdTimeManager::FromUtcBinary(int64_t binary, double& unixSeconds) {
    auto bits = static_cast<uint64_t>(binary);
    // Values whose kind bits are not exactly UTC are rejected, and unixSeconds is left untouched.
    if ((bits & kKindMask) != kKindUtc) return false;
    auto ticks = static_cast<int64_t>(bits & ~kKindMask);
    unixSeconds = static_cast<double>(ticks) / kTicksPerSecond - static_cast<double>(kEpochOffsetSeconds);
    return true;
}

float AdTimeManager::TimeSinceLastReviewPrompt() const {
    std::string text = engine::Preferences::GetString(m_timeLastReviewPromptKey, "0");
    int64_t binary = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), binary);
    double then = 0;
    // The whole text must be one valid number: "12x" stops early and counts as never, as does the
    // default "0" of a player who has not been prompted.
    if (ec != std::errc() || end != text.data() + text.size() || binary == 0 || !FromUtcBinary(binary, then))
        return kNever;
    // The subtraction is done in double because a float cannot hold present-day Unix seconds
    // exactly; its steps there are 128 seconds wide. Only the much smaller difference is narrowed.
    return static_cast<float>(static_cast<double>(engine::Time::UtcNowSeconds()) - then);
}

void AdTimeManager::SetTimeLastReviewPromptNow() {
    engine::Preferences::SetString(m_timeLastReviewPromptKey,
                                   std::to_string(ToUtcBinary(engine::Time::UtcNowSeconds())));
    engine::Preferences::Flush();
}

// Both cooldowns must have passed, so a rewarded video also holds back the next interstitial. With
// interstitial_timer at 30, a close 20 seconds ago refuses and one exactly 30 seconds ago passes.
// Without a UI manager the privacy policy cannot be confirmed, so the answer is no.
bool AdTimeManager::IsAllowedToShowInterstitialAd() {
    if (ad_inter == 0) return false;
    if (GetLevelsCompletedCount() < min_level_interstitial) return false;
    if (TimeSinceLastInterstitialAdClosed() < static_cast<float>(interstitial_timer)) return false;
    if (TimeSinceLastRewardedAdClosed() < static_cast<float>(rv_inter_delay)) return false;
    if (!engine::Reachability::IsInternetReachable()) return false;
    UIManager* ui = UIManager::InstanceBase();
    return ui && ui->IsPrivacyPolicyDone();
}

bool AdTimeManager::IsAllowedToShowRewardedAd() {
    return ad_reward != 0 && TimeSinceLastRewardedAdClosed() >= static_cast<float>(ad_reward_frequency) &&
           engine::Reachability::IsInternetReachable();
}

bool AdTimeManager::IsAllowedToShowReviewPrompt() {
    if (review_prompt_enabled == 0) return false;
    // A completed review blocks further prompts only when the custom prompt is in use.
    if (UIReviewPrompt::HasDoneReview() && m_useCustomReviewPrompt) return false;
    if (GetLevelsCompletedCount() < review_prompt_min_levels_completed) return false;
    return TimeSinceLastReviewPrompt() >= static_cast<float>(review_prompt_frequency);
}

void AdTimeManager::ShowReviewPromptIfAllowed() {
    engine::LogInfo("ShowReviewPromptIfAllowed");
    if (!IsAllowedToShowReviewPrompt()) {
        engine::LogInfo("not allowed to show review prompt currently.");
        return;
    }
    // The time is saved before the window opens, so with a frequency above zero an immediate
    // second call is refused by the cooldown.
    SetTimeLastReviewPromptNow();
    SaveHasSeenReviewPrompt();
    engine::LogInfo("android request review via custom window");
    UIManager* ui = UIManager::InstanceBase();
    if (!ui) {
        engine::LogError("review prompt: no UI manager to open it");
        return;
    }
    ui->AddUIElement(m_reviewPromptTemplate, UILifeTime::Permanent, false, m_reviewPromptUILayer);
}

}  // namespace kit
