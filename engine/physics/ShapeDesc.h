#pragma once
// Plain description of a collider's shape in its object's local space (before the object's scale).
// Colliders fill it; the world compares it with the last one it built to see what changed.
#include <cstdint>

#include "engine/math/Math.h"
#include "engine/mesh/Mesh.h"

namespace engine {

enum class ShapeKind : uint8_t { Box, Sphere, Capsule, ConvexMesh, TriangleMesh };

struct ShapeDesc {
    ShapeKind kind = ShapeKind::Box;
    Vec3 center{0};
    Vec3 size{1};         ///< box: full size on each axis
    float radius = 0.5f;  ///< sphere, capsule
    float height = 2.0f;  ///< capsule: full length, end caps included
    int direction = 1;    ///< capsule axis: 0 X, 1 Y, 2 Z
    MeshPtr mesh;         ///< mesh shapes
    uint64_t meshVersion = 0;

    bool operator==(const ShapeDesc&) const = default;
};

}  // namespace engine
