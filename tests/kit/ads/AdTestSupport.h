/*
 * Stands at both ends of the advertising wrapper: a test steers the network below it and reads the
 * events that come out above. A load, show or initialisation is written to a call list, and its
 * answer is queued as a function with a due frame. FakeSdkModule advances the frame counter as
 * each engine frame begins, and answers that have come due then call the SDK's listeners. The
 * per-unit scripts decide between success and failure, and their failure counters are used up
 * along the way. EventLog subscribes to the kit's advertising events and turns them into lines of
 * text that a test can count.
 */
#pragma once
// A scripted advertising SDK and an event recorder for the wrapper's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/services/AdSdk.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace adtest {

using engine::services::AdFormat;

/// How one unit identifier behaves.
struct UnitScript {
    int loadFrames = 1;       ///< frames from a load request to its answer; < 0: never answers
    int failLoads = 0;        ///< this many loads fail before one succeeds
    int notReadyQueries = 0;  ///< after the first load, this many readiness queries still say no
    int failDisplays = 0;     ///< this many shows fail before one is displayed
    int displayFrames = 1;    ///< frames from a show to the displayed callback
};

/// Answers like a mediation SDK, on the main thread, frames after the call. Records every call.
class FakeSdk final : public engine::services::AdSdk {
  public:
    // Looked up with operator[], so a unit that no test has scripted gets the defaults: it loads
    // and displays after one frame and never fails.
    std::map<std::string, UnitScript> scripts;
    std::vector<std::string> calls;
    int frame = 0;
    bool initialized = false;
    engine::services::AdSdkConfiguration configuration;
    int initFrames = 1;  ///< < 0: never

    int Count(const std::string& call) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), call));
    }

    void SetSdkKey(const std::string& key) override { calls.push_back("key"); }
    void Initialize() override {
        calls.push_back("init");
        if (initFrames >= 0)
            At(initFrames, [this] {
                // Set before the listeners run, so a listener that asks IsInitialized() from
                // inside its callback already gets true.
                initialized = true;
                Fire([&](auto& l) { l.OnSdkInitialized(configuration); });
            });
    }
    bool IsInitialized() const override { return initialized; }
    engine::services::AdSdkConfiguration Configuration() const override { return configuration; }
    // The choice is recorded but not kept: HasUserConsent() goes on returning false, so a test has
    // to look for the recorded call.
    void SetHasUserConsent(bool consent) override { calls.push_back(consent ? "consent yes" : "consent no"); }
    bool HasUserConsent() const override { return false; }

    void LoadAd(AdFormat format, const std::string& unitId) override {
        calls.push_back("load " + unitId);
        UnitScript& s = scripts[unitId];
        if (s.loadFrames < 0) return;
        At(s.loadFrames, [this, format, unitId] {
            // Looked up again because this runs frames after the request, and the script may have
            // changed since. With failLoads 2 the first two answers are failures and the third
            // load succeeds.
            UnitScript& u = scripts[unitId];
            if (u.failLoads > 0) {
                --u.failLoads;
                Fire([&](auto& l) { l.OnAdLoadFailed(format, unitId, 204); });
                return;
            }
            ready.insert(unitId);
            notReadyLeft[unitId] = u.notReadyQueries;
            u.notReadyQueries = 0;  // only the first load is affected
            Fire([&](auto& l) { l.OnAdLoaded(format, unitId); });
        });
    }
    // Asking uses up the countdown, which is why notReadyLeft is mutable: with notReadyQueries 2,
    // the first two queries after the load return false and the third returns true.
    bool IsAdReady(AdFormat, const std::string& unitId) const override {
        if (!ready.count(unitId)) return false;
        auto it = notReadyLeft.find(unitId);
        if (it != notReadyLeft.end() && it->second > 0) {
            --it->second;
            return false;
        }
        return true;
    }
    void ShowAd(AdFormat format, const std::string& unitId) override {
        calls.push_back("show " + unitId);
        UnitScript& s = scripts[unitId];
        // Readiness is not checked here, so a show without a load is answered as well. A negative
        // displayFrames does not mean silence as it does for loads, because At() raises it to 1.
        At(s.displayFrames, [this, format, unitId] {
            UnitScript& u = scripts[unitId];
            if (u.failDisplays > 0) {
                --u.failDisplays;
                Fire([&](auto& l) { l.OnAdDisplayFailed(format, unitId, -4205); });
                return;
            }
            // Only a successful display uses up the advertisement; after a failed one the unit
            // stays ready and can be shown again without a load.
            ready.erase(unitId);
            Fire([&](auto& l) { l.OnAdDisplayed(format, unitId); });
        });
    }
    void CreateBanner(const std::string& unitId, engine::services::BannerPosition) override {
        calls.push_back("create_banner " + unitId);
    }
    void SetBannerBackgroundColor(const std::string& unitId, const engine::Color&) override {
        calls.push_back("banner_colour " + unitId);
    }
    void ShowBanner(const std::string& unitId) override { calls.push_back("show_banner " + unitId); }
    void HideBanner(const std::string& unitId) override { calls.push_back("hide_banner " + unitId); }
    void ShowMediationDebugger() override { calls.push_back("debugger"); }

    /// The player closed the advertisement on screen (after an optional reward).
    void Close(AdFormat format, const std::string& unitId, bool reward = false) {
        // Both callbacks run in the same later tick, the reward first, so a listener knows about
        // the reward by the time it hears of the closing.
        At(0, [this, format, unitId, reward] {
            if (reward) Fire([&](auto& l) { l.OnAdReceivedReward(unitId, "coins", 5); });
            Fire([&](auto& l) { l.OnAdHidden(format, unitId); });
        });
    }
    /// Delivers any callback right now (tests of odd SDK behaviour).
    template <class F>
    void Fire(F&& f) {
        ForEachListener(f);
    }
    // Works on a copy with pending already emptied, because a callback may call LoadAd() or
    // ShowAd() and so append to pending during the loop. Such entries are due one frame later at
    // the earliest and wait for another tick.
    void Tick() {
        ++frame;
        auto due = pending;
        pending.clear();
        for (auto& p : due) {
            if (p.first <= frame)
                p.second();
            else
                pending.push_back(p);
        }
    }

  private:
    // The delay is raised to at least one frame, so an answer never arrives inside the call that
    // asked for it. At frame 10, a delay of 0 or 1 is due at frame 11 and a delay of 3 at frame
    // 13.
    void At(int frames, std::function<void()> f) {
        pending.push_back({frame + std::max(frames, 1), std::move(f)});
    }
    std::vector<std::pair<int, std::function<void()>>> pending;
    std::set<std::string> ready;
    mutable std::map<std::string, int> notReadyLeft;
};

/// Ticks the fake SDK at the start of each frame, as the services module does for the real network.
class FakeSdkModule final : public engine::EngineModule {
  public:
    explicit FakeSdkModule(FakeSdk& sdk) : m_sdk(sdk) {}
    void BeginFrame() override { m_sdk.Tick(); }

  private:
    // Not owned: the SDK object has to outlive the runtime module that ticks it.
    FakeSdk& m_sdk;
};

/// Every advertising event, as short text: "shown_rewarded 1", "info 0 FailedToShowAd", ...
class EventLog final : public kit::IEventListener {
  public:
    std::vector<std::string> lines;
    kit::AdSdkConfiguration lastConfig;

    void Subscribe() {
        for (uint32_t id : Ids()) kit::EventManager::AddListener(this, id);
    }
    void Unsubscribe() {
        for (uint32_t id : Ids()) kit::EventManager::RemoveListener(this, id);
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    void OnEvent(const kit::BaseEvent& e) override {
        using namespace kit;
        // Both tables are indexed by the numeric value of the event's enumeration, so their order
        // has to follow it and a new enumerator needs a new entry here.
        static const char* errors[] = {"FailedToLoadAd", "FailedToShowAd", "FailedToGetReward", "Timeout"};
        static const char* banners[] = {"Loaded", "FailedToLoad", "Clicked"};
        if (auto* x0 = e.As<AdSdkInitEvent>()) {
            lastConfig = x0->config;
            lines.push_back("init");
        } else if (auto* x1 = e.As<AdInfoEvent>()) {
            lines.push_back("info " + std::to_string(x1->adId) + " " + errors[static_cast<int>(x1->error)]);
        } else if (auto* x2 = e.As<AdErrorEvent>()) {
            lines.push_back("error " + std::to_string(x2->adId) + " " + errors[static_cast<int>(x2->error)]);
        } else if (auto* x3 = e.As<AdClosedEvent>()) {
            lines.push_back("closed " + std::to_string(x3->adId));
        } else if (auto* x4 = e.As<RewardedAdShownEvent>()) {
            lines.push_back("shown_rewarded " + std::to_string(x4->adId));
        } else if (auto* x5 = e.As<UnrewardedAdShownEvent>()) {
            lines.push_back("shown_unrewarded " + std::to_string(x5->adId));
        } else if (auto* x6 = e.As<AdUserEarnedRewardEvent>()) {
            lines.push_back("reward " + std::to_string(x6->adId) + " " + std::to_string(x6->amount));
        } else if (auto* x7 = e.As<BannerAdEvent>()) {
            lines.push_back(std::string("banner ") + banners[static_cast<int>(x7->type)]);
        }
    }

  private:
    // Shared by Subscribe() and Unsubscribe() so that the two stay in step. A new event type needs
    // an entry here as well as a branch in OnEvent(); with the branch alone it is not subscribed
    // to.
    static std::vector<uint32_t> Ids() {
        using namespace kit;
        return {EventId<AdSdkInitEvent>(),
                EventId<AdInfoEvent>(),
                EventId<AdErrorEvent>(),
                EventId<AdClosedEvent>(),
                EventId<RewardedAdShownEvent>(),
                EventId<UnrewardedAdShownEvent>(),
                EventId<AdUserEarnedRewardEvent>(),
                EventId<BannerAdEvent>()};
    }
};

}  // namespace adtest
