/*
 * Sweeps a four-cornered ring from z = 0 to where the point begins, joins each ring to the one
 * before with four quads, and ends in four triangles that meet in one vertex. Build only reads the
 * settings and returns a new mesh. OnCreate hands that mesh to the renderer on the same object, so
 * fields changed later need another Build and SetMesh to show.
 */
#include "game/skins/BladeMeshGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/MeshRenderer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::BladeMeshGenerator);

namespace {
using engine::Vec3;

// Each triangle gets three vertices of its own, because a shared vertex could not hold a separate
// normal for each face. The order a, b, c sets the side the normal points to.
void AddTriangle(engine::Mesh& m, Vec3 a, Vec3 b, Vec3 c) {
    Vec3 n = engine::SafeNormalize(glm::cross(b - a, c - a));
    auto base = static_cast<uint32_t>(m.positions.size());
    for (const Vec3& p : {a, b, c}) {
        m.positions.push_back(p);
        m.normals.push_back(n);
        m.uvs.emplace_back(p.x, p.z);
    }
    auto& idx = m.subMeshes[0].indices;
    idx.insert(idx.end(), {base, base + 1, base + 2});
}

void AddQuad(engine::Mesh& m, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    AddTriangle(m, a, b, c);
    AddTriangle(m, a, c, d);
}
}  // namespace

engine::MeshPtr BladeMeshGenerator::Build(const BladeMeshGenerator& s) {
    constexpr float kMin = 1e-3f;
    const float length = std::max(s.m_length, kMin);
    const float tip = std::clamp(s.m_tipLength, kMin, length);
    const float width = std::max(s.m_width, kMin);
    const float thickness = std::max(s.m_thickness, kMin);
    const int segments = std::clamp(s.m_segments, 1, 256);
    // With the default length 2 and tip 0.3 the body is 1.7, and 16 segments put the rings 0.10625
    // apart.
    const float body = length - tip;

    // The offset grows with the square of z: 0 at the hilt, a quarter of m_curve at half length,
    // all of it at the tip.
    auto centreX = [&](float z) { return s.m_curve * (z / length) * (z / length); };
    // Left edge, upper spine, right edge, lower spine: a ring at height z.
    auto ring = [&](float z, std::array<Vec3, 4>& out) {
        // The body is 0 when the tip takes the whole length; t is then 1, which avoids dividing by
        // zero.
        float t = body > 0 ? z / body : 1.0f;
        float w = width * (1.0f + (std::max(s.m_tipWidth, 0.05f) - 1.0f) * t);
        w *= 1.0f + s.m_waveAmplitude * std::sin(t * s.m_waveCount * 6.2831853f);
        float h = thickness * (1.0f - 0.4f * t);
        float x = centreX(z);
        out = {Vec3(x - w * 0.5f, 0, z), Vec3(x, h * 0.5f, z), Vec3(x + w * 0.5f, 0, z),
               Vec3(x, -h * 0.5f, z)};
    };

    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "blade";
    // AddTriangle writes into subMeshes[0], so it must exist before the first face.
    mesh->subMeshes.resize(1);
    std::array<Vec3, 4> prev, next;
    ring(0, prev);
    AddQuad(*mesh, prev[0], prev[1], prev[2], prev[3]);  // the hilt end faces -Z
    for (int i = 1; i <= segments; ++i) {
        ring(body * static_cast<float>(i) / static_cast<float>(segments), next);
        // The % 4 joins the last corner back to the first, which closes the ring.
        for (int k = 0; k < 4; ++k) AddQuad(*mesh, prev[k], next[k], next[(k + 1) % 4], prev[(k + 1) % 4]);
        prev = next;
    }
    Vec3 point(centreX(length), 0, length);
    for (int k = 0; k < 4; ++k) AddTriangle(*mesh, prev[k], point, prev[(k + 1) % 4]);
    mesh->MarkChanged();
    return mesh;
}

void BladeMeshGenerator::OnCreate() {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) renderer->SetMesh(Build(*this));
}

}  // namespace game
