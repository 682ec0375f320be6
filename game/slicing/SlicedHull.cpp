/*
 * Cuts a renderer's mesh into two halves and builds a scene object from each. Slice takes the
 * world plane into the renderer's space and returns a hull holding both half meshes and a
 * reference to the renderer. CreateLowerHull and CreateUpperHull share CreateHull, which reads
 * placement, materials and colour from that renderer when called, not when the cut was made.
 */
#include "game/slicing/SlicedHull.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/mesh/Slicer.h"

namespace game {

using namespace engine;

// Returns a single renderer, so an object with several meshes is cut by the first match only.
MeshRenderer* FindSliceRenderer(const GameObject& object) {
    std::vector<SkinnedMeshRenderer*> skinned;
    object.GetComponentsInChildren(skinned);
    for (auto* r : skinned)
        if (r->Enabled() && r->GetMesh()) return r;
    std::vector<MeshRenderer*> plain;
    object.GetComponentsInChildren(plain);
    for (auto* r : plain)
        if (r->Enabled() && r->GetMesh() && !dynamic_cast<SkinnedMeshRenderer*>(r)) return r;
    return nullptr;
}

std::optional<SlicedHull> SlicedHull::Slice(GameObject& object, Vec3 planePoint, Vec3 planeNormal,
                                            const MaterialPtr& crossSectionMaterial) {
    MeshRenderer* renderer = FindSliceRenderer(object);
    if (!renderer) return std::nullopt;
    return Slice(*renderer, planePoint, planeNormal, crossSectionMaterial);
}

std::optional<SlicedHull> SlicedHull::Slice(MeshRenderer& rendererRef, Vec3 planePoint, Vec3 planeNormal,
                                            const MaterialPtr&) {
    MeshRenderer* renderer = &rendererRef;
    if (!renderer->GetMesh()) return std::nullopt;
    const Transform& t = renderer->GetTransform();
    // The mesh lives in the renderer's space: take the plane there. Normals map with the transpose of the
    // local-to-world matrix, so non-uniform scale keeps the plane where it is in the world.
    const Mat4& toWorld = t.LocalToWorldMatrix();
    Vec3 localPoint = t.InverseTransformPoint(planePoint);
    // With x scale 2, world normal (1, 1, 0) becomes (2, 1, 0); the in-plane direction (1, -1, 0)
    // becomes (0.5, -1, 0), still perpendicular.
    Vec3 localNormal = glm::transpose(Mat3(toWorld)) * planeNormal;
    // Compares the squared length, so a normal shorter than 1e-6 after the mapping is refused as
    // having no usable direction.
    if (glm::dot(localNormal, localNormal) < 1e-12f) return std::nullopt;
    Plane plane(localNormal, localPoint);

    std::optional<SliceResult> result;
    if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(renderer)) {
        // The renderer's stored mesh is not in the current pose, so the cut works on a baked copy
        // that lives only for this call.
        Mesh posed;
        skinned->BakeMesh(posed);
        result = SliceMesh(posed, plane);
    } else {
        result = SliceMesh(*renderer->GetMesh(), plane);
    }
    // An empty result lets the caller try another plane, as SwordCollisionHandler::SliceObject
    // does with its list of normals.
    if (!result) return std::nullopt;

    SlicedHull hull;
    hull.m_renderer.Reset(renderer);
    hull.m_upper = std::make_shared<Mesh>(std::move(result->upper));
    hull.m_lower = std::make_shared<Mesh>(std::move(result->lower));
    hull.m_upper->name = renderer->GetMesh()->name + " upper";
    hull.m_lower->name = renderer->GetMesh()->name + " lower";
    hull.m_upper->MarkChanged();
    hull.m_lower->MarkChanged();
    return hull;
}

GameObject* SlicedHull::CreateLowerHull(GameObject& original, const MaterialPtr& crossSectionMaterial) const {
    return CreateHull(original, m_lower, crossSectionMaterial, "_Lower");
}

GameObject* SlicedHull::CreateUpperHull(GameObject& original, const MaterialPtr& crossSectionMaterial) const {
    return CreateHull(original, m_upper, crossSectionMaterial, "_Upper");
}

GameObject* SlicedHull::CreateHull(GameObject& original, const MeshPtr& mesh, const MaterialPtr& crossSection,
                                   const char* suffix) const {
    MeshRenderer* source = m_renderer.Get();
    // Destroying the original takes effect at the end of the frame, so halves built in the frame
    // of the cut still find the renderer.
    if (!source || !mesh) return nullptr;
    const Transform& from = source->GetTransform();
    GameObject& part = GameObject::Create(original.Name() + suffix, original.GetScene());
    part.SetTag(original.Tag());
    Transform& to = part.GetTransform();
    to.SetPositionAndRotation(from.Position(), from.Rotation());
    // No parent was given to the part, so the source's world scale can serve as its local scale; a
    // later SetParent must keep the world transform.
    to.SetLocalScale(from.LossyScale());

    auto& renderer = part.AddComponent<MeshRenderer>();
    renderer.SetMesh(mesh);
    // One material per side sub-mesh (the renderer repeats its last one), then the cut faces.
    size_t sides = mesh->subMeshes.empty() ? 0 : mesh->subMeshes.size() - 1;
    const auto& materials = source->m_materials;
    renderer.m_materials.clear();
    // Three sub-meshes and one source material give that material twice, then the cut-face
    // material, which lines up with the last sub-mesh.
    for (size_t i = 0; i < sides; ++i)
        renderer.m_materials.push_back(materials.empty() ? nullptr
                                                         : materials[std::min(i, materials.size() - 1)]);
    // Pushed even when null, so the cut faces keep their own slot.
    renderer.m_materials.push_back(crossSection ? crossSection
                                                : (materials.empty() ? nullptr : materials.front()));
    renderer.m_color = source->m_color;
    renderer.m_castShadows = source->m_castShadows;
    return &part;
}

}  // namespace game
