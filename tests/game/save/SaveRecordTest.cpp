/*
 * Feeds JSON text to ParseSaveRecord and checks what comes back: the record, the `repairs` made to
 * values that could not be kept as they stood, and the `fieldErrors` for values of the wrong
 * shape. `ok` is expected to be false when the text as a whole is no JSON object, while a bad
 * field inside a readable object leaves the rest of the record intact. Several tests send the
 * record on through WriteSaveRecord and parse the result again, to show that repaired and
 * carried-over values are stable across a load and a save.
 */
#include "game/save/SaveRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace game;

namespace {

constexpr int32_t kI32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kI32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr float kFltMax = std::numeric_limits<float>::max();

// One input and its expected outcome; `name` becomes the suffix of the generated test's name, so
// it has to be unique and alphanumeric.
struct RangeCase {
    const char* name;
    const char* fields;        // the inside of a JSON object
    // Compared with the start of the one expected repair entry. Nested fields and list elements
    // are joined with slashes, and list positions count from 0.
    const char* repairedPath;  // empty: nothing needs repair
    std::function<void(const SaveData&)> check;
};

class OutOfRangeNumbers : public ::testing::TestWithParam<RangeCase> {};

TEST_P(OutOfRangeNumbers, AreClampedIntoTheFieldAndReported) {
    const RangeCase& c = GetParam();
    // `fields` is spliced in after two valid members, giving for example {"m_version": 1.2,
    // "m_levelIndex": 3, "m_levelCount": 1e20}. A case must therefore bring no outer braces or
    // leading comma, and must not repeat these two keys.
    const std::string text = std::string("{\"m_version\": 1.2, \"m_levelIndex\": 3, ") + c.fields + "}";
    SaveParseResult r = ParseSaveRecord(text);
    ASSERT_TRUE(r.ok) << r.error;
    // front() on an empty vector would be undefined, but the streamed message is evaluated only
    // when the expectation fails, and then there is an entry.
    EXPECT_TRUE(r.fieldErrors.empty()) << r.fieldErrors.front();
    if (*c.repairedPath) {
        ASSERT_EQ(r.repairs.size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // wording after the path is left open.
        EXPECT_EQ(r.repairs[0].rfind(c.repairedPath, 0), 0u) << r.repairs[0];
    } else {
        EXPECT_TRUE(r.repairs.empty()) << r.repairs.front();
    }
    EXPECT_EQ(r.record.m_levelIndex, 3);  // the rest of the record is read as usual
    c.check(r.record);

    // What the repair produced is itself a value that reads back without any repair.
    SaveParseResult again = ParseSaveRecord(WriteSaveRecord(r.record).dump());
    EXPECT_TRUE(again.repairs.empty());
    EXPECT_TRUE(again.fieldErrors.empty());
}

// The inputs sit at the edges of the types. 1e20 is beyond 64 bits, 5000000000 beyond 32 bits
// only, and 10000000000000000000 fits an unsigned 64-bit integer but not a signed one.
// 9223372036854775808.0 is 2^63, the value the int64 maximum rounds to as a double, so a plain
// "greater than the maximum" test in doubles would let it through. 1e300 is a valid double but
// exceeds a float. The enum cases expect Sword instead of a limit; 4294967296 is 2^32, whose low
// 32 bits are all zero, so truncation would hide the overflow.
INSTANTIATE_TEST_SUITE_P(
    FieldKinds, OutOfRangeNumbers,
    ::testing::Values(
        RangeCase{"Int32Huge", "\"m_levelCount\": 1e20", "/m_levelCount",
                  [](const SaveData& d) { EXPECT_EQ(d.m_levelCount, kI32Max); }},
        RangeCase{"Int32HugeNegative", "\"m_levelCount\": -1e20", "/m_levelCount",
                  [](const SaveData& d) { EXPECT_EQ(d.m_levelCount, kI32Min); }},
        RangeCase{"Int32WrittenAsInteger", "\"m_numCompletedLevels\": 5000000000", "/m_numCompletedLevels",
                  [](const SaveData& d) { EXPECT_EQ(d.m_numCompletedLevels, kI32Max); }},
        RangeCase{"Int32AtItsLimitIsKept", "\"m_levelCount\": 2147483647", "",
                  [](const SaveData& d) { EXPECT_EQ(d.m_levelCount, kI32Max); }},
        RangeCase{"Int64Huge", "\"m_coins\": 1e20", "/m_coins",
                  [](const SaveData& d) { EXPECT_EQ(d.m_coins, kI64Max); }},
        RangeCase{"Int64HugeNegative", "\"m_coins\": -1e20", "/m_coins",
                  [](const SaveData& d) { EXPECT_EQ(d.m_coins, kI64Min); }},
        RangeCase{"Int64PastItsLimitAsUnsigned", "\"m_coins\": 10000000000000000000", "/m_coins",
                  [](const SaveData& d) { EXPECT_EQ(d.m_coins, kI64Max); }},
        RangeCase{"Int64TwoToThe63", "\"m_coins\": 9223372036854775808.0", "/m_coins",
                  [](const SaveData& d) { EXPECT_EQ(d.m_coins, kI64Max); }},
        RangeCase{"Int64AtItsLimitIsKept", "\"m_coins\": 9223372036854775807", "",
                  [](const SaveData& d) { EXPECT_EQ(d.m_coins, kI64Max); }},
        RangeCase{"ListElement", "\"m_completedTutorials\": [1, 1e20, 2]", "/m_completedTutorials/1",
                  [](const SaveData& d) {
                      // The bad element is replaced in place, so the list keeps its length and its
                      // neighbours.
                      EXPECT_EQ(d.m_completedTutorials, (std::vector<int32_t>{1, kI32Max, 2}));
                  }},
        RangeCase{"NestedRecord", "\"m_settings\": {\"sfxOn\": false, \"graphicsQuality\": -1e20}",
                  "/m_settings/graphicsQuality",
                  [](const SaveData& d) {
                      EXPECT_EQ(d.m_settings.graphicsQuality, kI32Min);
                      EXPECT_FALSE(d.m_settings.sfxOn);
                  }},
        RangeCase{"FloatOverflow", "\"m_skinProgress\": 1e300", "/m_skinProgress",
                  [](const SaveData& d) { EXPECT_EQ(d.m_skinProgress, kFltMax); }},
        RangeCase{"FloatOverflowNegative", "\"m_skinProgress\": -1e300", "/m_skinProgress",
                  [](const SaveData& d) { EXPECT_EQ(d.m_skinProgress, -kFltMax); }},
        RangeCase{"EnumPastItsType", "\"m_equippedWeaponType\": 4294967296", "/m_equippedWeaponType",
                  [](const SaveData& d) { EXPECT_EQ(d.m_equippedWeaponType, WeaponType::Sword); }},
        RangeCase{"EnumHugeFloat", "\"m_equippedWeaponType\": -1e20", "/m_equippedWeaponType",
                  [](const SaveData& d) { EXPECT_EQ(d.m_equippedWeaponType, WeaponType::Sword); }}),
    [](const auto& p) { return std::string(p.param.name); });

// JSON has no notation for infinity or NaN, so the writer has to substitute finite numbers and
// report them through the optional second argument.
TEST(SaveRecord, NonFiniteFloatsAreWrittenAsFiniteValues) {
    SaveData d;
    d.m_skinProgress = std::numeric_limits<float>::infinity();
    d.m_version = std::numeric_limits<float>::quiet_NaN();
    std::vector<std::string> repairs;
    engine::Json j = WriteSaveRecord(d, &repairs);
    EXPECT_EQ(repairs.size(), 2u);
    EXPECT_EQ(j.dump().find("null"), std::string::npos) << j.dump();

    SaveParseResult back = ParseSaveRecord(j.dump());
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.fieldErrors.empty());
    // Infinity has a nearest finite value, the largest float; a NaN has none, hence the different
    // expectation on the next line.
    EXPECT_EQ(back.record.m_skinProgress, kFltMax);
    EXPECT_FLOAT_EQ(back.record.m_version, SaveData::kCurrentVersion);  // a NaN takes the new record's value
    // The record handed in is not changed.
    EXPECT_TRUE(std::isinf(d.m_skinProgress));
}

// Known fields are read, and unknown ones travel with the record both at the top level and inside
// m_settings. The file's own version ends up in newerVersion, while m_version becomes the current
// one.
TEST(SaveRecord, NewerVersionKeepsItsFieldsButIsWrittenAsOurs) {
    const char* text = R"({"m_version": 1.7, "m_coins": 55,
        "m_battlePass": {"tier": 12, "claimed": [1, 2]},
        "m_settings": {"sfxOn": false, "hdr": true},
        "m_lastSeenUtc": "2031-02-03"})";
    SaveParseResult r = ParseSaveRecord(text);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.fieldErrors.empty()) << r.fieldErrors.front();
    EXPECT_FLOAT_EQ(r.newerVersion, 1.7f);
    EXPECT_FLOAT_EQ(r.record.m_version, SaveData::kCurrentVersion);
    EXPECT_EQ(r.record.m_coins, 55);
    EXPECT_FALSE(r.record.m_settings.sfxOn);

    // A change after loading shows that known fields are written from the record, not from the
    // text that was read.
    r.record.m_coins = 80;  // play goes on
    engine::Json out = WriteSaveRecord(r.record);
    EXPECT_FLOAT_EQ(out["m_version"].get<float>(), SaveData::kCurrentVersion);
    EXPECT_EQ(out["m_coins"], 80);
    EXPECT_EQ(out["m_battlePass"], engine::Json::parse(R"({"tier": 12, "claimed": [1, 2]})"));
    EXPECT_EQ(out["m_lastSeenUtc"], "2031-02-03");
    EXPECT_EQ(out["m_settings"]["hdr"], true);
    EXPECT_EQ(out["m_settings"]["sfxOn"], false);

    // And they survive any number of further loads and saves.
    SaveParseResult again = ParseSaveRecord(out.dump());
    // The rewritten text carries the current version, so the second load has nothing newer to
    // report and leaves 0.
    EXPECT_EQ(again.newerVersion, 0.0f);
    EXPECT_EQ(WriteSaveRecord(again.record), out);
}

// Only a newer version is replaced: 1.1 goes out as 1.1, and text without the key reads as version
// 0 instead of the current one.
TEST(SaveRecord, OlderVersionsAreWrittenAsTheyAre) {
    SaveParseResult r = ParseSaveRecord(R"({"m_version": 1.1})");
    ASSERT_TRUE(r.ok);
    EXPECT_FLOAT_EQ(WriteSaveRecord(r.record)["m_version"].get<float>(), 1.1f);
    SaveParseResult none = ParseSaveRecord(R"({"m_levelIndex": 2})");
    EXPECT_EQ(none.record.m_version, 0.0f);
}

// With 200000 levels, one call frame per level would exhaust a usual stack. The tower is placed
// under an unknown key, in a known list field and inside the nested settings, to cover these three
// paths.
TEST(SaveRecord, DeeplyNestedValuesAreReadWithoutRecursing) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const std::string text = "{\"m_coins\": 4, \"m_tower\": " + deep + ", \"m_completedTutorials\": " + deep +
                             ", \"m_settings\": {\"m_tower\": " + deep + "}, \"m_shallow\": [[1]]}";
    SaveParseResult r = ParseSaveRecord(text);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.record.m_coins, 4);
    EXPECT_EQ(r.repairs.size(), 2u);      // the two unknown towers are not carried
    EXPECT_EQ(r.fieldErrors.size(), 1u);  // a list of lists is no list of numbers
    engine::Json out = WriteSaveRecord(r.record);
    // Also an unknown key holding nested lists, but a shallow one, so it is kept; it stands after
    // the towers and shows that reading went on past them.
    EXPECT_EQ(out["m_shallow"], engine::Json::parse("[[1]]"));
    EXPECT_FALSE(out.contains("m_tower"));
    EXPECT_FALSE(out["m_settings"].contains("m_tower"));
}

TEST(SaveRecord, TextThatIsNoRecordIsRefused) {
    // Empty text, broken syntax, a list and a string at the top level, a number beyond the range
    // of a double, and bytes that are not UTF-8. Unlike 1e20, which is repaired in its field,
    // 1e400 refuses the whole text.
    for (const char* text : {"", "not json {", "[1, 2]", "\"text\"", "{\"m_coins\": 1e400}", "\xff\xfe{}"}) {
        SCOPED_TRACE(text);
        SaveParseResult r = ParseSaveRecord(text);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.record.m_coins, 0);
    }
}

}  // namespace
