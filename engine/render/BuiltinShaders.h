#pragma once
// Internal: sources of the built-in shaders and the stage preludes. Used by Material.cpp and the back ends.
#include <string>
#include <vector>

namespace engine {
class Material;
class Shader;
}  // namespace engine

namespace engine::detail {

/// The standard shader with its alpha test: the renderer draws cutout materials of "standard" and "unlit"
/// with it, so the common variant never discards.
inline constexpr const char* kCutoutShader = "standard-cutout";
/// Variants for meshes posed on the GPU by a bone palette.
inline constexpr const char* kSkinnedShader = "standard-skinned";
inline constexpr const char* kSkinnedCutoutShader = "standard-cutout-skinned";
inline constexpr const char* kSkinnedShadowShader = "shadow-skinned";

/// Both stages of a built-in shader, or null.
const char* BuiltinShaderSource(const std::string& name);
const std::vector<std::string>& BuiltinShaderNames();
/// The skinned variant a material draws with when posed on the GPU, or null when its shader has none (custom
/// shaders): such meshes are posed on the CPU.
const Shader* SkinnedShaderFor(const Material& material);
/// One stage of a two-stage source with the version line for GLSL 3.30 core or GLSL ES 3.00.
std::string ShaderStageSource(const std::string& source, bool vertex, bool es);

}  // namespace engine::detail
