// The pair bookkeeping on its own, with made-up pairs: what enters, stays, exits, ends silently or sleeps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/physics/detail/ContactTracker.h"

using namespace engine::physics_detail;

namespace {

// The first number is a slot and the second its generation, so PackPair(2, 2) further down shares
// kB's slot and is still another collider.
constexpr uint64_t kA = PackPair(1, 1), kB = PackPair(2, 1), kC = PackPair(3, 1), kD = PackPair(4, 7);

/// One step as the gatherer would see it.
struct StepInput {
    std::vector<TrackedPair> found = {};  // pairs touching in this step's manifolds
    // RunSteps adds these to a running set, so a collider named in one step stays gone in the
    // later ones.
    std::set<uint64_t> gone = {};         // colliders removed or disabled before this step
    std::set<uint64_t> asleep = {};       // colliders resting (a pair sleeps when both sides do)
};

std::string Name(uint64_t packed) {
    return packed == kA ? "A" : packed == kB ? "B" : packed == kC ? "C" : packed == kD ? "D" : "?";
}

// The sides are written in the order the tracker reports them, so "enter AB" also pins that order,
// even when the pair was found as B and A too.
std::string Describe(const PendingContact& e) {
    const char* kind = e.type == ContactEvent::ContactEnter   ? "enter"
                       : e.type == ContactEvent::ContactExit  ? "exit"
                       : e.type == ContactEvent::TriggerEnter ? "trigger enter"
                                                              : "trigger exit";
    return std::string(kind) + " " + Name(e.a) + Name(e.b);
}

/// Runs the steps and returns each step's events, as "enter AB" and so on.
std::vector<std::vector<std::string>> RunSteps(const std::vector<StepInput>& steps, ContactTracker& tracker) {
    std::vector<std::vector<std::string>> all;
    std::set<uint64_t> gone;
    for (const StepInput& s : steps) {
        gone.insert(s.gone.begin(), s.gone.end());
        std::vector<TrackedPair> now = s.found;
        std::vector<PendingContact> events;
        // The first callback tells whether a collider is still there, the second whether a pair
        // sleeps. Both sides must rest: with only kA asleep, a missing AB exits.
        tracker.Update(
            now, [&](uint64_t c) { return gone.count(c) == 0; },
            [&](const TrackedPair& p) { return s.asleep.count(p.a) && s.asleep.count(p.b); }, events);
        std::vector<std::string> names;
        for (const PendingContact& e : events) names.push_back(Describe(e));
        // A quiet step adds an empty list, which keeps the index in the result equal to the step's
        // index.
        all.push_back(names);
    }
    return all;
}

// A pair missing from a step can go three ways: an exit if both colliders are there and not both
// resting, silence if one of them is gone, and no change if both rest.
TEST(ContactTrackerTest, PairsEnterStayAndExit) {
    struct Case {
        const char* what;
        std::vector<StepInput> steps;
        std::vector<std::vector<std::string>> events;
    };
    const TrackedPair ab{kA, kB}, ba{kB, kA}, ac{kA, kC}, abTrigger{kA, kB, true};
    // The braces of a step fill found, gone and asleep in that order: {{}, {}, {kA, kB}} is a step
    // where nothing touches and both colliders rest, while {{ac}, {kB}} finds AC after B went
    // away.
    const std::vector<Case> cases = {
        {"enter once, stay quiet, exit once",
         {{{ab}}, {{ab}}, {{ab}}, {{}}, {{}}},
         {{"enter AB"}, {}, {}, {"exit AB"}, {}}},
        {"the same pair seen twice, either way round, is one pair",
         {{{ab, ba, ab}}, {{ba}}},
         {{"enter AB"}, {}}},
        {"several pairs come out ordered by pair",
         {{{ac, ab}}, {{ac}}},
         {{"enter AB", "enter AC"}, {"exit AB"}}},
        {"a pair that becomes a trigger exits as a contact and enters as a trigger",
         {{{ab}}, {{abTrigger}}, {{}}},
         {{"enter AB"}, {"exit AB", "trigger enter AB"}, {"trigger exit AB"}}},
        {"a pair whose collider went away ends without an exit",
         {{{ab, ac}}, {{ac}, {kB}}, {{}}},
         {{"enter AB", "enter AC"}, {}, {"exit AC"}}},
        {"a sleeping pair stays touching until it wakes apart",
         {{{ab}}, {{}, {}, {kA, kB}}, {{}, {}, {kA, kB}}, {{}}},
         {{"enter AB"}, {}, {}, {"exit AB"}}},
        {"one side resting is not enough to keep a missing pair",
         {{{ab}}, {{}, {}, {kA}}},
         {{"enter AB"}, {"exit AB"}}},
        {"a pair found again after sleeping does not enter twice",
         {{{ab}}, {{}, {}, {kA, kB}}, {{ab}}},
         {{"enter AB"}, {}, {}}},
    };
    for (const Case& c : cases) {
        // A new tracker for each row, since pairs left touching by one row would change the events
        // of the next.
        ContactTracker tracker;
        EXPECT_EQ(RunSteps(c.steps, tracker), c.events) << c.what;
    }
}

TEST(ContactTrackerTest, SlotReusedByANewColliderIsANewPair) {
    // D sits in B's old slot (2) with a new generation: B's pair ends silently, D's enters.
    const uint64_t reused = PackPair(2, 2);
    ContactTracker tracker;
    std::vector<TrackedPair> now = {{kA, kB}};
    std::vector<PendingContact> events;
    // B is gone only for the second update; the first must see it live so that AB can enter.
    auto live = [&](uint64_t c) { return c != kB; };
    auto awake = [](const TrackedPair&) { return false; };
    tracker.Update(
        now, [](uint64_t) { return true; }, awake, events);
    ASSERT_EQ(events.size(), 1u);
    events.clear();
    now = {{kA, reused}};
    tracker.Update(now, live, awake, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, ContactEvent::ContactEnter);
    EXPECT_EQ(events[0].b, reused);
    EXPECT_EQ(tracker.Touching().size(), 1u);
}

// Both updates call the pair asleep, so the second one, which finds nothing, carries AB over
// instead of ending it.
TEST(ContactTrackerTest, EntersKeepTheirManifoldAndCarriedPairsDoNot) {
    ContactTracker tracker;
    std::vector<TrackedPair> now = {{kA, kB, false, 5}};
    std::vector<PendingContact> events;
    tracker.Update(
        now, [](uint64_t) { return true; }, [](const TrackedPair&) { return true; }, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].manifold, 5);
    now.clear();
    events.clear();
    tracker.Update(
        now, [](uint64_t) { return true; }, [](const TrackedPair&) { return true; }, events);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(tracker.Touching().size(), 1u);
    // Index 5 belonged to the earlier step's manifolds. The carried pair has none in this step,
    // and -1 marks that.
    EXPECT_EQ(tracker.Touching()[0].manifold, -1);
}

}  // namespace
