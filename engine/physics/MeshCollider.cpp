/*
 * Describes a mesh collider by its shape kind, mesh and mesh version. The mesh is the collider's
 * own or, failing that, whatever an installed callback finds on the object at each call.
 */
#include "engine/physics/MeshCollider.h"

#include "engine/core/GameObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(engine::MeshCollider);

namespace {
// The function-local static is constructed on first use, so a source can be installed even during
// static initialisation.
std::function<MeshPtr(const GameObject&)>& DefaultSource() {
    static std::function<MeshPtr(const GameObject&)> source;
    return source;
}
}  // namespace

void MeshCollider::SetDefaultMeshSource(std::function<MeshPtr(const GameObject&)> source) {
    DefaultSource() = std::move(source);
}

MeshPtr MeshCollider::GetMesh() const {
    if (m_sharedMesh) return m_sharedMesh;
    if (auto& source = DefaultSource()) return source(GetGameObject());
    return nullptr;
}

void MeshCollider::Describe(ShapeDesc& out) const {
    out = ShapeDesc{};
    out.kind = m_convex ? ShapeKind::ConvexMesh : ShapeKind::TriangleMesh;
    out.mesh = GetMesh();
    out.meshVersion = out.mesh ? out.mesh->Version() : 0;
}

}  // namespace engine
