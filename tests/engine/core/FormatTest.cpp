/*
 * Pins the text that Format produces for integers, floating-point values, separators and braces.
 * The number format is shared state, so the fixture installs fixed separators before each test and
 * restores the former ones afterwards.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using engine::Format;

namespace {

class FormatTest : public ::testing::Test {
  protected:
    void SetUp() override {
        saved = engine::CurrentNumberFormat();
        engine::CurrentNumberFormat() = {",", "."};
    }
    void TearDown() override { engine::CurrentNumberFormat() = saved; }
    engine::NumberFormat saved;
};

TEST_F(FormatTest, IntegersKeepEveryDigit) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* format;
        int64_t value;
        const char* expected;
    };
    // The smallest int64_t is included because its magnitude does not fit in the same type: plain
    // negation would overflow.
    const Case cases[] = {
        {"{0:n0}", 0, "0"},
        {"{0:n0}", 999, "999"},
        {"{0:n0}", 1234567, "1,234,567"},
        {"{0:n0}", -1234567, "-1,234,567"},
        // Above 2^53 a double would round these.
        {"{0:n0}", (int64_t{1} << 53) + 1, "9,007,199,254,740,993"},
        {"{0:n0}", kMax, "9,223,372,036,854,775,807"},
        {"{0:n0}", kMin, "-9,223,372,036,854,775,808"},
        {"{0:N2}", 1234, "1,234.00"},
        {"{0:F1}", kMax, "9223372036854775807.0"},
        {"{0:D3}", 7, "007"},
        {"{0:D3}", -7, "-007"},
        {"{0:d}", kMax - 1, "9223372036854775806"},
        {"{0:00}", 5, "05"},
        {"{0:0.0}", 5, "5.0"},
        {"{0}", kMin, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(Format(c.format, c.value), c.expected);
    }
    // This value lies above the int64_t range, so a detour through a signed type would change the
    // digits.
    EXPECT_EQ(Format("{0:n0}", std::numeric_limits<uint64_t>::max()), "18,446,744,073,709,551,615");
}

TEST_F(FormatTest, FloatsRoundToTheAskedDecimals) {
    EXPECT_EQ(Format("{0:n0}", 1234.6), "1,235");
    EXPECT_EQ(Format("{0:N2}", -1234.5), "-1,234.50");
    EXPECT_EQ(Format("{0:F2}", 3.14159f), "3.14");
    EXPECT_EQ(Format("{0:00}", 7.0), "07");
    EXPECT_EQ(Format("{0:0.00}", 1.5), "1.50");
}

TEST_F(FormatTest, LocaleSeparatorsApplyToGroupedFormatsOnly) {
    engine::CurrentNumberFormat() = {".", ","};
    EXPECT_EQ(Format("{0:n0}", int64_t{1234567}), "1.234.567");
    EXPECT_EQ(Format("{0:N1}", int64_t{1234}), "1.234,0");
    // F neither groups nor takes the configured decimal separator: the point stays although a
    // comma is set.
    EXPECT_EQ(Format("{0:F1}", int64_t{1234}), "1234.0");
}

TEST_F(FormatTest, PlaceholdersAndBraces) {
    EXPECT_EQ(Format("{0}/{1}", 3, 10), "3/10");
    // Doubled braces stand for literal ones: the outer pairs become { and }, and the inner pair is
    // the placeholder.
    EXPECT_EQ(Format("{{{0}}}", 1), "{1}");
    // An index without an argument and a name that is not a number both stay in the text as
    // written.
    EXPECT_EQ(Format("{2} {x}", 1), "{2} {x}");
    EXPECT_EQ(Format("{0}", true), "True");
    // An absurd decimal count is capped instead of building a huge string.
    EXPECT_EQ(Format("{0:n1000}", 1).size(), 1u + 1u + 99u);
}

}  // namespace
