/*
 * Checks how UTF-8 text is decoded and how the default font measures and lays it out. The decoding
 * test is a plain table and needs no font; the others share a fixture that fetches the font before
 * each test and skips when there is none. Expected positions and box sizes are mostly derived from
 * widths measured with the same font, so little depends on exact glyph metrics. Layout coordinates
 * grow upwards from the bottom of the box.
 */
#include <gtest/gtest.h>

#include "engine/render/Text.h"

using namespace engine;

namespace {

TEST(TextTest, DecodesUtf8AndReplacesMalformedBytes) {
    struct Case {
        const char* text;
        std::vector<uint32_t> expected;
    };
    // Each byte of a broken sequence gives its own U+FFFD, so the cut-off pair after "x" yields
    // two. The literal "a\xFF" "b" is split because b would otherwise be read as another hex digit
    // of the escape.
    const Case cases[] = {
        {"Abc", {'A', 'b', 'c'}},
        {"Größe", {'G', 'r', 0xF6, 0xDF, 'e'}},
        {"\xC3\x84\xC3\x96\xC3\x9C", {0xC4, 0xD6, 0xDC}},  // ÄÖÜ
        {"\xE2\x82\xAC", {0x20AC}},                        // euro sign
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"a\xFF"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},        // overlong '/'
        {"x\xE2\x82", {'x', 0xFFFD, 0xFFFD}},  // cut short at the end
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

class FontTest : public ::testing::Test {
  protected:
    // Skipping in SetUp keeps the test body from running, so the tests use font without checking
    // it for null.
    void SetUp() override {
        font = Font::Default();
        if (!font) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    float Width(const char* s, float size = 32) { return font->Measure(s, size).x; }
    FontPtr font;
};

TEST_F(FontTest, UmlautsGetGlyphsInTheAtlas) {
    TextSettings s;
    s.fontSize = 32;
    TextLayout l = font->Layout("äöüß", s);
    // The four letters take eight bytes in UTF-8, so a count of 4 shows that layout works on code
    // points.
    ASSERT_EQ(l.glyphs.size(), 4u);
    for (const GlyphQuad& g : l.glyphs) {
        EXPECT_GT(g.max.x - g.min.x, 5);
        EXPECT_GT(g.uvMax.x, g.uvMin.x);
    }
    // The glyph pixels are really in the atlas.
    const auto& data = font->Atlas()->Data();
    const GlyphQuad& g = l.glyphs[0];
    // The width scales both u and v, so the scan relies on a square atlas holding one value per
    // pixel, row by row.
    int w = font->Atlas()->Width(), nonzero = 0;
    for (int y = int(g.uvMin.y * w); y < int(g.uvMax.y * w); ++y)
        for (int x = int(g.uvMin.x * w); x < int(g.uvMax.x * w); ++x) nonzero += data[size_t(y) * w + x] > 0;
    EXPECT_GT(nonzero, 20);
}

TEST_F(FontTest, KerningTightensPairs) {
    if (!font->HasKerning()) GTEST_SKIP() << "font without a kerning table";
    EXPECT_LT(font->Kerning('A', 'V', 32), 0);
    // The half unit of margin keeps a mere rounding difference from passing as kerning.
    EXPECT_LT(Width("AV"), Width("A") + Width("V") - 0.5f);
    EXPECT_NEAR(Width("HH"), 2 * Width("H"), 0.01f) << "no kerning between straight stems";
}

TEST_F(FontTest, AlignmentPlacesLinesInTheBox) {
    TextSettings s;
    s.fontSize = 20;
    s.boxSize = {300, 100};
    struct Case {
        TextAnchor anchor;
        float expectLeft;  // where the line's left edge should be, relative to the free space
        float expectTopGap;
    };
    float w = Width("Hello", 20);
    // The room left beside the line. If the word were 50 wide, 250 would be free and the centred
    // line would start at 125.
    float free = 300 - w;
    for (auto [anchor, left, col] : {std::tuple{TextAnchor::UpperLeft, 0.0f, 0},
                                     {TextAnchor::MiddleCenter, 0.5f, 1},
                                     {TextAnchor::LowerRight, 1.0f, 2}}) {
        s.alignment = anchor;
        TextLayout l = font->Layout("Hello", s);
        ASSERT_FALSE(l.glyphs.empty());
        // Relies on the glyphs coming in reading order, so the first one marks the line's left
        // edge.
        float minX = l.glyphs.front().min.x, maxX = l.glyphs.back().max.x;
        float minY = 1e9f, maxY = -1e9f;
        for (auto& g : l.glyphs) {
            minY = std::min(minY, g.min.y);
            maxY = std::max(maxY, g.max.y);
        }
        EXPECT_NEAR(minX, free * left, 3.0f) << int(anchor);
        EXPECT_GE(minY, -0.5f);
        EXPECT_LE(maxY, 100.5f);
        // The third tuple value picks the vertical check that fits the anchor.
        if (col == 0) {
            EXPECT_GT(maxY, 80) << "upper: near the top";
        }
        if (col == 1) {
            EXPECT_NEAR((minY + maxY) / 2, 50, 6) << "middle";
        }
        if (col == 2) {
            EXPECT_LT(minY, 10) << "lower: near the bottom";
        }
        (void)maxX;
    }
}

TEST_F(FontTest, WrapsAtSpacesToFitTheWidth) {
    TextSettings s;
    s.fontSize = 20;
    // Two units wider than "one two", too little for another word. The zero height does not limit
    // the number of lines.
    s.boxSize = {Width("one two", 20) + 2, 0};
    TextLayout l = font->Layout("one two three four", s);
    EXPECT_EQ(l.lineCount, 3);  // "one two" / "three" / "four"
    for (auto& g : l.glyphs) EXPECT_LE(g.max.x, s.boxSize.x + 1);
    s.wrap = false;
    EXPECT_EQ(font->Layout("one two three four", s).lineCount, 1);
    EXPECT_EQ(font->Layout("a\nb\n\nc", s).lineCount, 4) << "hard breaks, empty lines kept";
    // A word longer than the box breaks inside.
    s.wrap = true;
    s.boxSize = {Width("abc", 20) + 1, 0};
    // About three letters fit on a line, so ten need at least three lines, with slack for narrow
    // letters.
    EXPECT_GE(font->Layout("abcdefghij", s).lineCount, 3);
}

TEST_F(FontTest, TruncateDropsLinesBelowTheBox) {
    TextSettings s;
    s.fontSize = 20;
    // Room for two and a half lines: a and b fit whole, while c and d are dropped. Line numbers
    // start at 0, so the highest one left is 1.
    s.boxSize = {500, font->LineHeight(20) * 2.5f};
    s.truncate = true;
    TextLayout l = font->Layout("a\nb\nc\nd", s);
    int maxLine = 0;
    for (auto& g : l.glyphs) maxLine = std::max(maxLine, g.line);
    EXPECT_EQ(maxLine, 1);
    EXPECT_EQ(l.lineCount, 4) << "the full size is still reported";
}

TEST_F(FontTest, SizesScaleLinearly) {
    EXPECT_NEAR(Width("Sliceway", 40), 2 * Width("Sliceway", 20), 0.5f);
    EXPECT_NEAR(font->LineHeight(30), 3 * font->LineHeight(10), 1e-3f);
    EXPECT_EQ(Width("", 20), 0);
    // The braces fill the first member, so this check relies on the font size being declared
    // first.
    EXPECT_TRUE(font->Layout("abc", TextSettings{0}).glyphs.empty()) << "size 0 draws nothing";
}

}  // namespace
