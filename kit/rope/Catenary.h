#pragma once
// A slack wire between two objects, drawn as a hanging chain: through this object's line, or as a mesh of
// primitives stretched from point to point (and, when this object has a mesh collider, as its shape).
//
// The curve is closed form for the given parameter a (`wireCatenary`): points every `wireResolution`
// metres along the straight line from p1 to p2, each lowered in world y by a * (cosh(d / 2a) -
// cosh((x - d/2) / a)), so the ends stay put and the middle sags by a * (cosh(d / 2a) - 1). Nothing solves
// for a length. The last interval runs from the last computed point to p2, between one and two spacings
// long.
//
// Cost: with `autoRegnerate` the wire is rebuilt after every frame's updates; a primitive mesh costs
// d / wireResolution copies of the primitive's vertices. A spacing of 0 or less (or not a number) is
// refused with a log line and builds nothing. Main thread.
#include <cstdint>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/mesh/Mesh.h"

namespace engine {
class LineRenderer;
class MeshCollider;
class MeshRenderer;
}  // namespace engine

namespace kit {

/// The shape repeated along a primitive wire.
enum class CatenaryPrimitive : int32_t {
    Sphere = 0,
    Capsule = 1,
    Cylinder = 2,
    Cube = 3,
    Plane = 4,
    Quad = 5
};

class Catenary : public engine::Component {
  public:
    float wireRadius = 0.02f;
    /// Catenary parameter a in metres: larger is tauter.
    float wireCatenary = 10.0f;
    /// Spacing of the points along the straight line between the ends, metres; must be positive.
    float wireResolution = 0.1f;
    engine::Ref<engine::GameObject> p1;
    engine::Ref<engine::GameObject> p2;
    bool autoRegnerate = true;
    bool useLineRenderer = false;
    /// Flat shapes (plane, quad) make no wire: they become cubes.
    CatenaryPrimitive primitive = CatenaryPrimitive::Cube;

    /// Rebuilds the wire from the ends' current positions. Nothing without both ends.
    void Regenerate();
    /// The points of the last Regenerate, p1 first.
    const std::vector<engine::Vec3>& Points() const { return m_points; }
    /// The generated mesh (primitives), or null.
    const engine::MeshPtr& GeneratedMesh() const { return m_generated; }

    static float CosH(float t);
    /// a * cosh(x / a).
    static float CalculateCatenary(float a, float x);
    /// Length of the primitive's mesh along its axis: 2 for capsule and cylinder, 1 otherwise.
    static float GetHeightByPrimitive(CatenaryPrimitive type);
    /// Fills `out` with the wire's points from `from` to `to`; false (logged) for a spacing that is not
    /// positive, leaving `out` empty.
    static bool ComputePoints(engine::Vec3 from, engine::Vec3 to, float a, float resolution,
                              std::vector<engine::Vec3>& out);

    static void Reflect(engine::TypeBuilder<Catenary>& t);

  protected:
    void OnStart() override;
    void OnLateUpdate() override;

  private:
    void BuildMesh();

    std::vector<engine::Vec3> m_points;
    engine::MeshPtr m_primitiveMesh;
    float m_primitiveHeight = 1.0f;
    engine::MeshPtr m_generated;
};

}  // namespace kit
