/*
 * Pins down how money amounts are shortened to text, how a number counts towards a target over
 * time, and how the currency display combines that count with a start delay and tick sounds or
 * events. The first two parts are plain value tests driven by explicit time steps, while the
 * display runs in a scene and advances by whole frames.
 */
#include <gtest/gtest.h>

#include "engine/ui/UiFixture.h"
#include "kit/ui/CurrencyDisplayManager.h"
#include "kit/ui/NumberFormat.h"
#include "kit/ui/UINumberTextAnimator.h"

namespace {

TEST(FormatLongNumber, ShortensFromTenThousandOnWithThreeDigits) {
    // Digits are cut off, not rounded: 99999 stays at 99.9K and 999999 at 999K. INT64_MIN is
    // included because its magnitude does not fit in an int64_t, so simply negating it would
    // overflow.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "0"},
        {1234, "1234"},
        {9999, "9999"},
        {10000, "10.0K"},
        {12345, "12.3K"},
        {99999, "99.9K"},
        {123456, "123K"},
        {999999, "999K"},
        {1234567, "1.23M"},
        {12345678, "12.3M"},
        {1234567890, "1.23B"},
        {-12345, "-12.3K"},
        {INT64_MIN, "-9223Q"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(kit::FormatLongNumber(value), text) << value;
}

TEST(UINumberTextAnimator, CountsToTheExactTargetAndATargetEqualToTheValueStartsNothing) {
    kit::UINumberTextAnimator a(7, true, 1.0f, 0.001f);
    a.SetTargetValue(7);
    a.StepBy(0.1f);
    EXPECT_TRUE(a.IsDone());
    EXPECT_EQ(a.Text(), "7");
    a.SetTargetValue(1007);
    a.StepBy(0.5f);
    // Half of the 1 s duration covers half of the 1000 to go: 7 + 500 = 507.
    EXPECT_NEAR(a.CurrentValue(), 507, 1);
    // A new target mid-count continues from where the count is.
    a.SetTargetValue(2007);
    a.StepBy(0.5f);
    EXPECT_NEAR(a.CurrentValue(), 507 + (2007 - 507) * 0.5, 1);
    // The new target began a fresh 1 s count, so 0.5 + 0.6 s overshoots it and the value must stop
    // exactly at 2007.
    a.StepBy(0.6f);
    EXPECT_EQ(a.CurrentValue(), 2007);
    EXPECT_EQ(a.Text(), "2007");
}

class CurrencyDisplayTest : public test::UiTest {};

TEST_F(CurrencyDisplayTest, GainCountsUpAfterItsDelayToTheExactAmountWithTicks) {
    auto& go = engine::GameObject::Create("Coins");
    auto& display = go.AddComponent<kit::CurrencyDisplayManager>();
    display.m_flyerSpawnEnabled = false;
    display.Create(1000, nullptr);
    // The first number is the new total and the second the signed change, so 1050 and 50 follow
    // from the 1000 given to Create.
    display.OnCurrencyAdded({1050, 50, 0});
    Frames(57);  // 0.95 s: still waiting for the text delay of 1 s
    EXPECT_EQ(display.CurrentValue(), 1000);
    EXPECT_EQ(display.TickCount(), 0);
    Frames(33);  // 1.5 s: halfway through the count
    EXPECT_GT(display.CurrentValue(), 1000);
    EXPECT_LT(display.CurrentValue(), 1050);
    Frames(40);
    EXPECT_EQ(display.CurrentValue(), 1050);
    int ticks = display.TickCount();
    EXPECT_GT(ticks, 5) << "one tick every 0.05 s while counting";
    Frames(30);
    EXPECT_EQ(display.TickCount(), ticks) << "no ticks once the count is done";
}

TEST_F(CurrencyDisplayTest, SpendingCountsDownSilentlyAndASecondGainFlushesTheFirst) {
    auto& go = engine::GameObject::Create("Coins");
    auto& display = go.AddComponent<kit::CurrencyDisplayManager>();
    display.m_flyerSpawnEnabled = false;
    display.Create(500, nullptr);
    display.OnCurrencyAdded({400, -100, 0});
    Frames(90);
    EXPECT_EQ(display.CurrentValue(), 400);
    EXPECT_EQ(display.TickCount(), 0);
    display.OnCurrencyAdded({450, 50, 0});
    // This gain arrives while the first still waits for its delay. The first target, 450, is
    // applied immediately and 470 takes over the wait.
    display.OnCurrencyAdded({470, 20, 0});
    EXPECT_EQ(display.TargetValue(), 450) << "the first gain's target applies at once";
    Frames(150);
    EXPECT_EQ(display.CurrentValue(), 470);
}

}  // namespace
