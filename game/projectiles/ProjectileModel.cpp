/*
 * Bakes the renderers below an object into one mesh when the object is created. OnCreate gathers
 * the parts, takes the merged result from the cache or has Merge build it, puts it on a new
 * renderer and destroys the part objects. Materials and sub-meshes are kept in step, so a slot
 * number means the same in both lists.
 */
#include "game/projectiles/ProjectileModel.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::ProjectileModel);

namespace {
struct Merged {
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;
};

// Built once per key and kept for the run: models are few, their instances many (main thread only).
std::map<std::string, Merged>& Cache() {
    static std::map<std::string, Merged> s_cache;
    return s_cache;
}

// Needs parts that each have a mesh and at least one material; OnCreate filters out the others
// before calling.
Merged Merge(const GameObject& root, const std::vector<MeshRenderer*>& parts) {
    Merged out;
    out.mesh = std::make_shared<Mesh>();
    Mesh& mesh = *out.mesh;
    // Vertices end up in the root's local space, so the result does not depend on where the first
    // instance stood and fits later ones too.
    const Mat4 toRoot = root.GetTransform().WorldToLocalMatrix();
    for (const MeshRenderer* part : parts) {
        const MeshPtr& src = part->GetMesh();
        const Mat4 m = toRoot * part->GetTransform().LocalToWorldMatrix();
        // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching
        // x by 2 multiplies a normal's x by 0.5. SafeNormalize then restores the length.
        const Mat3 n = glm::transpose(glm::inverse(Mat3(m)));
        // Offset for this part's indices. After a first part of 24 vertices, index 3 of the second
        // becomes 27.
        const auto base = static_cast<uint32_t>(mesh.positions.size());
        for (size_t v = 0; v < src->positions.size(); ++v) {
            mesh.positions.push_back(Vec3(m * Vec4(src->positions[v], 1)));
            mesh.normals.push_back(v < src->normals.size() ? SafeNormalize(n * src->normals[v])
                                                           : Vec3(0, 1, 0));
            mesh.uvs.push_back(v < src->uvs.size() ? src->uvs[v] : Vec2(0));
        }
        for (size_t s = 0; s < src->subMeshes.size(); ++s) {
            // Sub-meshes beyond the material list use its last entry: with two materials, sub-mesh
            // 2 takes material 1. An empty list would make size() - 1 wrap around.
            const MaterialPtr& material = part->GetMaterial(std::min(s, part->m_materials.size() - 1));
            size_t slot = 0;
            while (slot < out.materials.size() && out.materials[slot] != material) ++slot;
            // Both lists grow together here, which keeps slot valid for each; parts with the same
            // material share one sub-mesh.
            if (slot == out.materials.size()) {
                out.materials.push_back(material);
                mesh.subMeshes.emplace_back();
            }
            for (uint32_t i : src->subMeshes[s].indices) mesh.subMeshes[slot].indices.push_back(base + i);
        }
    }
    mesh.name = "merged/" + root.Name();
    mesh.MarkChanged();
    return out;
}
}  // namespace

void ProjectileModel::OnCreate() {
    GameObject& self = GetGameObject();
    std::vector<MeshRenderer*> parts;
    // Starts at the children, so a renderer on the object itself is not taken for a part.
    for (Transform* child : GetTransform().Children()) child->GetGameObject().GetComponentsInChildren(parts);
    std::erase_if(parts, [](const MeshRenderer* r) { return !r->GetMesh() || r->m_materials.empty(); });
    if (parts.empty()) return;
    if (self.GetComponent<MeshRenderer>()) {
        LogWarning("Projectile model '{0}' already has a renderer: its parts stay as they are", self.Name());
        return;
    }
    auto& cache = Cache();
    // An empty key bypasses the cache both ways: the mesh is built for this instance alone and not
    // stored.
    auto it = m_key.empty() ? cache.end() : cache.find(m_key);
    // On a hit the first instance's materials come along with its mesh; this instance's parts are
    // not read, only removed.
    Merged merged = it != cache.end() ? it->second : Merge(self, parts);
    if (!m_key.empty() && it == cache.end()) cache.emplace(m_key, merged);
    auto& renderer = self.AddComponent<MeshRenderer>();
    renderer.SetMesh(merged.mesh);
    renderer.m_materials = merged.materials;
    renderer.m_castShadows = m_castShadows;
    // The parts carry nothing but their look.
    for (MeshRenderer* part : parts) {
        part->SetEnabled(false);
        Destroy(part->GetGameObject());
    }
}

}  // namespace game
