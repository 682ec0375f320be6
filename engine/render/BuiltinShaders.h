#pragma once
// Internal: sources of the built-in shaders and the stage preludes. Used by Material.cpp and the back ends.
#include <string>
#include <vector>

namespace engine::detail {

/// The standard shader with its alpha test: the renderer draws cutout materials of "standard" and "unlit"
/// with it, so the common variant never discards.
inline constexpr const char* kCutoutShader = "standard-cutout";

/// Both stages of a built-in shader, or null.
const char* BuiltinShaderSource(const std::string& name);
const std::vector<std::string>& BuiltinShaderNames();
/// One stage of a two-stage source with the version line for GLSL 3.30 core or GLSL ES 3.00.
std::string ShaderStageSource(const std::string& source, bool vertex, bool es);

}  // namespace engine::detail
