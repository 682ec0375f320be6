/*
 * Moves pictures between PNG bytes, CPU images, versioned textures and sprites, and loads textures
 * and sprites as content assets. A texture asset goes from id to content file, to a decoded image,
 * to a texture holding a copy of the bytes; a sprite asset either wraps a whole PNG or is read
 * from JSON that names a texture. PNG work runs through libpng callbacks, where an error jumps
 * back to the setjmp of the encode or decode in progress. Textures share an id counter and a
 * mutex-guarded list of destroyed ids, which TakeReleased empties. Loaders set name to the asset
 * id, and the field codecs write that name back.
 */
#include "engine/render/Texture.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {

Rgba8 Rgba8::FromColor(const Color& c) {
    // Clamping comes first because a float outside 0..255 would not fit the byte. Rounds to
    // nearest: 0.5 * 255 = 127.5 becomes 128, and 1.7 is clamped to 1 and becomes 255.
    auto b = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// ---------------------------------------------------------------------------------------------------------
// Image

Image::Image(int width, int height, Rgba8 fill)
    : m_width(std::max(0, width)),
      m_height(std::max(0, height)),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), fill) {}

Rgba8 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    // Row-major index, multiplied in size_t rather than int: in an image 4 wide, (1, 2) is pixel 2
    // * 4 + 1 = 9.
    return m_pixels[static_cast<size_t>(y) * m_width + x];
}

void Image::Set(int x, int y, Rgba8 p) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<size_t>(y) * m_width + x] = p;
}

namespace {

// libpng calls this repeatedly with pieces of the file; the io pointer is the std::string that
// EncodePng registered.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Nothing is buffered outside the string, so there is nothing to flush.
void PngFlush(png_structp) {}

// Read cursor over the caller's bytes. It holds a view, so the bytes must outlive the decode.
struct PngReader {
    std::string_view bytes;
    size_t offset = 0;
};
void PngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // libpng expects exactly length bytes or an error. png_error does not return, so the memcpy
    // below is not reached when too few bytes remain.
    if (r->offset + length > r->bytes.size()) png_error(png, "truncated PNG");
    std::memcpy(out, r->bytes.data() + r->offset, length);
    r->offset += length;
}
// libpng requires that an error handler never returns. The jump lands in the setjmp branch of
// EncodePng or DecodePng, which frees the libpng structs and reports failure.
void PngErrorFn(png_structp png, png_const_charp message) {
    LogError("PNG: {0}", message);
    png_longjmp(png, 1);
}
void PngWarningFn(png_structp, png_const_charp) {}

}  // namespace

std::string Image::EncodePng() const {
    if (Empty()) {
        LogError("Cannot encode an empty image as PNG");
        return {};
    }
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFn, PngWarningFn);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // Built before setjmp because longjmp runs no destructors; the early return in the error
    // branch then releases the vector normally.
    std::vector<png_bytep> rows(m_height);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, m_width, m_height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // PNG rows run top-down, ours bottom-up.
    for (int y = 0; y < m_height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(
            const_cast<Rgba8*>(&m_pixels[static_cast<size_t>(m_height - 1 - y) * m_width]));
    png_set_rows(png, info, rows.data());
    // Writes header, rows and trailer in one call, reading pixels through the row pointers, so
    // m_pixels must not be resized before it ends.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool Image::WritePng(const std::filesystem::path& path) const {
    std::string bytes = EncodePng();
    // An encoded PNG has at least its signature, so an empty string can only mean failure, which
    // EncodePng has already logged.
    if (bytes.empty()) return false;
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return WriteFileAtomic(path, bytes);
}

std::optional<Image> Image::DecodePng(std::string_view bytes) {
    // The length test must come first, since png_sig_cmp reads 8 bytes.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        LogError("Not a PNG file");
        return std::nullopt;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFn, PngWarningFn);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    PngReader reader{bytes, 0};
    Image image;
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, PngRead);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // Checked before any pixel memory is allocated. At the limit, 16384 * 16384 * 4 bytes is 1
    // GiB. png_error jumps to the branch above, so the result is nullopt.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) png_error(png, "unsupported PNG size");
    // Whatever the file holds, decode to 8-bit RGBA.
    png_set_expand(png);
    // The expand call above turns palette and low-bit grey samples into 8 bits and tRNS data into
    // alpha; this one cuts 16-bit samples down to 8.
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an opaque alpha byte only where the pixels have none; existing alpha is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transform calls: it makes png_get_rowbytes report the converted layout
    // instead of the file's.
    png_read_update_info(png, info);
    // Each row pointer below has room for w * 4 bytes, 400 for a width of 100. A longer row would
    // run into its neighbour or past the buffer.
    if (png_get_rowbytes(png, info) != w * 4) png_error(png, "unexpected PNG row layout");
    image = Image(static_cast<int>(w), static_cast<int>(h));
    rows.resize(h);
    // Points file rows straight into the image in reverse order, so decoding also flips it: with h
    // = 3, file row 0 lands in image row 2.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(&image.m_pixels[static_cast<size_t>(h - 1 - y) * w]);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

std::optional<Image> Image::ReadPng(const std::filesystem::path& path) {
    auto bytes = ReadFile(path);
    if (!bytes) {
        LogError("Cannot read image {0}", path.string());
        return std::nullopt;
    }
    return DecodePng(*bytes);
}

// ---------------------------------------------------------------------------------------------------------
// Texture

namespace {
// The variable exists only so that its initialiser registers the validator at program start. The
// validator runs the sprite loader for the errors it puts in ctx and drops the result.
const bool s_spriteValidator = [] {
    Assets::RegisterValidator(
        "sprite", [](const std::string& id, LoadContext& ctx) { AssetLoader<Sprite>::Load(id, ctx); });
    return true;
}();
// Counting starts at 1, so 0 is never handed out as a texture id.
std::atomic<uint64_t> s_nextTextureId{1};
// Never destroyed: textures held by other statics (the default font, effect materials) die at exit, after
// ordinary statics are gone.
std::mutex& ReleasedMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<uint64_t>& Released() {
    static auto* v = new std::vector<uint64_t>;
    return *v;
}
}  // namespace

Texture::Texture() : m_id(s_nextTextureId++) {}
// Makes no GPU call, only queues the id, so a texture can be destroyed when no GL context is
// current.
Texture::~Texture() {
    std::lock_guard lock(ReleasedMutex());
    Released().push_back(m_id);
}

std::vector<uint64_t> Texture::TakeReleased() {
    std::lock_guard lock(ReleasedMutex());
    std::vector<uint64_t> out;
    // The swap leaves the shared list empty, so each id is returned once.
    out.swap(Released());
    return out;
}

std::shared_ptr<Texture> Texture::FromImage(const Image& image, FilterMode filter, WrapMode wrap) {
    auto t = std::make_shared<Texture>();
    t->m_width = image.Width();
    t->m_height = image.Height();
    t->m_format = TextureFormat::Rgba8;
    // Four bytes per pixel, so a 2x2 image gives 16. The memcpy relies on Rgba8 being four packed
    // bytes in r, g, b, a order.
    t->m_data.resize(image.Pixels().size() * 4);
    if (!image.Pixels().empty()) std::memcpy(t->m_data.data(), image.Pixels().data(), t->m_data.size());
    t->filter = filter;
    t->wrap = wrap;
    return t;
}

std::shared_ptr<Texture> Texture::CreateAlpha(int width, int height) {
    auto t = std::make_shared<Texture>();
    t->m_width = std::max(1, width);
    t->m_height = std::max(1, height);
    t->m_format = TextureFormat::Alpha8;
    // One zero byte per texel, so the texture starts fully transparent.
    t->m_data.assign(static_cast<size_t>(t->m_width) * t->m_height, 0);
    return t;
}

RenderTexture::RenderTexture(int width, int height, bool withDepth) : m_depth(withDepth) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
}

void RenderTexture::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Asking for the current size leaves the version alone, so it causes no new upload and callers
    // may repeat the request freely.
    if (width == m_width && height == m_height) return;
    m_width = width;
    m_height = height;
    MarkChanged();
}

// ---------------------------------------------------------------------------------------------------------
// Sprite

Vec2 Sprite::UvMin() const {
    if (!texture || texture->Width() == 0) return {0, 0};
    // Texels to 0..1 without a half-texel inset: in a texture 64 wide, a rect with x 16 and width
    // 32 spans u 0.25 to 0.75.
    return {rect.x / texture->Width(), rect.y / texture->Height()};
}
Vec2 Sprite::UvMax() const {
    if (!texture || texture->Width() == 0) return {1, 1};
    return {rect.xMax() / texture->Width(), rect.yMax() / texture->Height()};
}

std::shared_ptr<Sprite> Sprite::FromTexture(TexturePtr texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    if (texture)
        s->rect = {0, 0, static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    // Moved last, because the rect above still needs the texture's size.
    s->texture = std::move(texture);
    return s;
}

// ---------------------------------------------------------------------------------------------------------
// Assets

std::filesystem::path ResolveContentFile(const std::string& id,
                                         std::initializer_list<const char*> extensions) {
    // Keeps ids relative to the content roots. The test matches ".." anywhere, so "a..b" is
    // refused too.
    if (id.empty() || id.find("..") != std::string::npos || id.front() == '/') return {};
    std::error_code ec;
    // Roots are the outer loop: an earlier root wins with any extension before a later root is
    // tried.
    for (auto& root : Assets::Roots()) {
        for (const char* ext : extensions) {
            std::filesystem::path p = root / (id + ext);
            if (std::filesystem::is_regular_file(p, ec)) return p;
        }
    }
    return {};
}

std::shared_ptr<Texture> AssetLoader<Texture>::Load(const std::string& id, LoadContext& ctx) {
    // The empty extension accepts ids that already end in ".png". It can also match a file of
    // another type, hence the extension check below.
    std::filesystem::path p = ResolveContentFile(id, {".png", ""});
    if (p.empty() || p.extension() != ".png") {
        ctx.Error("texture \"" + id + "\" not found (expected a .png file)");
        return nullptr;
    }
    auto image = Image::ReadPng(p);
    if (!image) {
        ctx.Error("cannot decode " + p.string());
        return nullptr;
    }
    auto t = Texture::FromImage(*image);
    t->name = id;
    return t;
}

std::shared_ptr<Sprite> AssetLoader<Sprite>::Load(const std::string& id, LoadContext& ctx) {
    // A PNG takes precedence over a sprite JSON with the same id.
    std::filesystem::path png = ResolveContentFile(id, {".png"});
    if (!png.empty()) {
        auto tex = Assets::Load<Texture>(id);
        if (!tex) {
            ctx.Error("cannot load the texture of sprite \"" + id + "\"");
            return nullptr;
        }
        return Sprite::FromTexture(std::const_pointer_cast<Texture>(tex), id);
    }
    Json json;
    if (!Assets::ReadJson(id, json, ctx)) return nullptr;
    if (!JsonReader(ctx).TypeIs(json, "sprite", "{\"type\": \"sprite\", ...}")) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = id;
    bool hasRect = false;
    for (auto& [key, value] : json.items()) {
        // Keeps the key on the context while its value is read, so errors can be tied to that
        // field.
        auto scope = ctx.Push(key);
        if (key == "type") continue;
        if (key == "texture") {
            FieldCodec<TexturePtr>::Read(value, sprite->texture, ctx);
        } else if (key == "rect") {
            Vec4 r;
            if (FieldCodec<Vec4>::Read(value, r, ctx)) {
                sprite->rect = {r.x, r.y, r.z, r.w};
                hasRect = true;
            }
        } else if (key == "pivot") {
            FieldCodec<Vec2>::Read(value, sprite->pivot, ctx);
        } else if (key == "border") {
            FieldCodec<Vec4>::Read(value, sprite->border, ctx);
        } else if (key == "pixelsPerUnit") {
            FieldCodec<float>::Read(value, sprite->pixelsPerUnit, ctx);
        } else {
            ctx.Error("unknown field \"" + key + "\"");
        }
    }
    if (!sprite->texture) {
        ctx.Error("a sprite needs a \"texture\"");
        return nullptr;
    }
    // Waits until all keys are read, since "texture" may come after "rect" or be the only one
    // given.
    if (!hasRect)
        sprite->rect = {0, 0, static_cast<float>(sprite->texture->Width()),
                        static_cast<float>(sprite->texture->Height())};
    // Unknown or malformed fields do not stop the loop, so several errors can be reported in one
    // load; the sprite is then withheld here.
    return ctx.Ok() ? sprite : nullptr;
}

// null and "" clear the field and count as success. On a wrong type or a failed load, out keeps
// its earlier value.
bool FieldCodec<TexturePtr>::Read(const Json& v, TexturePtr& out, LoadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return detail::TypeError(ctx, "a texture id", v);
    auto t = Assets::Load<Texture>(v.get<std::string>());
    if (!t) {
        ctx.Error("no texture \"" + v.get<std::string>() + "\"");
        return false;
    }
    out = std::const_pointer_cast<Texture>(t);
    return true;
}
void FieldCodec<TexturePtr>::Write(const TexturePtr& v, Json& out) {
    if (v)
        out = v->name;
    else
        out = nullptr;
}

// Same contract as the texture codec, but SpritePtr points to const, so no cast is needed.
bool FieldCodec<SpritePtr>::Read(const Json& v, SpritePtr& out, LoadContext& ctx) {
    if (v.is_null() || (v.is_string() && v.get<std::string>().empty())) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return detail::TypeError(ctx, "a sprite id", v);
    auto s = Assets::Load<Sprite>(v.get<std::string>());
    if (!s) {
        ctx.Error("no sprite \"" + v.get<std::string>() + "\"");
        return false;
    }
    out = s;
    return true;
}
void FieldCodec<SpritePtr>::Write(const SpritePtr& v, Json& out) {
    if (v)
        out = v->name;
    else
        out = nullptr;
}

}  // namespace engine
