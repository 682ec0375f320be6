/*
 * Generates a grid mesh of unconnected quads and hands it out on creation. CreatePlaneMesh does
 * the building and needs no object; OnCreate feeds it the component's settings and gives the one
 * resulting mesh to renderer and collider alike. CalculateNormals later works on that same shared
 * mesh, so its effect reaches whoever holds it.
 */
#include "kit/effects/PlaneMeshGenerator.h"

#include <limits>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::PlaneMeshGenerator);

engine::MeshPtr PlaneMeshGenerator::CreatePlaneMesh(int32_t numHorizontal, int32_t numVertical, float width,
                                                    float height) {
    // Multiplied in 64 bits, since the product can exceed int32_t: 40000 x 40000 quads need 6.4
    // billion vertices and are refused below.
    const int64_t quads = static_cast<int64_t>(numHorizontal) * numVertical;
    if (numHorizontal < 1 || numVertical < 1 || quads * 4 > std::numeric_limits<uint32_t>::max()) {
        engine::LogError("PlaneMeshGenerator: a plane of {0} x {1} quads cannot be built", numHorizontal,
                         numVertical);
        return nullptr;
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "plane";
    mesh->positions.reserve(static_cast<size_t>(quads) * 4);
    mesh->uvs.reserve(static_cast<size_t>(quads) * 4);
    const float nH = static_cast<float>(numHorizontal);
    const float nV = static_cast<float>(numVertical);
    const engine::Vec3 centre(width / 2.0f, height / 2.0f, 0.0f);
    for (int32_t n = 0; n < numVertical; ++n) {
        for (int32_t j = 0; j < numHorizontal; ++j) {
            // Width 4 with 2 quads gives edges at 0, 2 and 4, which become -2, 0 and 2 once the
            // centre is subtracted.
            const float x0 = width / nH * static_cast<float>(j), x1 = width / nH * static_cast<float>(j + 1);
            const float y0 = height / nV * static_cast<float>(n),
                        y1 = height / nV * static_cast<float>(n + 1);
            const float u0 = static_cast<float>(j) / nH, u1 = static_cast<float>(j + 1) / nH;
            const float v0 = static_cast<float>(n) / nV, v1 = static_cast<float>(n + 1) / nV;
            // Corners run counter-clockwise seen from +Z, starting at the low x, low y one for
            // positive sizes. The texture coordinates below and the indices rely on this order.
            for (engine::Vec3 p : {engine::Vec3(x0, y0, 0), engine::Vec3(x1, y0, 0), engine::Vec3(x1, y1, 0),
                                   engine::Vec3(x0, y1, 0)})
                mesh->positions.push_back(p - centre);
            mesh->uvs.insert(mesh->uvs.end(), {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
        }
    }
    engine::SubMesh sub;
    sub.indices.reserve(static_cast<size_t>(quads) * 6);
    // Two triangles per quad along the diagonal from its first to its third corner; the second
    // quad gets 4, 5, 6 and 4, 6, 7.
    for (uint32_t b = 0; b < mesh->positions.size(); b += 4)
        sub.indices.insert(sub.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    mesh->subMeshes = {std::move(sub)};
    mesh->normals.assign(mesh->positions.size(), engine::Vec3(0, 0, 1));
    mesh->MarkChanged();
    return mesh;
}

void PlaneMeshGenerator::OnCreate() {
    m_mesh = CreatePlaneMesh(m_numHorizontal, m_numVertical, m_width, m_height);
    // After a refusal, renderer and collider keep the mesh they had.
    if (!m_mesh) return;
    if (!m_meshFilter) m_meshFilter.Reset(GetComponent<engine::MeshRenderer>());
    if (auto* renderer = m_meshFilter.Get()) renderer->SetMesh(m_mesh);
    if (auto* collider = GetComponent<engine::MeshCollider>()) collider->SetMesh(m_mesh);
}

void PlaneMeshGenerator::CalculateNormals() {
    if (!m_mesh) return;
    m_mesh->normals.assign(m_mesh->positions.size(), engine::Vec3(0, 0, 1));
    m_mesh->MarkChanged();
}

// The order of the indices decides the side: (0, 0, 0), (1, 0, 0), (0, 1, 0) gives (0, 0, 1), and
// swapping the last two gives (0, 0, -1).
engine::Vec3 PlaneMeshGenerator::GetSurfaceNormalFromIndices(const std::vector<engine::Vec3>& positions,
                                                             int32_t indexA, int32_t indexB, int32_t indexC) {
    const auto size = static_cast<int64_t>(positions.size());
    // All three indices are checked before any position is read.
    for (int32_t i : {indexA, indexB, indexC}) {
        if (i < 0 || i >= size) {
            engine::LogError("PlaneMeshGenerator: vertex {0} is outside the {1} positions", i, size);
            return engine::Vec3(0);
        }
    }
    const engine::Vec3 a = positions[static_cast<size_t>(indexA)];
    return engine::SafeNormalize(
        glm::cross(positions[static_cast<size_t>(indexB)] - a, positions[static_cast<size_t>(indexC)] - a));
}

}  // namespace kit
