#pragma once
// Built-in shapes, centred on the origin, Y up. Every mesh has normals, UVs in [0, 1] and white colours in
// one sub-mesh; front faces are clockwise seen from outside (cross(b - a, c - a) points outward). Closed
// shapes are closed by position: UV seams duplicate vertices at bitwise-equal positions.
#include "engine/mesh/Mesh.h"

namespace engine {

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Torus };

/// Box with hard edges (24 vertices); each face maps the whole UV square.
Mesh CreateCubeMesh(Vec3 size = Vec3(1.0f));
/// UV sphere: `segments` around Y (at least 3), `rings` bands from pole to pole (at least 2), giving
/// 2 * segments * (rings - 1) triangles; (32, 21) gives 1,280.
Mesh CreateSphereMesh(float radius = 0.5f, int segments = 24, int rings = 16);
/// Capsule along Y; `height` is the full length, tips included, and is at least 2 * radius. `capRings` bands
/// per hemisphere.
Mesh CreateCapsuleMesh(float radius = 0.5f, float height = 2.0f, int segments = 24, int capRings = 8);
/// Cylinder along Y with flat, hard-edged caps.
Mesh CreateCylinderMesh(float radius = 0.5f, float height = 2.0f, int segments = 24);
/// Open grid in the XZ plane facing +Y, `subdivisions` quads per side.
Mesh CreatePlaneMesh(Vec2 size = Vec2(10.0f), int subdivisions = 10);
/// Open quad in the XY plane facing -Z, i.e. towards a camera that looks along +Z.
Mesh CreateQuadMesh(Vec2 size = Vec2(1.0f));
/// Ring lying in the XZ plane around the Y axis: `majorRadius` to the tube's centre, `minorRadius` of the
/// tube.
Mesh CreateTorusMesh(float majorRadius = 0.5f, float minorRadius = 0.2f, int majorSegments = 32,
                     int minorSegments = 16);

/// The shape with its default size: cube 1, sphere diameter 1, capsule and cylinder 2 high and 1 wide,
/// plane 10 x 10, quad 1 x 1, torus 1.4 across.
Mesh CreatePrimitiveMesh(PrimitiveType type);
const char* PrimitiveName(PrimitiveType type);

}  // namespace engine
