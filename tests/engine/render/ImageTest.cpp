/*
 * Checks that small images survive PNG encoding and decoding unchanged, and that input which
 * cannot be decoded is refused with a logged message.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

TEST(ImageTest, PngRoundTripKeepsRowsBottomUp) {
    Image img(3, 2);
    img.Set(0, 0, {255, 0, 0, 255});  // bottom-left
    img.Set(2, 1, {0, 0, 255, 128});  // top-right
    std::string png = img.EncodePng();
    ASSERT_FALSE(png.empty());
    auto back = Image::DecodePng(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Pixels(), img.Pixels());
    EXPECT_EQ(back->At(2, 1), (Rgba8{0, 0, 255, 128}));
    EXPECT_EQ(back->At(9, 9), Rgba8{}) << "outside reads as transparent";
}

TEST(ImageTest, BadPngIsRefusedWithALogLine) {
    LogCapture log;
    EXPECT_FALSE(Image::DecodePng("not a png"));
    // Forty bytes hold the 8-byte signature and the 25-byte header chunk but cut the next chunk
    // short, so this fails later than the text above.
    std::string truncated = Image(8, 8, {1, 2, 3, 4}).EncodePng().substr(0, 40);
    EXPECT_FALSE(Image::DecodePng(truncated));
    EXPECT_FALSE(Image::ReadPng("/no/such/file.png"));
    EXPECT_GE(log.Lines().size(), 3u);
    EXPECT_TRUE(Image().EncodePng().empty());
}

}  // namespace
