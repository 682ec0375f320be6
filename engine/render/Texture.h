#pragma once
// Pictures on the CPU (Image), textures the renderer uploads by version (Texture), render targets
// (RenderTexture) and sprites (a rectangle of a texture). Main thread only.
//
// Rows are stored bottom-up everywhere: pixel (0, 0) is the bottom-left corner, like screen coordinates.
// PNG files are top-down; ReadPng/WritePng flip.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/math/Math.h"

namespace engine {

struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
    static Rgba8 FromColor(const Color& c);
    Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

/// An RGBA8 picture in memory.
class Image {
  public:
    Image() = default;
    Image(int width, int height, Rgba8 fill = {});

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Empty() const { return m_width == 0 || m_height == 0; }
    /// width * height pixels, row 0 at the bottom.
    const std::vector<Rgba8>& Pixels() const { return m_pixels; }
    std::vector<Rgba8>& Pixels() { return m_pixels; }
    /// Out-of-range coordinates read as transparent black and ignore writes.
    Rgba8 At(int x, int y) const;
    void Set(int x, int y, Rgba8 p);

    /// Encoded PNG bytes; empty on failure (logged).
    std::string EncodePng() const;
    /// False (and a log line) when the file cannot be written; an existing file is then left as it was.
    bool WritePng(const std::filesystem::path& path) const;
    static std::optional<Image> DecodePng(std::string_view bytes);
    static std::optional<Image> ReadPng(const std::filesystem::path& path);

  private:
    int m_width = 0, m_height = 0;
    std::vector<Rgba8> m_pixels;
};

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };
/// Alpha8 textures sample as (1, 1, 1, a): glyph atlases and masks.
enum class TextureFormat { Rgba8, Alpha8 };

/// A texture the renderer uploads on first use and again whenever Version() changes.
class Texture {
  public:
    Texture();
    virtual ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    static std::shared_ptr<Texture> FromImage(const Image& image, FilterMode filter = FilterMode::Bilinear,
                                              WrapMode wrap = WrapMode::Clamp);
    static std::shared_ptr<Texture> CreateAlpha(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TextureFormat Format() const { return m_format; }
    virtual bool IsRenderTexture() const { return false; }

    /// Texel bytes, row 0 at the bottom: 4 per texel for Rgba8, 1 for Alpha8. Call MarkChanged after edits.
    std::vector<uint8_t>& Data() { return m_data; }
    const std::vector<uint8_t>& Data() const { return m_data; }
    void MarkChanged() { ++m_version; }
    uint64_t Version() const { return m_version; }
    /// Unique for the life of the process; GPU caches key on it.
    uint64_t Id() const { return m_id; }

    std::string name;
    FilterMode filter = FilterMode::Bilinear;
    WrapMode wrap = WrapMode::Clamp;

    /// Ids of textures destroyed since the last call (the renderer frees their GPU copies).
    static std::vector<uint64_t> TakeReleased();

  protected:
    int m_width = 0, m_height = 0;
    TextureFormat m_format = TextureFormat::Rgba8;
    std::vector<uint8_t> m_data;
    uint64_t m_version = 1;

  private:
    uint64_t m_id;
};
using TexturePtr = std::shared_ptr<Texture>;

/// A colour (and depth) target that cameras render into and image effects read from. Its pixels live on
/// the GPU only; read them back with Renderer::ReadPixels.
class RenderTexture final : public Texture {
  public:
    RenderTexture(int width, int height, bool withDepth = true);
    bool IsRenderTexture() const override { return true; }
    bool HasDepth() const { return m_depth; }
    /// Changes the size; the contents are lost.
    void Resize(int width, int height);

  private:
    bool m_depth;
};
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

/// A rectangle of a texture, drawn by sprite renderers and UI images.
struct Sprite {
    std::string name;
    TexturePtr texture;
    Rect rect;                     ///< texels, bottom-left origin
    Vec2 pivot{0.5f, 0.5f};        ///< in the rectangle, 0..1
    Vec4 border{0};                ///< left, bottom, right, top in texels, for nine-slice drawing
    float pixelsPerUnit = 100.0f;  ///< texels per world unit for sprite renderers

    Vec2 UvMin() const;
    Vec2 UvMax() const;
    /// A sprite covering the whole texture.
    static std::shared_ptr<Sprite> FromTexture(TexturePtr texture, std::string name = {});
};
using SpritePtr = std::shared_ptr<const Sprite>;

/// Content file behind an id with one of the given extensions ("textures/wood" + ".png"), or empty.
std::filesystem::path ResolveContentFile(const std::string& id,
                                         std::initializer_list<const char*> extensions);

/// "textures/<name>" resolves to a PNG file.
template <>
struct AssetLoader<Texture> {
    static std::shared_ptr<Texture> Load(const std::string& id, LoadContext& ctx);
};
/// A sprite JSON ({"type": "sprite", "texture": id, "rect": [x, y, w, h], "pivot": [x, y],
/// "border": [l, b, r, t], "pixelsPerUnit": 100}) or a PNG file (the whole texture).
template <>
struct AssetLoader<Sprite> {
    static std::shared_ptr<Sprite> Load(const std::string& id, LoadContext& ctx);
};

/// Texture and sprite fields read an asset id; null or "" is none. They write the id back.
template <>
struct FieldCodec<TexturePtr> {
    static bool Read(const Json& v, TexturePtr& out, LoadContext& ctx);
    static void Write(const TexturePtr& v, Json& out);
    static void Copy(TexturePtr& d, const TexturePtr& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<SpritePtr> {
    static bool Read(const Json& v, SpritePtr& out, LoadContext& ctx);
    static void Write(const SpritePtr& v, Json& out);
    static void Copy(SpritePtr& d, const SpritePtr& s, CloneContext&) { d = s; }
};

}  // namespace engine
