#pragma once
// Text: a FreeType glyph atlas and a layout that turns UTF-8 into positioned glyph quads. The UI toolkit
// and world texts both draw with it. Main thread only.
//
//   auto font = engine::Font::Default();               // DejaVu Sans
//   engine::TextSettings s;
//   s.fontSize = 32;  s.alignment = engine::TextAnchor::MiddleCenter;  s.boxSize = {300, 80};
//   engine::TextLayout layout = font->Layout("Größe", s);
//   drawList.AddText(layout, font->Atlas(), {x, y}, engine::Color::White());
//
// Units: font sizes and layout coordinates are in the caller's units (pixels for the UI). Glyphs are
// rasterised at the nearest whole pixel size, so text stays sharp when a unit is a pixel.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

struct TextSettings {
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Multiplies the font's line height.
    float lineSpacing = 1.0f;
    /// Width and height of the box the text is placed in. A width of 0 means no wrapping and no
    /// horizontal limit; a height of 0 places lines from the anchor without a vertical limit.
    Vec2 boxSize{0, 0};
    /// Break lines at spaces (and inside words longer than the box) to fit the box width.
    bool wrap = true;
    /// Drop lines that do not fit the box height.
    bool truncate = false;
};

/// One glyph to draw. Positions are relative to the box's bottom-left corner, y up.
struct GlyphQuad {
    Vec2 min, max;
    Vec2 uvMin, uvMax;
    uint32_t codepoint = 0;
    int line = 0;
    int charIndex = 0;  ///< index of the codepoint in the decoded text
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;
    /// Extent of the laid-out lines (widest line, lines * line height), before any truncation.
    Vec2 size{0, 0};
    int lineCount = 0;
    /// Atlas generation the uvs refer to; re-layout when Font::AtlasGeneration() differs.
    uint64_t atlasGeneration = 0;
};

class Font {
  public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// DejaVu Sans from fonts-dejavu-core, loaded once. Null (logged) when the file is missing.
    static std::shared_ptr<Font> Default();
    /// A TrueType/OpenType file; null (logged) when it cannot be read.
    static std::shared_ptr<Font> Load(const std::filesystem::path& file);

    TextLayout Layout(std::string_view utf8, const TextSettings& settings);
    /// Width and height the text needs at `fontSize`, wrapped at `maxWidth` when it is above 0.
    Vec2 Measure(std::string_view utf8, float fontSize, float maxWidth = 0);

    float LineHeight(float fontSize) const;
    float Ascender(float fontSize) const;
    float Descender(float fontSize) const;  ///< negative: below the baseline
    /// Horizontal advance of one codepoint, kerning not included.
    float Advance(uint32_t codepoint, float fontSize);
    /// Kerning adjustment between two codepoints (usually negative or 0).
    float Kerning(uint32_t left, uint32_t right, float fontSize);
    bool HasKerning() const;

    /// Alpha8 atlas all glyph uvs refer to. Its size is fixed; when it is full it is cleared and
    /// AtlasGeneration() increases, so cached layouts know to lay out again.
    const TexturePtr& Atlas() const { return m_atlas; }
    uint64_t AtlasGeneration() const { return m_generation; }
    const std::string& Name() const { return m_name; }

  private:
    struct Impl;
    struct Glyph;
    Font();
    const Glyph* GetGlyph(uint32_t codepoint, int pixelSize);

    std::unique_ptr<Impl> m_impl;
    TexturePtr m_atlas;
    uint64_t m_generation = 1;
    std::string m_name;
};
using FontPtr = std::shared_ptr<Font>;

/// Codepoints of UTF-8 text; malformed bytes become U+FFFD.
std::vector<uint32_t> DecodeUtf8(std::string_view utf8);

/// "fonts/<name>" resolves to a .ttf or .otf file under the content roots; "fonts/default" is DejaVu Sans.
template <>
struct AssetLoader<Font> {
    static std::shared_ptr<Font> Load(const std::string& id, LoadContext& ctx);
};
/// Font fields read an asset id; null or "" gives the default font.
template <>
struct FieldCodec<FontPtr> {
    static bool Read(const Json& v, FontPtr& out, LoadContext& ctx);
    static void Write(const FontPtr& v, Json& out);
    static void Copy(FontPtr& d, const FontPtr& s, CloneContext&) { d = s; }
};

}  // namespace engine
