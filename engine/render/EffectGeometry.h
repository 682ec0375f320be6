#pragma once
// Internal: camera-facing strips and quads shared by the line, trail, particle and billboard renderers.
#include <functional>
#include <vector>

#include "engine/render/RenderComponent.h"

namespace engine::detail {

/// A strip through `points` (world space) facing the view, `width(t)` and `color(t)` over t in [0, 1] along
/// its length; `capVertices` > 0 rounds both ends.
void BuildRibbon(const std::vector<Vec3>& points, const std::function<float(float)>& width,
                 const std::function<Color(float)>& color, const CameraView& view, int capVertices,
                 std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices);

/// A quad around `center` spanned by `right` and `up` (half sizes included), uvs from uvMin to uvMax.
void AddQuad(Vec3 center, Vec3 right, Vec3 up, const Color& color, Vec2 uvMin, Vec2 uvMax,
             std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace engine::detail
