#pragma once
// Internal: camera-facing strips and quads shared by the line, trail, particle and billboard renderers.
// Main thread only: the scratch buffers are shared by every effect renderer and reused frame after frame.
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/render/RenderComponent.h"

namespace engine::detail {

/// A non-owning reference to a callable: unlike std::function it never allocates. The callable must
/// outlive the reference (pass lambdas straight into the call).
template <class Signature>
class FunctionRef;
template <class R, class... A>
class FunctionRef<R(A...)> {
  public:
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, A...>)
        FunctionRef(F&& f)  // NOLINT: converts like std::function
        : m_object(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
          m_call([](void* o, A... a) -> R { return (*static_cast<std::remove_reference_t<F>*>(o))(a...); }) {}
    R operator()(A... a) const { return m_call(m_object, a...); }

  private:
    void* m_object;
    R (*m_call)(void*, A...);
};

/// Buffers an effect renderer fills while it collects its draws; they keep their capacity between frames,
/// so steady play does not allocate. Contents are only valid until the next effect renderer collects.
struct EffectScratch {
    std::vector<GpuVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<Vec3> points;
    std::vector<float> widths;
    std::vector<Color> colors;
    void Clear() {
        vertices.clear();
        indices.clear();
        points.clear();
        widths.clear();
        colors.clear();
    }
};
/// The shared scratch, cleared.
EffectScratch& Scratch();

/// A strip through `points` (world space) facing the view, `width(t)` and `color(t)` over t in [0, 1] along
/// its length; `capVertices` > 0 rounds both ends.
void BuildRibbon(const std::vector<Vec3>& points, FunctionRef<float(float)> width,
                 FunctionRef<Color(float)> color, const CameraView& view, int capVertices,
                 std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices);
/// The same strip with its width and colour given at each point (`widths` and `colors` as long as `points`).
void BuildRibbon(const std::vector<Vec3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const CameraView& view, int capVertices,
                 std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices);

/// A quad around `center` spanned by `right` and `up` (half sizes included), uvs from uvMin to uvMax.
void AddQuad(Vec3 center, Vec3 right, Vec3 up, const Color& color, Vec2 uvMin, Vec2 uvMax,
             std::vector<GpuVertex>& vertices, std::vector<uint32_t>& indices);

}  // namespace engine::detail
