/*
 * Loads fonts through FreeType, rasterises glyphs on demand into one shared atlas texture and lays
 * out UTF-8 text as textured quads. Layout decodes the string, breaks it into lines using unscaled
 * font metrics, then places the glyphs that GetGlyph fetches or draws. When the atlas is full,
 * GetGlyph empties it and raises the generation; Layout then runs once more, and holders of older
 * layouts must compare generations and lay out again. Metrics are cached per codepoint and glyph
 * bitmaps per pixel size. The asset loader and field codec at the end connect fonts to content ids
 * and JSON.
 */
#include "engine/render/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {
// If this file can't be loaded, Font::Default returns null and callers have to cope with having no
// font.
constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kAtlasSize = 1024;
// Empty texels between glyphs, so that filtered sampling at a quad's edge does not pick up a
// neighbour.
constexpr int kPadding = 1;
// Larger sizes are rasterised at this limit and enlarged through the quads.
constexpr int kMaxPixelSize = 256;
constexpr uint32_t kReplacement = 0xFFFD;
}  // namespace

// Decodes to codepoints without ever failing. A malformed sequence yields U+FFFD and advances by a
// single byte, so decoding picks up again at the next valid lead byte. Example: E2 82 AC starts
// with 2, becomes 0x82 after the second byte and 0x20AC after the third.
std::vector<uint32_t> DecodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    // Each codepoint takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int extra;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // i + extra is the index of the last continuation byte, so it must lie inside the string
        // before the loop below reads it.
        if (i + extra >= s.size()) {  // truncated sequence
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Reject overlong forms, surrogates and values past U+10FFFF.
        static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF decodes to 0x2F, below kMin[1] = 0x80, and is refused. Only C0 is skipped; AF is
        // no lead byte and gives a second replacement.
        if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

// Measured at the integer raster size; Layout scales the values to the requested font size.
struct Font::Glyph {
    int x = 0, y = 0, w = 0, h = 0;  // atlas rectangle (bottom-up rows)
    int bearingX = 0, bearingY = 0;  // pixels from the pen to the bitmap's left and top edges
    float advance = 0;               // pixels, unhinted
};

struct Font::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int currentPixelSize = 0;
    // Keyed by pixel size in the high 32 bits and codepoint in the low 32.
    std::unordered_map<uint64_t, Glyph> glyphs;
    // Metrics in font units do not depend on the size: cache them once.
    std::unordered_map<uint32_t, long> advances;
    // Keyed by the ordered pair, left codepoint in the high half: "AV" and "VA" are separate
    // entries.
    std::unordered_map<uint64_t, long> kerning;
    // Glyphs are packed in rows: the pen marks the next free spot and rowHeight the tallest glyph
    // of the current row.
    int penX = kPadding, penY = kPadding, rowHeight = 0;
    // Set by GetGlyph when it empties the atlas; Layout clears it before each attempt and reads it
    // afterwards.
    bool resetDuringLayout = false;

    // The face belongs to the library and must go first. The checks cover a Load that stopped
    // halfway.
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    void SetPixelSize(int px) {
        // Starts at 0 while requested sizes are at least 1, so the first call does set the size.
        if (px != currentPixelSize) {
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px));
            currentPixelSize = px;
        }
    }
    float UnitsToSize(long units, float fontSize) const {
        // With 2048 units per em, 1024 units at font size 32 are 16 pixels.
        return static_cast<float>(units) * fontSize / static_cast<float>(face->units_per_EM);
    }
};

Font::Font() : m_impl(std::make_unique<Impl>()) {}
Font::~Font() = default;

// Returns null after logging when any step fails; dropping the half-built font releases what
// FreeType had already opened.
std::shared_ptr<Font> Font::Load(const std::filesystem::path& file) {
    std::shared_ptr<Font> font(new Font());
    Impl& im = *font->m_impl;
    if (FT_Init_FreeType(&im.library) != 0) {
        LogError("Cannot initialise FreeType");
        return nullptr;
    }
    if (FT_New_Face(im.library, file.c_str(), 0, &im.face) != 0) {
        LogError("Cannot load font {0}", file.string());
        return nullptr;
    }
    // Metrics are read in font units and divided by units_per_EM, which has a meaning only for
    // scalable faces.
    if (!FT_IS_SCALABLE(im.face)) {
        LogError("Font {0} is not scalable", file.string());
        return nullptr;
    }
    FT_Select_Charmap(im.face, FT_ENCODING_UNICODE);
    font->m_name = file.stem().string();
    font->m_atlas = Texture::CreateAlpha(kAtlasSize, kAtlasSize);
    font->m_atlas->name = "font atlas " + font->m_name;
    return font;
}

std::shared_ptr<Font> Font::Default() {
    // Loaded on first use and then kept. A failed load is kept as well, so it is not tried again.
    static std::shared_ptr<Font> font = Load(kDefaultFontPath);
    return font;
}

float Font::LineHeight(float fontSize) const {
    return m_impl->UnitsToSize(m_impl->face->height, fontSize);
}
float Font::Ascender(float fontSize) const {
    return m_impl->UnitsToSize(m_impl->face->ascender, fontSize);
}
float Font::Descender(float fontSize) const {
    return m_impl->UnitsToSize(m_impl->face->descender, fontSize);
}
bool Font::HasKerning() const {
    return FT_HAS_KERNING(m_impl->face);
}

float Font::Advance(uint32_t codepoint, float fontSize) {
    // The entry starts at 0 and stays so if FreeType reports an error, which means a failure is
    // not retried.
    auto [it, added] = m_impl->advances.try_emplace(codepoint, 0);
    if (added) {
        FT_UInt index = FT_Get_Char_Index(m_impl->face, codepoint);
        FT_Fixed adv = 0;
        if (FT_Get_Advance(m_impl->face, index, FT_LOAD_NO_SCALE, &adv) == 0)
            it->second = static_cast<long>(adv);
    }
    return m_impl->UnitsToSize(it->second, fontSize);
}

float Font::Kerning(uint32_t left, uint32_t right, float fontSize) {
    if (!HasKerning()) return 0;
    auto [it, added] = m_impl->kerning.try_emplace((static_cast<uint64_t>(left) << 32) | right, 0);
    if (added) {
        FT_Vector delta{0, 0};
        FT_UInt a = FT_Get_Char_Index(m_impl->face, left), b = FT_Get_Char_Index(m_impl->face, right);
        // Unscaled kerning comes back in font units, so one cached value serves every size.
        if (FT_Get_Kerning(m_impl->face, a, b, FT_KERNING_UNSCALED, &delta) == 0) it->second = delta.x;
    }
    return m_impl->UnitsToSize(it->second, fontSize);
}

// Returns the cached glyph or rasterises it into the atlas; null if FreeType fails or the bitmap
// can't fit. The pointer survives later insertions into the map but not an atlas restart, so use
// it before asking for another glyph.
const Font::Glyph* Font::GetGlyph(uint32_t codepoint, int pixelSize) {
    uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codepoint;
    if (auto it = m_impl->glyphs.find(key); it != m_impl->glyphs.end()) return &it->second;

    Impl& im = *m_impl;
    im.SetPixelSize(pixelSize);
    FT_UInt index = FT_Get_Char_Index(im.face, codepoint);
    // A codepoint the font lacks is drawn as U+FFFD; if that is absent too, index 0 selects the
    // font's own missing-glyph shape.
    if (index == 0 && codepoint != kReplacement) index = FT_Get_Char_Index(im.face, kReplacement);
    if (FT_Load_Glyph(im.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
    FT_GlyphSlot slot = im.face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    Glyph g;
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    g.bearingX = slot->bitmap_left;
    g.bearingY = slot->bitmap_top;
    // FreeType gives this advance in 16.16 fixed point: 688128 / 65536 = 10.5 pixels.
    g.advance = static_cast<float>(slot->linearHoriAdvance) / 65536.0f;

    // Blank glyphs such as the space take no atlas room but are still cached for their advance.
    if (g.w > 0 && g.h > 0) {
        if (g.w + 2 * kPadding > kAtlasSize || g.h + 2 * kPadding > kAtlasSize) return nullptr;
        // Starts a new row when the glyph would cross the right edge: at penX 1000 a 30 pixel
        // glyph needs 1031 > 1024.
        if (im.penX + g.w + kPadding > kAtlasSize) {
            im.penX = kPadding;
            im.penY += im.rowHeight + kPadding;
            im.rowHeight = 0;
        }
        if (im.penY + g.h + kPadding > kAtlasSize) {
            // Full: start over. Layouts made before see the new generation and lay out again.
            im.glyphs.clear();
            // Clears old pixels, which would otherwise show in the padding around the new glyphs.
            std::fill(m_atlas->Data().begin(), m_atlas->Data().end(), 0);
            im.penX = im.penY = kPadding;
            im.rowHeight = 0;
            ++m_generation;
            // Quads already placed by the running Layout now refer to erased texels, so it has to
            // start again.
            im.resetDuringLayout = true;
        }
        g.x = im.penX;
        g.y = im.penY;
        im.penX += g.w + kPadding;
        im.rowHeight = std::max(im.rowHeight, g.h);
        // FreeType rows run top-down; the atlas is bottom-up.
        auto& data = m_atlas->Data();
        for (int row = 0; row < g.h; ++row) {
            const unsigned char* src = bm.buffer + row * bm.pitch;
            // For g.y = 1 and g.h = 10, source row 0 goes to atlas row 10 and source row 9 to
            // atlas row 1.
            uint8_t* dst = &data[static_cast<size_t>(g.y + g.h - 1 - row) * kAtlasSize + g.x];
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                std::memcpy(dst, src, static_cast<size_t>(g.w));
            } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit per pixel, highest bit first: x = 10 reads byte 1 with mask 0x20.
                for (int x = 0; x < g.w; ++x) dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
        }
        m_atlas->MarkChanged();
    }
    return &(im.glyphs[key] = g);
}

namespace {
struct Line {
    size_t begin = 0, end = 0;  // codepoint range, end exclusive, without the break character
    float width = 0;
};
bool IsSpace(uint32_t c) {
    return c == ' ' || c == '\t';
}
}  // namespace

// Positions are in pixels with y pointing up. In a dimension where the box is positive, the origin
// is the box's left or bottom edge; otherwise it is the anchor point itself.
TextLayout Font::Layout(std::string_view utf8, const TextSettings& settings) {
    const std::vector<uint32_t> text = DecodeUtf8(utf8);
    const float size = std::max(0.0f, settings.fontSize);
    TextLayout layout;
    if (size <= 0 || !m_impl->face) return layout;
    // Glyphs are rasterised at whole pixel sizes and the quads make up the difference: size 20.4
    // uses px 20 with scale 1.02, size 512 uses px 256 with scale 2.
    const int px = std::clamp(static_cast<int>(std::lround(size)), 1, kMaxPixelSize);
    const float scale = size / static_cast<float>(px);
    const float maxWidth = settings.wrap ? settings.boxSize.x : 0.0f;

    // A second pass is needed only if the atlas restarted midway. It finds the glyphs drawn since
    // the restart already in place.
    for (int attempt = 0; attempt < 2; ++attempt) {
        m_impl->resetDuringLayout = false;
        layout = TextLayout{};
        // Advance of each codepoint including kerning with its predecessor on the same line.
        auto advanceOf = [&](size_t i, bool lineStart) {
            float a = Advance(text[i], size);
            if (!lineStart && i > 0) a += Kerning(text[i - 1], text[i], size);
            return a;
        };

        // 1. Break into lines: hard breaks at '\n', soft breaks at spaces (or inside long words).
        std::vector<Line> lines;
        Line cur;
        cur.begin = 0;
        size_t lastSpace = SIZE_MAX;
        float widthAtSpace = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            uint32_t c = text[i];
            if (c == '\n') {
                cur.end = i;
                lines.push_back(cur);
                cur = Line{i + 1, i + 1, 0};
                lastSpace = SIZE_MAX;
                continue;
            }
            float a = advanceOf(i, i == cur.begin);
            // Spaces never cause a break, they may overhang. Requiring i > cur.begin leaves at
            // least one codepoint on a line, even one wider than the box. With advances of 10 and
            // a limit of 35, "aa bb" breaks at the first b (30 + 10 > 35) into "aa" of width 20
            // and "bb".
            if (maxWidth > 0 && !IsSpace(c) && cur.width + a > maxWidth && i > cur.begin) {
                if (lastSpace != SIZE_MAX) {
                    Line done{cur.begin, lastSpace, widthAtSpace};
                    lines.push_back(done);
                    // The space at the break belongs to neither line.
                    cur.begin = lastSpace + 1;
                } else {
                    Line done{cur.begin, i, cur.width};
                    lines.push_back(done);
                    cur.begin = i;
                }
                // Re-measure what moved onto the new line.
                cur.width = 0;
                for (size_t k = cur.begin; k < i; ++k) cur.width += advanceOf(k, k == cur.begin);
                lastSpace = SIZE_MAX;
                // Codepoint i may now open the line, in which case its kerning no longer applies.
                a = advanceOf(i, i == cur.begin);
            }
            if (IsSpace(c)) {
                lastSpace = i;
                // Taken before the space's own advance is added, so a line broken here ends at its
                // last word.
                widthAtSpace = cur.width;
            }
            cur.width += a;
        }
        // The last line is pushed even when empty: an empty string has one line, and a final '\n'
        // adds another.
        cur.end = text.size();
        lines.push_back(cur);
        // Trailing spaces do not count towards a line's width (alignment looks right).
        for (Line& l : lines) {
            size_t e = l.end;
            while (e > l.begin && IsSpace(text[e - 1])) {
                l.width -= Advance(text[e - 1], size);
                --e;
            }
            l.width = std::max(0.0f, l.width);
        }

        // 2. Place lines.
        const float lineHeight = LineHeight(size) * settings.lineSpacing;
        const float ascender = Ascender(size);
        const float blockHeight = lineHeight * static_cast<float>(lines.size());
        const Vec2 box = settings.boxSize;
        int row = static_cast<int>(settings.alignment) / 3;  // 0 upper, 1 middle, 2 lower
        int col = static_cast<int>(settings.alignment) % 3;  // 0 left, 1 centre, 2 right
        float top;
        // For a box 100 high and a block of 40, middle alignment gives top = 70, leaving 30 above
        // and 30 below.
        if (box.y > 0)
            top = row == 0 ? box.y : row == 1 ? (box.y + blockHeight) * 0.5f : blockHeight;
        else
            top = row == 0 ? 0.0f : row == 1 ? blockHeight * 0.5f : blockHeight;

        float widest = 0;
        for (size_t li = 0; li < lines.size(); ++li) {
            const Line& l = lines[li];
            widest = std::max(widest, l.width);
            float lineTop = top - lineHeight * static_cast<float>(li);
            // Drops whole lines that stick out of the box, with a little tolerance for rounding.
            // They still count in the layout's size and line count.
            if (settings.truncate && box.y > 0 && (lineTop - lineHeight < -0.01f || lineTop > box.y + 0.01f))
                continue;
            float x = box.x > 0 ? (col == 0   ? 0.0f
                                   : col == 1 ? (box.x - l.width) * 0.5f
                                              : box.x - l.width)
                                : (col == 0   ? 0.0f
                                   : col == 1 ? -l.width * 0.5f
                                              : -l.width);
            float baseline = lineTop - ascender;
            for (size_t i = l.begin; i < l.end; ++i) {
                // Must use the same kerning rule as advanceOf, or the drawn text would not match
                // the measured width.
                if (i > l.begin) x += Kerning(text[i - 1], text[i], size);
                const Glyph* g = GetGlyph(text[i], px);
                if (!g) continue;
                if (g->w > 0 && g->h > 0) {
                    GlyphQuad q;
                    // The bottom edge is the top bearing minus the height: bearing 10 and height
                    // 12 put it 2 pixels below the baseline, as for a descender.
                    q.min = {x + g->bearingX * scale, baseline + (g->bearingY - g->h) * scale};
                    q.max = {q.min.x + g->w * scale, q.min.y + g->h * scale};
                    q.uvMin = {static_cast<float>(g->x) / kAtlasSize, static_cast<float>(g->y) / kAtlasSize};
                    q.uvMax = {static_cast<float>(g->x + g->w) / kAtlasSize,
                               static_cast<float>(g->y + g->h) / kAtlasSize};
                    q.codepoint = text[i];
                    q.line = static_cast<int>(li);
                    // Counts decoded codepoints, not bytes of the UTF-8 input.
                    q.charIndex = static_cast<int>(i);
                    layout.glyphs.push_back(q);
                }
                x += g->advance * scale;
            }
        }
        layout.size = {widest, blockHeight};
        layout.lineCount = static_cast<int>(lines.size());
        layout.atlasGeneration = m_generation;
        if (!m_impl->resetDuringLayout) break;
    }
    return layout;
}

// Runs a full Layout, so measuring also rasterises the glyphs. With maxWidth 0 only '\n' breaks
// lines.
Vec2 Font::Measure(std::string_view utf8, float fontSize, float maxWidth) {
    TextSettings s;
    s.fontSize = fontSize;
    s.boxSize = {maxWidth, 0};
    s.wrap = maxWidth > 0;
    return Layout(utf8, s).size;
}

std::shared_ptr<Font> AssetLoader<Font>::Load(const std::string& id, LoadContext& ctx) {
    if (id == "fonts/default") {
        auto f = Font::Default();
        if (!f) ctx.Error("the default font is missing");
        return f;
    }
    std::filesystem::path p = ResolveContentFile(id, {".ttf", ".otf"});
    if (p.empty()) {
        ctx.Error("font \"" + id + "\" not found");
        return nullptr;
    }
    auto f = Font::Load(p);
    if (!f) ctx.Error("cannot load font " + p.string());
    return f;
}

bool FieldCodec<FontPtr>::Read(const Json& v, FontPtr& out, LoadContext& ctx) {
    // Null and the empty string both select the default font. That succeeds even if the default
    // could not be loaded, leaving out null.
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out = Font::Default();
        return true;
    }
    if (!v.is_string()) return detail::TypeError(ctx, "a font id", v);
    auto f = Assets::Load<Font>(v.get<std::string>());
    if (!f) {
        ctx.Error("no font \"" + v.get<std::string>() + "\"");
        return false;
    }
    // The asset store hands out const fonts, but laying out text changes a font's caches and
    // atlas.
    out = std::const_pointer_cast<Font>(f);
    return true;
}

void FieldCodec<FontPtr>::Write(const FontPtr& v, Json& out) {
    // The default font is written as null, which Read turns back into the default.
    if (!v || v == Font::Default())
        out = nullptr;
    else
        out = "fonts/" + v->Name();
}

}  // namespace engine
