#pragma once
// Internal: sources of the built-in shaders and the stage preludes. Used by Material.cpp and the back ends.
#include <string>
#include <vector>

namespace engine::detail {

/// Both stages of a built-in shader, or null.
const char* BuiltinShaderSource(const std::string& name);
const std::vector<std::string>& BuiltinShaderNames();
/// One stage of a two-stage source with the version line for GLSL 3.30 core or GLSL ES 3.00.
std::string ShaderStageSource(const std::string& source, bool vertex, bool es);

}  // namespace engine::detail
