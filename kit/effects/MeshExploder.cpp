/*
 * Turns a clicked object into loose debris. OnUpdate finds the target with a ray and passes it to
 * Explode, which spawns the effects, walks the triangles of the mesh and has CreateMeshPiece build
 * a physics object for each valid one. From then on each piece is on its own: its MeshFader
 * removes it after it comes to rest. CalculateMeshTangents stands apart from this path and works
 * on whatever mesh it is given.
 */
#include "kit/effects/MeshExploder.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "kit/dev/DevelopmentRun.h"
#include "kit/effects/MeshFader.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::MeshExploder);

namespace {
constexpr float kExplosionLifetime = 5.0f;
constexpr float kSmokeLifetime = 10.0f;

// The timed Destroy is booked at once, so nobody has to keep track of the effect. Quat(1, 0, 0, 0)
// is no rotation, w first.
void SpawnEffect(const engine::AssetRef<engine::Template>& effect, engine::Vec3 position, float lifetime) {
    if (effect.Empty()) return;  // content may leave an effect out
    if (engine::GameObject* go = engine::Instantiate(effect, position, engine::Quat(1, 0, 0, 0)))
        engine::Destroy(*go, lifetime);
}
}  // namespace

void MeshExploder::OnStart() {
    // A camera set in the content is kept. If there is no main camera either, OnUpdate ignores
    // clicks.
    if (!cam) cam.Reset(engine::Camera::Main());
}

void MeshExploder::OnUpdate() {
    // A developer's shortcut; in normal play R is just a key.
    if (DevelopmentRun::IsOn() && engine::Input::GetKeyDown("R")) {
        engine::LogInfo("Scene Reload");
        engine::Runtime::Current().Scenes().LoadScene(0);
    }
    if (!engine::Input::GetPointerDown()) return;
    engine::Camera* camera = cam.Get();
    if (!camera) return;
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(camera->ScreenPointToRay(engine::Input::PointerPosition()), hit)) return;
    engine::Collider* collider = hit.collider.Get();
    if (!collider) return;
    engine::GameObject& target = collider->GetGameObject();
    // An exploded target exists until the end of the frame, so the second test keeps it from being
    // exploded twice.
    if (target.CompareTag("Explodable") && !target.IsDestroyRequested()) Explode(target);
}

std::vector<engine::GameObject*> MeshExploder::Explode(engine::GameObject& target) {
    std::vector<engine::GameObject*> pieces;
    auto* renderer = target.GetComponent<engine::MeshRenderer>();
    const engine::MeshPtr mesh = renderer ? renderer->GetMesh() : nullptr;
    // Tested before anything is spawned or switched off, so a refused target stays as it was.
    if (!mesh) {
        engine::LogError("MeshExploder: \"{0}\" has no mesh to explode", target.Name());
        return pieces;
    }
    engine::Transform& tr = target.GetTransform();
    const engine::Vec3 position = tr.Position();
    SpawnEffect(exploTemplate, position, kExplosionLifetime);
    SpawnEffect(smokeTemplate, position, kSmokeLifetime);
    // The target outlives this call until the end of the frame; with its colliders on, the new
    // pieces would start inside them and be pushed away.
    for (engine::Collider* c : target.GetComponents<engine::Collider>()) c->SetEnabled(false);

    const engine::Vec3 size = renderer->WorldBounds().Size();
    // Three tenths of the mean edge of the world bounds: a 1 x 2 x 3 box gives 2 x 0.3 = 0.6.
    const float extrudeSize = (size.x + size.y + size.z) / 3.0f * 0.3f;

    // The target's pose goes into the corners, so the pieces need no rotation or scale of their own and
    // their convex colliders stay unscaled.
    const engine::Mat4& toWorld = tr.LocalToWorldMatrix();
    // The inverse transpose keeps normals perpendicular to their surface when the scale differs
    // between axes; the plain matrix would tilt them.
    const engine::Mat3 normalToWorld = glm::transpose(glm::inverse(engine::Mat3(toWorld)));
    auto corner = [&](uint32_t i) {
        return engine::Vec3(toWorld * engine::Vec4(mesh->positions[i], 1.0f)) - position;
    };
    // Normals that do not match the positions one to one count as absent, and the zero vector
    // leads to the fallback below.
    auto normal = [&](uint32_t i) {
        return mesh->normals.size() == mesh->positions.size() ? normalToWorld * mesh->normals[i]
                                                              : engine::Vec3(0);
    };
    auto uv = [&](uint32_t i) {
        return mesh->uvs.size() == mesh->positions.size() ? mesh->uvs[i] : engine::Vec2(0);
    };

    int k = 0;
    for (size_t s = 0; s < mesh->subMeshes.size(); ++s) {
        const std::vector<uint32_t>& indices = mesh->subMeshes[s].indices;
        const engine::MaterialPtr& material = renderer->GetMaterial(s);
        // Indices left over after the last full triple are ignored: 7 indices give 2 triangles.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            uint32_t ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
            // A triangle with an index out of range is skipped without using up a k, so names stay
            // consecutive and k matches the place in pieces.
            if (ia >= mesh->VertexCount() || ib >= mesh->VertexCount() || ic >= mesh->VertexCount()) continue;
            engine::Vec3 a = corner(ia), b = corner(ib), c = corner(ic);
            // The sum needs no division by three, because normalising removes the length.
            engine::Vec3 faceNormal = engine::SafeNormalize(normal(ia) + normal(ib) + normal(ic));
            // Without normals (or with ones that cancel out) the triangle's own facing stands in.
            if (faceNormal == engine::Vec3(0)) faceNormal = engine::SafeNormalize(glm::cross(b - a, c - a));
            pieces.push_back(&CreateMeshPiece(material, renderer->m_color, k, extrudeSize, position,
                                              faceNormal, a, b, c, uv(ia), uv(ib), uv(ic)));
            ++k;
        }
    }
    // Comes after the loop, which still reads the target's renderer.
    engine::Destroy(target);
    return pieces;
}

engine::GameObject& MeshExploder::CreateMeshPiece(const engine::MaterialPtr& material, engine::Color color,
                                                  int k, float extrudeSize, engine::Vec3 position,
                                                  engine::Vec3 faceNormal, engine::Vec3 a, engine::Vec3 b,
                                                  engine::Vec3 c, engine::Vec2 uvA, engine::Vec2 uvB,
                                                  engine::Vec2 uvC) {
    engine::GameObject& go = engine::GameObject::Create("piece_" + std::to_string(k));
    // The tag makes a piece a valid target too; its mesh has four triangles, so a click on it
    // gives four more pieces.
    go.SetTag("Explodable");
    go.GetTransform().SetPosition(position);

    // For corners (0, 0, 0), (3, 0, 0), (0, 3, 0), normal +Z and extrudeSize 0.6, the apex is (1,
    // 1, -0.6), behind the visible face.
    const engine::Vec3 apex = (a + b + c) / 3.0f - faceNormal * extrudeSize;
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = go.Name();
    // Each of the four faces has its own three vertices, so faces share no normals and the edges
    // look sharp. The positions and uvs lists must stay in the same order.
    mesh->positions = {a, b, c, a, b, apex, a, c, apex, b, c, apex};
    mesh->uvs = {uvA, uvB, uvC, uvA, uvB, uvC, uvA, uvC, uvC, uvA, uvB, uvA};
    // Two side faces are listed backwards so that all four wind outwards: the front runs a to b,
    // so the side on that edge must run b to a.
    mesh->subMeshes = {engine::SubMesh{{0, 1, 2, 5, 4, 3, 6, 7, 8, 11, 10, 9}}};
    mesh->RecalculateNormals();
    mesh->MarkChanged();

    auto& renderer = go.AddComponent<engine::MeshRenderer>();
    renderer.SetMesh(mesh);
    if (material) renderer.SetMaterial(material);
    renderer.m_color = color;
    go.AddComponent<engine::Rigidbody>();
    auto& collider = go.AddComponent<engine::MeshCollider>();
    collider.m_convex = true;
    collider.SetMesh(mesh);
    go.AddComponent<MeshFader>();
    return go;
}

// Adds up each triangle's texture directions on its corners, then makes the sum at each vertex
// perpendicular to the normal.
std::vector<engine::Vec4> MeshExploder::CalculateMeshTangents(const engine::Mesh& mesh) {
    const size_t n = mesh.VertexCount();
    if (mesh.normals.size() != n) return {};
    std::vector<engine::Vec3> sDir(n, engine::Vec3(0)), tDir(n, engine::Vec3(0));
    const bool hasUvs = mesh.uvs.size() == n;
    if (hasUvs) {
        for (const engine::SubMesh& sub : mesh.subMeshes) {
            for (size_t t = 0; t + 2 < sub.indices.size(); t += 3) {
                uint32_t i1 = sub.indices[t], i2 = sub.indices[t + 1], i3 = sub.indices[t + 2];
                if (i1 >= n || i2 >= n || i3 >= n) continue;
                engine::Vec3 e1 = mesh.positions[i2] - mesh.positions[i1];
                engine::Vec3 e2 = mesh.positions[i3] - mesh.positions[i1];
                engine::Vec2 w1 = mesh.uvs[i2] - mesh.uvs[i1];
                engine::Vec2 w2 = mesh.uvs[i3] - mesh.uvs[i1];
                float det = w1.x * w2.y - w2.x * w1.y;
                // A triangle whose texture mapping has no area says nothing about directions.
                if (std::abs(det) < 1e-12f) continue;
                float r = 1.0f / det;
                // Solves for the directions in which u and v grow. Edges (2, 0, 0) and (0, 2, 0)
                // with texture steps (1, 0) and (0, 1) have det 1 and give sd (2, 0, 0) and td (0,
                // 2, 0).
                engine::Vec3 sd = (e1 * w2.y - e2 * w1.y) * r;
                engine::Vec3 td = (e2 * w1.x - e1 * w2.x) * r;
                for (uint32_t i : {i1, i2, i3}) {
                    sDir[i] += sd;
                    tDir[i] += td;
                }
            }
        }
    }
    std::vector<engine::Vec4> out(n);
    for (size_t i = 0; i < n; ++i) {
        engine::Vec3 nrm = engine::SafeNormalize(mesh.normals[i]);
        // Removes the part of the direction that lies along the normal. Nothing is left when no
        // triangle contributed.
        engine::Vec3 tan = engine::SafeNormalize(sDir[i] - nrm * glm::dot(nrm, sDir[i]));
        if (tan == engine::Vec3(0)) {
            // Any direction across the normal keeps the tangent frame valid.
            engine::Vec3 axis = std::abs(nrm.x) < 0.9f ? engine::Vec3(1, 0, 0) : engine::Vec3(0, 1, 0);
            // The chosen axis is never close to a unit normal, so the cross product does not
            // vanish: normal (1, 0, 0) takes the Y axis and gives (0, 0, -1).
            tan = engine::SafeNormalize(glm::cross(axis, nrm));
        }
        // Mirrored texture coordinates give -1. A vertex without any t-direction has a dot product
        // of 0 and gets 1.
        float w = glm::dot(glm::cross(nrm, tan), tDir[i]) < 0.0f ? -1.0f : 1.0f;
        out[i] = engine::Vec4(tan, w);
    }
    return out;
}

}  // namespace kit
