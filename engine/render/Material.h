#pragma once
// Shaders and materials. A material is a shader plus its colour, main texture, blending and named
// parameters (floats, vectors, vector arrays, textures) that reach the shader's uniforms of the same name.
//
// Materials loaded from content are shared by every renderer that names them; change one renderer only
// through MeshRenderer::MaterialInstance (a private copy) or its instance colour.
//
// Material file ({"type": "material"}):
//   {"type": "material", "shader": "standard" | "unlit" | "sky" | "shaders/<id>", "color": [r, g, b, a],
//    "texture": "textures/<id>", "textureScale": [1, 1], "textureOffset": [0, 0], "lit": true,
//    "blend": "opaque" | "cutout" | "alpha" | "additive", "cull": "back" | "front" | "off",
//    "depthWrite": bool, "renderQueue": int, "alphaCutoff": 0.5, "castShadows": true,
//    "floats": {"_Name": 1}, "vectors": {"_Name": [x, y, z, w] or "#RRGGBB"}, "textures": {"_Name": id}}
// A shader asset "shaders/<id>" is a file <id>.glsl holding both stages: the vertex stage is compiled with
// VERTEX defined, the fragment stage with FRAGMENT defined, after a "#version" line for GLSL 3.30 core or
// GLSL ES 3.00 that the renderer adds.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class BlendMode { Opaque, Cutout, Alpha, Additive };
enum class CullMode { Back, Front, Off };

class Shader {
  public:
    /// A built-in shader ("standard", "unlit", "sky", "blit", "ui", "shadow") or a shader asset id.
    /// Null (logged) when neither exists.
    static std::shared_ptr<const Shader> Find(const std::string& name);
    static std::shared_ptr<Shader> FromSource(std::string name, std::string source);

    const std::string& Name() const { return m_name; }
    /// Both stages in one text, see the file comment.
    const std::string& Source() const { return m_source; }
    /// Uniforms declared in the source, by name.
    bool HasUniform(std::string_view name) const;
    const std::vector<std::string>& Uniforms() const { return m_uniforms; }
    uint64_t Id() const { return m_id; }

  private:
    Shader();
    std::string m_name;
    std::string m_source;
    std::vector<std::string> m_uniforms;
    uint64_t m_id;
};
using ShaderPtr = std::shared_ptr<const Shader>;

struct MaterialParam {
    enum class Kind { Float, Vector, VectorArray, Texture };
    std::string name;
    Kind kind = Kind::Float;
    Vec4 value{0};
    std::vector<Vec4> array;
    TexturePtr texture;
};

class Material {
  public:
    /// A material on the standard shader (or `shader`).
    explicit Material(ShaderPtr shader = nullptr);
    static std::shared_ptr<Material> Create(ShaderPtr shader = nullptr) {
        return std::make_shared<Material>(std::move(shader));
    }
    /// A copy with its own identity (and no asset name).
    std::shared_ptr<Material> Clone() const;

    std::string name;  ///< the asset id when loaded from content
    ShaderPtr shader;
    Color color = Color::White();
    TexturePtr mainTexture;
    Vec2 mainTextureScale{1, 1};
    Vec2 mainTextureOffset{0, 0};
    /// Lit by the directional light and the ambient light, with fog and shadows; otherwise the colour as is.
    bool lit = true;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    /// Default: on for opaque and cutout, off for alpha and additive.
    std::optional<bool> depthWrite;
    float alphaCutoff = 0.5f;
    /// Opaque 2000, cutout 2450, alpha and additive 3000 unless set.
    std::optional<int> renderQueue;
    bool castShadows = true;

    int RenderQueue() const;
    bool IsTransparent() const { return RenderQueue() >= 2500; }
    bool DepthWrite() const { return depthWrite.value_or(!IsTransparent()); }

    void SetFloat(std::string_view param, float value);
    void SetVector(std::string_view param, Vec4 value);
    void SetColor(std::string_view param, const Color& value) { SetVector(param, value.ToVec4()); }
    void SetVectorArray(std::string_view param, std::vector<Vec4> values);
    void SetTexture(std::string_view param, TexturePtr texture);
    float GetFloat(std::string_view param, float fallback = 0) const;
    Vec4 GetVector(std::string_view param, Vec4 fallback = Vec4(0)) const;
    const MaterialParam* FindParam(std::string_view param) const;
    /// Set on this material or declared by its shader ("_MainTex" and "_Color" always exist).
    bool HasProperty(std::string_view param) const;
    const std::vector<MaterialParam>& Params() const { return m_params; }

    /// Unique for the life of the process (sorting and batching key).
    uint64_t Id() const { return m_id; }

  private:
    MaterialParam& Param(std::string_view param, MaterialParam::Kind kind);
    std::vector<MaterialParam> m_params;
    uint64_t m_id;
};
using MaterialPtr = std::shared_ptr<Material>;

template <>
struct AssetLoader<Material> {
    static std::shared_ptr<Material> Load(const std::string& id, LoadContext& ctx);
};
template <>
struct AssetLoader<Shader> {
    static std::shared_ptr<Shader> Load(const std::string& id, LoadContext& ctx);
};

/// Material fields read a material id; they share the loaded asset. Null or "" is none.
template <>
struct FieldCodec<MaterialPtr> {
    static bool Read(const Json& v, MaterialPtr& out, LoadContext& ctx);
    static void Write(const MaterialPtr& v, Json& out);
    static void Copy(MaterialPtr& d, const MaterialPtr& s, CloneContext&) { d = s; }
};
template <>
struct FieldCodec<ShaderPtr> {
    static bool Read(const Json& v, ShaderPtr& out, LoadContext& ctx);
    static void Write(const ShaderPtr& v, Json& out);
    static void Copy(ShaderPtr& d, const ShaderPtr& s, CloneContext&) { d = s; }
};

/// Parses a material JSON object (the file format above) into `out`. Errors go to ctx.
bool ReadMaterialJson(const Json& json, Material& out, LoadContext& ctx);

}  // namespace engine
