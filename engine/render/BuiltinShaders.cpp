// Built-in shaders. Each text holds both stages (VERTEX / FRAGMENT) and is written in the subset shared by
// GLSL 3.30 core and GLSL ES 3.00: explicit attribute and output locations, no deprecated built-ins,
// precision statements come from the ES prelude.
//
// Shared vertex inputs: 0 position, 1 normal, 2 uv, 3 colour, and for skinned variants 4 bone weights, 5 bone
// indices. Positions reach clip space through u_viewProj * u_model (skinned: after the bone palette); screen
// passes set u_viewProj to a pixel orthographic projection.
#include "engine/render/BuiltinShaders.h"

#include <string>
#include <unordered_map>

#include "engine/render/Material.h"
#include "engine/render/RenderDevice.h"

namespace engine::detail {

namespace {

// Lighting and fog are switched by uniforms, while skinning and the alpha test are compiled in.
// Back faces flip their normal, so both sides of a surface are lit. Ambient blends by n.y: ground
// at -1, equator at 0, sky at 1. A point outside the shadow map counts as lit; inside, a strength
// of 0.6 leaves a fully shadowed point 0.4 of the direct light, and ambient is never shadowed. In
// the fog step f is the share of surface colour kept: linear fog from 10 to 50 gives (50 - 30) /
// 40 = 0.5 at distance 30. Fog also applies to unlit surfaces.
const char* kStandard = R"GLSL(
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
uniform mat4 u_viewProj;
uniform mat4 u_shadowMatrix;
uniform vec4 u_mainTexST;

#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_shadowPos;
void main() {
#ifdef SKINNED
    mat4 skin = SkinMatrix();
    vec4 local = skin * vec4(a_position, 1.0);
    vec3 normal = normalize(mat3(skin) * a_normal);
#else
    vec4 local = vec4(a_position, 1.0);
    vec3 normal = a_normal;
#endif
    vec4 world = u_model * local;
    v_worldPos = world.xyz;
    v_normal = u_normalMatrix * normal;
    v_uv = a_uv * u_mainTexST.xy + u_mainTexST.zw;
    v_color = a_color;
    v_shadowPos = u_shadowMatrix * world;
    gl_Position = u_viewProj * world;
}
#endif

#ifdef FRAGMENT
in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_shadowPos;
uniform sampler2D u_mainTex;
uniform sampler2DShadow u_shadowMap;
uniform vec4 u_color;
uniform vec4 u_instanceColor;
uniform float u_lit;
uniform float u_alphaCutoff;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;      // direction the light travels
uniform vec3 u_lightColor;    // colour times intensity
uniform vec3 u_ambientSky;
uniform vec3 u_ambientEquator;
uniform vec3 u_ambientGround;
uniform vec4 u_fogParams;     // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
uniform vec3 u_fogColor;
uniform vec4 u_shadowParams;  // on, strength, depth bias, texel size
layout(location = 0) out vec4 o_color;

float ShadowFactor(vec3 n) {
    if (u_shadowParams.x < 0.5) return 1.0;
    vec3 p = v_shadowPos.xyz / v_shadowPos.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    // Slope-scaled bias keeps grazing surfaces free of acne.
    float slope = 1.0 - clamp(dot(n, -u_lightDir), 0.0, 1.0);
    float bias = u_shadowParams.z * (1.0 + 4.0 * slope);
    // Four filtered comparisons half a texel off the centre: each one blends 2x2 texels, together a 3x3
    // footprint at less than half the cost of nine taps.
    float o = 0.5 * u_shadowParams.w;
    float z = p.z - bias;
    float lit = texture(u_shadowMap, vec3(p.xy + vec2(-o, -o), z)) + texture(u_shadowMap, vec3(p.xy + vec2(o, -o), z)) +
                texture(u_shadowMap, vec3(p.xy + vec2(-o, o), z)) + texture(u_shadowMap, vec3(p.xy + vec2(o, o), z));
    return mix(1.0, lit * 0.25, u_shadowParams.y);
}

void main() {
    vec4 base = texture(u_mainTex, v_uv) * u_color * u_instanceColor * v_color;
#ifdef ALPHA_TEST
    // Only the cutout variant discards: a shader that may discard loses the early depth test.
    if (base.a < u_alphaCutoff) discard;
#endif
    vec3 rgb = base.rgb;
    if (u_lit > 0.5) {
        vec3 n = normalize(v_normal);
        if (!gl_FrontFacing) n = -n;
        vec3 ambient = n.y >= 0.0 ? mix(u_ambientEquator, u_ambientSky, n.y)
                                  : mix(u_ambientEquator, u_ambientGround, -n.y);
        float ndl = max(dot(n, -u_lightDir), 0.0);
        rgb *= ambient + u_lightColor * ndl * ShadowFactor(n);
    }
    if (u_fogParams.x > 0.5) {
        float d = length(v_worldPos - u_cameraPos);
        float f;
        if (u_fogParams.x < 1.5) f = clamp((u_fogParams.w - d) / max(u_fogParams.w - u_fogParams.z, 1e-4), 0.0, 1.0);
        else if (u_fogParams.x < 2.5) f = exp(-u_fogParams.y * d);
        else f = exp(-(u_fogParams.y * d) * (u_fogParams.y * d));
        rgb = mix(u_fogColor, rgb, f);
    }
    o_color = vec4(rgb, base.a);
}
#endif
)GLSL";

// Draws at depth 1, the far plane, and rebuilds the view direction of each pixel by taking its
// far-plane point back to world space and subtracting the camera position. Above the horizon the
// blend weight is dir.y to the power 1 / _Exponent: with an exponent of 2, a height of 0.25 gives
// 0.5. The floor of 0.01 prevents a division by zero. _SunSize is measured in cosine, not degrees:
// at 0.04 the disk fades in between 0.96 and 0.98. The light direction is negated because it
// points away from the sun.
const char* kSky = R"GLSL(
uniform mat4 u_skyInvViewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;  // clip-space corners of a full-screen triangle
out vec2 v_ndc;
void main() {
    v_ndc = a_position.xy;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 v_ndc;
uniform vec3 u_cameraPos;
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exponent;
uniform float _SunSize;
layout(location = 0) out vec4 o_color;
void main() {
    vec4 far = u_skyInvViewProj * vec4(v_ndc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - u_cameraPos);
    float e = max(_Exponent, 0.01);
    vec3 c = dir.y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, pow(dir.y, 1.0 / e))
                          : mix(_HorizonColor.rgb, _GroundColor.rgb, pow(-dir.y, 0.5));
    if (_SunSize > 0.0) {
        float s = dot(dir, -u_lightDir);
        float disk = smoothstep(1.0 - _SunSize, 1.0 - _SunSize * 0.5, s);
        c += u_lightColor * disk;
    }
    o_color = vec4(c, 1.0);
}
#endif
)GLSL";

// Only depth matters to the shadow lookup in the standard shader, so the fragment stage writes a
// constant and samples no texture. The skinned branch must pose vertices exactly as the standard
// shader does, or a mesh and its shadow would drift apart. The brackets keep each product matrix
// times vector, which is cheaper than multiplying the matrices first.
const char* kShadow = R"GLSL(
uniform mat4 u_model;
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
void main() {
#ifdef SKINNED
    gl_Position = u_viewProj * (u_model * (SkinMatrix() * vec4(a_position, 1.0)));
#else
    gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0));
#endif
}
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 o_color;
void main() { o_color = vec4(1.0); }
#endif
)GLSL";

// Image copies, 2D overlays and screen passes: texture times colour times vertex colour.
const char* kUi = R"GLSL(
uniform mat4 u_model;
uniform mat4 u_viewProj;
#ifdef VERTEX
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_color = a_color;
    gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0));
}
#endif
#ifdef FRAGMENT
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_mainTex;
uniform vec4 u_color;
layout(location = 0) out vec4 o_color;
void main() { o_color = texture(u_mainTex, v_uv) * u_color * v_color; }
#endif
)GLSL";

// Put before a shader to make its skinned variant: the bone inputs and the blended bone matrix.
const char* kSkinning = R"GLSL(
#define SKINNED 1
#ifdef VERTEX
layout(location = 4) in vec4 a_boneWeights;
layout(location = 5) in uvec4 a_boneIndices;
uniform mat4 u_bones[SKIN_BONES];
mat4 SkinMatrix() {
    // Vertices without weights stay where the bind pose puts them.
    if (dot(a_boneWeights, vec4(1.0)) <= 0.0) return mat4(1.0);
    return u_bones[a_boneIndices.x] * a_boneWeights.x + u_bones[a_boneIndices.y] * a_boneWeights.y +
           u_bones[a_boneIndices.z] * a_boneWeights.z + u_bones[a_boneIndices.w] * a_boneWeights.w;
}
#endif
)GLSL";

// The order of the parts matters: SKIN_BONES sizes the palette array in kSkinning, and SkinMatrix
// must be defined before the main function that calls it. The result has no version line, because
// ShaderStageSource has to put that in front of everything.
std::string Skinned(const std::string& source) {
    return "#define SKIN_BONES " + std::to_string(kMaxSkinBones) + "\n" + kSkinning + source;
}

}  // namespace

// The returned pointer stays valid until static destruction at exit: it refers either to a literal
// or to one of the static strings below. The caller must not free it.
const char* BuiltinShaderSource(const std::string& name) {
    // The variants are assembled once, on the first call. They must be declared before the map,
    // which keeps raw pointers into their buffers, and must not be modified afterwards.
    static const std::string cutout = std::string("#define ALPHA_TEST 1\n") + kStandard;
    static const std::string skinned = Skinned(kStandard);
    // Built from the cutout text, so ALPHA_TEST and SKINNED are both defined.
    static const std::string skinnedCutout = Skinned(cutout);
    static const std::string skinnedShadow = Skinned(kShadow);
    // "standard" and "unlit" share one text, as do "ui" and "blit"; whether a surface is lit is
    // decided at run time by u_lit.
    static const std::unordered_map<std::string, const char*> sources = {
        {"standard", kStandard},
        {"unlit", kStandard},
        {"sky", kSky},
        {"shadow", kShadow},
        {"ui", kUi},
        {"blit", kUi},
        {kCutoutShader, cutout.c_str()},
        {kSkinnedShader, skinned.c_str()},
        {kSkinnedCutoutShader, skinnedCutout.c_str()},
        {kSkinnedShadowShader, skinnedShadow.c_str()},
    };
    auto it = sources.find(name);
    return it == sources.end() ? nullptr : it->second;
}

// Holds the same names as the map in BuiltinShaderSource. The two lists are kept by hand, so a new
// shader has to be added to both, or it will be missing from one of them.
const std::vector<std::string>& BuiltinShaderNames() {
    static const std::vector<std::string> names = {"standard",
                                                   "unlit",
                                                   "sky",
                                                   "shadow",
                                                   "ui",
                                                   "blit",
                                                   kCutoutShader,
                                                   kSkinnedShader,
                                                   kSkinnedCutoutShader,
                                                   kSkinnedShadowShader};
    return names;
}

// Recognises the two supported shaders by object identity, not by name or text, so a custom shader
// gets null even if its source is a copy of the standard one.
const Shader* SkinnedShaderFor(const Material& material) {
    // Looked up once and held by shared static pointers, which keeps the raw pointers returned
    // below alive between calls.
    static const ShaderPtr standard = Shader::Find("standard"), unlit = Shader::Find("unlit");
    static const ShaderPtr skinned = Shader::Find(kSkinnedShader),
                           cutout = Shader::Find(kSkinnedCutoutShader);
    const Shader* s = material.shader.get();
    // A material without a shader takes this exit too.
    if (!s || (s != standard.get() && s != unlit.get())) return nullptr;
    // An unlit material also gets a standard variant, as the text is the same; only the cutout
    // blend mode needs the discarding one.
    return material.blend == BlendMode::Cutout ? cutout.get() : skinned.get();
}

// Both stages come from one text: the caller asks twice, and the VERTEX or FRAGMENT define selects
// the half that is compiled. A fragment stage for ES, for example, starts with "#version 300 es",
// the precision lines and "#define FRAGMENT 1", followed by the source.
std::string ShaderStageSource(const std::string& source, bool vertex, bool es) {
    // The version directive must come first in GLSL. ES has no default precision for floats in
    // fragment shaders or for sampler2DShadow, and using highp in both stages makes the uniforms
    // they share match.
    std::string out = es ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                           "precision highp sampler2DShadow;\n"
                         : "#version 330 core\n";
    out += vertex ? "#define VERTEX 1\n" : "#define FRAGMENT 1\n";
    // Restarts the line count, so compiler messages refer to lines of the given source and not of
    // the prelude.
    out += "#line 1\n";
    out += source;
    return out;
}

}  // namespace engine::detail
