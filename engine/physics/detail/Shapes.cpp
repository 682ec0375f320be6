// Bullet shapes from shape descriptions, at the collider's lossy scale. Boxes, spheres and capsules are
// exact; convex meshes become the hull of their points, with the hull's centre as the shape's origin (so a
// body built from it balances there); triangle meshes keep their triangles for static and kinematic use.
// A description with nothing usable becomes a tiny sphere, never a crash. Old shapes are retired, not
// freed, because a body may still use them until the next sync rebuilds it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::physics_detail {

namespace {

/// A hull shape whose bounds we already know, which spares Bullet six passes over the points.
class HullShape final : public btConvexHullShape {
  public:
    /// Sets the scale without Bullet's pass over the points for bounds we set ourselves right after.
    void SetScale(const btVector3& scale) { btConvexInternalShape::setLocalScaling(scale); }
    void SetLocalBounds(const btVector3& mn, const btVector3& mx) {
        btVector3 margin(getMargin(), getMargin(), getMargin());
        setCachedLocalAabb(mn - margin, mx + margin);
    }
};

// Hulls keep at most the support points of 26 directions (faces, edges and corners of a cube): contact
// tests walk every point of a hull, and a cut half's outline may have hundreds. The mass properties and
// bounds still come from the full hull.
constexpr size_t kMaxHullPoints = 26;

void ReducedHullPoints(const std::vector<Vec3>& vertices, std::vector<uint32_t>& keep) {
    keep.clear();
    if (vertices.size() <= kMaxHullPoints) {
        for (uint32_t i = 0; i < vertices.size(); ++i) keep.push_back(i);
        return;
    }
    Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (const Vec3& v : vertices) {
        mn = glm::min(mn, v);
        mx = glm::max(mx, v);
    }
    // Directions in the hull's own proportions, so a flat slab keeps its rim.
    Vec3 half = glm::max((mx - mn) * 0.5f, Vec3(1e-6f));
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            for (int z = -1; z <= 1; ++z) {
                if (x == 0 && y == 0 && z == 0) continue;
                Vec3 dir = Vec3(float(x), float(y), float(z)) / half;
                uint32_t best = 0;
                float bestDot = -std::numeric_limits<float>::max();
                for (uint32_t i = 0; i < vertices.size(); ++i) {
                    float d = glm::dot(vertices[i], dir);
                    if (d > bestDot) {
                        bestDot = d;
                        best = i;
                    }
                }
                if (std::find(keep.begin(), keep.end(), best) == keep.end()) keep.push_back(best);
            }
    if (keep.size() < 4) {
        keep.clear();
        for (uint32_t i = 0; i < vertices.size(); ++i) keep.push_back(i);
    }
}

bool AllPositive(Vec3 v) {
    return v.x > 0 && v.y > 0 && v.z > 0;
}

void FallbackSphere(ColliderRec& r) {
    r.shape = std::make_unique<btSphereShape>(kMinScale);
    r.volume = 0;
}

}  // namespace

void WorldImpl::RetireShape(ColliderRec& r) {
    if (r.shape) retired.push_back(std::move(r.shape));
    if (r.meshInterface) retiredMeshes.push_back(std::move(r.meshInterface));
}

void WorldImpl::BuildShape(ColliderRec& r) {
    ShapeDesc desc;
    r.component->Describe(desc);
    Vec3 scale = ClampScale(r.transform->LossyScale());
    if (r.hasShape && r.hullScaled && r.shape && desc == r.desc && AllPositive(scale)) {
        // Only the scale changed (a shrink tween): the same shape, rescaled; bodies keep using it.
        RescaleHull(r, scale);
        return;
    }
    r.hullScaled = false;
    Vec3 absScale = glm::abs(scale);
    // The old triangle arrays stay alive with the retired shape that points at them.
    std::vector<Vec3> oldVertices;
    std::vector<int> oldIndices;
    if (r.meshInterface) {
        oldVertices.swap(r.meshVertices);
        oldIndices.swap(r.meshIndices);
    }
    RetireShape(r);
    r.meshVertices.clear();
    r.meshIndices.clear();
    r.wire.clear();
    r.desc = desc;
    r.scale = scale;
    r.hasShape = true;
    Vec3 offset = desc.center * scale;

    switch (desc.kind) {
        case ShapeKind::Box: {
            Vec3 half = glm::max(glm::abs(desc.size) * absScale * 0.5f, Vec3(kMinScale));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            float smallest = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(kDefaultMargin, smallest * 0.25f));
            r.volume = 8.0f * half.x * half.y * half.z;
            r.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            float radius =
                std::max(std::fabs(desc.radius) * std::max({absScale.x, absScale.y, absScale.z}), kMinScale);
            r.shape = std::make_unique<btSphereShape>(radius);
            r.volume = 4.0f / 3.0f * kPi * radius * radius * radius;
            break;
        }
        case ShapeKind::Capsule: {
            int axis = std::clamp(desc.direction, 0, 2);
            float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
            float radius = std::max(std::fabs(desc.radius) * across, kMinScale);
            float length = std::max(std::fabs(desc.height) * absScale[axis], 2.0f * radius);
            float cylinder = length - 2.0f * radius;
            if (axis == 0)
                r.shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 2)
                r.shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            else
                r.shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            r.volume = kPi * radius * radius * (cylinder + 4.0f / 3.0f * radius);
            break;
        }
        case ShapeKind::ConvexMesh:
            BuildHull(r, scale, offset);
            break;
        case ShapeKind::TriangleMesh:
            BuildTriangles(r, scale);
            break;
    }
    if (!oldVertices.empty()) {
        // Keep the arrays the retired interface points at until the retired shapes are freed.
        retiredVertexArrays.push_back(std::move(oldVertices));
        retiredIndexArrays.push_back(std::move(oldIndices));
    }
    if (r.shape) {
        r.shape->setUserIndex(static_cast<int>(r.id.index));
        r.shape->setUserIndex2(r.layer);
    }
    r.shapeOffset = btTransform(btQuaternion::getIdentity(), ToBt(offset));
}

void WorldImpl::BuildHull(ColliderRec& r, Vec3 scale, Vec3& offset) {
    const Mesh* mesh = r.desc.mesh.get();
    ConvexHull& hull = hullScratch;
    indexScratch.clear();
    if (mesh)
        for (const SubMesh& sub : mesh->subMeshes)
            indexScratch.insert(indexScratch.end(), sub.indices.begin(), sub.indices.end());
    if (!mesh || mesh->positions.empty() ||
        !hullBuilder.BuildFromMesh(mesh->positions.data(), mesh->positions.size(), indexScratch.data(),
                                   indexScratch.size(), hull)) {
        if (mesh && !mesh->positions.empty())
            LogWarning("MeshCollider on '{0}': the mesh has no usable points",
                       r.component->GetGameObject().Name());
        FallbackSphere(r);
        return;
    }
    Vec3 centroid = hull.centroid;
    // Positive scales are Bullet's to apply, so a later change of scale needs no new hull; a mirroring
    // scale is baked into the points.
    bool scaled = AllPositive(scale);
    Vec3 bake = scaled ? Vec3(1) : scale;
    pointScratch.clear();
    Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (const Vec3& v : hull.vertices) {
        Vec3 p = (v - centroid) * bake;
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    ReducedHullPoints(hull.vertices, keepScratch);
    for (uint32_t i : keepScratch) pointScratch.push_back(ToBt((hull.vertices[i] - centroid) * bake));
    auto shape = std::make_unique<HullShape>();
    for (const btVector3& p : pointScratch) shape->addPoint(p, false);
    r.wire.clear();  // drawn edges are worked out when first drawn
    r.shape = std::move(shape);
    r.hullScaled = scaled;
    r.hullMin = mn;
    r.hullMax = mx;
    r.hullCentroid = centroid;
    r.hullVolume = hull.volume;
    RescaleHull(r, scaled ? scale : Vec3(1));
    r.volume = std::fabs(hull.volume * scale.x * scale.y * scale.z);
    offset = centroid * scale;
}

void WorldImpl::RescaleHull(ColliderRec& r, Vec3 scale) {
    auto* shape = static_cast<HullShape*>(r.shape.get());
    Vec3 mn = r.hullMin * scale, mx = r.hullMax * scale;
    // Hull margins sit outside the points: keep them thin so hulls do not float above what they rest on.
    Vec3 extent = mx - mn;
    shape->setMargin(std::clamp(std::min({extent.x, extent.y, extent.z}) * 0.02f, 1e-4f, 0.01f));
    shape->SetScale(ToBt(scale));
    shape->SetLocalBounds(ToBt(mn), ToBt(mx));
    if (!r.hullScaled) return;
    r.scale = scale;
    r.volume = std::fabs(r.hullVolume * scale.x * scale.y * scale.z);
    r.shapeOffset = btTransform(btQuaternion::getIdentity(), ToBt(r.hullCentroid * scale));
}

void WorldImpl::BuildTriangles(ColliderRec& r, Vec3 scale) {
    const Mesh* mesh = r.desc.mesh.get();
    std::vector<uint32_t> indices = mesh ? mesh->AllIndices() : std::vector<uint32_t>{};
    size_t triangles = indices.size() / 3;
    if (!mesh || triangles == 0) {
        FallbackSphere(r);
        return;
    }
    r.meshVertices.reserve(mesh->positions.size());
    for (const Vec3& p : mesh->positions) r.meshVertices.push_back(p * scale);
    r.meshIndices.reserve(triangles * 3);
    for (size_t i = 0; i < triangles * 3; ++i) {
        uint32_t v = indices[i];
        r.meshIndices.push_back(v < mesh->positions.size() ? static_cast<int>(v) : 0);
    }
    r.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triangles), r.meshIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(r.meshVertices.size()), &r.meshVertices[0].x, static_cast<int>(sizeof(Vec3)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(r.meshInterface.get(), true);
    shape->setMargin(0.01f);
    r.shape = std::move(shape);
    r.volume = 0;
}

}  // namespace engine::physics_detail
