/*
 * Turns the positions of two end objects into a sagging row of points, then into line positions or
 * one merged mesh. Regenerate drives it: ComputePoints fills m_points in world space, and either
 * the line takes them as they are or BuildMesh places one primitive between each pair of
 * neighbours. It runs once at start and, with autoRegnerate, again in each late update. The source
 * primitive is fetched once and kept.
 */
#include "kit/rope/Catenary.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

namespace kit {

using namespace engine;

ENGINE_REGISTER_COMPONENT(kit::Catenary);
ENGINE_REGISTER_ENUM(
    kit::CatenaryPrimitive,
    {{"Sphere", 0}, {"Capsule", 1}, {"Cylinder", 2}, {"Cube", 3}, {"Plane", 4}, {"Quad", 5}});

namespace {
PrimitiveType EngineShape(CatenaryPrimitive p) {
    switch (p) {
        case CatenaryPrimitive::Sphere:
            return PrimitiveType::Sphere;
        case CatenaryPrimitive::Capsule:
            return PrimitiveType::Capsule;
        case CatenaryPrimitive::Cylinder:
            return PrimitiveType::Cylinder;
        // Plane, Quad and out-of-range values all land here, so the result agrees with the
        // replacement OnStart makes.
        default:
            return PrimitiveType::Cube;
    }
}
}  // namespace

void Catenary::Reflect(TypeBuilder<Catenary>& t) {
    t.Field("wireRadius", &Catenary::wireRadius)
        .Field("wireCatenary", &Catenary::wireCatenary)
        .Field("wireResolution", &Catenary::wireResolution)
        .Field("p1", &Catenary::p1)
        .Field("p2", &Catenary::p2)
        .Field("autoRegnerate", &Catenary::autoRegnerate)
        .Field("useLineRenderer", &Catenary::useLineRenderer)
        .Field("primitive", &Catenary::primitive);
}

float Catenary::CosH(float t) {
    return (std::exp(t) + std::exp(-t)) / 2.0f;
}

float Catenary::CalculateCatenary(float a, float x) {
    return a * CosH(x / a);
}

float Catenary::GetHeightByPrimitive(CatenaryPrimitive type) {
    return type == CatenaryPrimitive::Capsule || type == CatenaryPrimitive::Cylinder ? 2.0f : 1.0f;
}

bool Catenary::ComputePoints(Vec3 from, Vec3 to, float a, float resolution, std::vector<Vec3>& out) {
    out.clear();
    // A spacing of zero would divide by zero and ask for endless points; a negative one for fewer than none.
    if (!(resolution > 0.0f)) {
        LogError("Catenary: wire resolution must be positive, got {0}", resolution);
        return false;
    }
    float d = glm::length(to - from);
    // Truncation drops the partial spacing, which the last interval absorbs. With d = 1 and
    // resolution 0.3 this is 4.33, so 4 points: at 0, 0.3 and 0.6 along the line, then the end
    // itself.
    auto n = static_cast<size_t>(d / resolution + 1.0f);
    if (n < 1) n = 1;
    out.resize(n);
    out[0] = from;
    Vec3 dir = SafeNormalize(to - from);
    // Height of the curve at either end, subtracted below so that both ends have zero sag. With a
    // = 10 and d = 10 it is about 11.28, while the middle gives 10, so the middle hangs about 1.28
    // lower.
    float top = CalculateCatenary(a, d / 2.0f);
    for (size_t i = 1; i + 1 < n; ++i) {
        float x = resolution * static_cast<float>(i);
        Vec3 p = from + dir * x;
        p.y -= top - CalculateCatenary(a, x - d / 2.0f);
        out[i] = p;
    }
    out[n - 1] = to;
    return true;
}

void Catenary::OnStart() {
    if (!useLineRenderer) {
        if (primitive == CatenaryPrimitive::Plane || primitive == CatenaryPrimitive::Quad)
            primitive = CatenaryPrimitive::Cube;
        // BuildMesh reuses this mesh while it is set, so changing the primitive after this point
        // does not change the wire's shape.
        m_primitiveMesh = SharedPrimitive(EngineShape(primitive));
        m_primitiveHeight = GetHeightByPrimitive(primitive);
    }
    Regenerate();
}

void Catenary::OnLateUpdate() {
    if (autoRegnerate) Regenerate();
}

void Catenary::Regenerate() {
    GameObject* a = p1.Get();
    GameObject* b = p2.Get();
    // With an end missing, the points and the drawn wire stay as they were. A refused spacing
    // empties the points but also leaves the line or mesh alone.
    if (!a || !b) return;
    if (!ComputePoints(a->GetTransform().Position(), b->GetTransform().Position(), wireCatenary,
                       wireResolution, m_points))
        return;
    if (useLineRenderer) {
        if (auto* line = GetGameObject().GetComponent<LineRenderer>()) {
            // The points are world positions, so the line must not apply this object's transform
            // to them.
            line->m_useWorldSpace = true;
            line->m_positions.assign(m_points.begin(), m_points.end());
        }
        return;
    }
    BuildMesh();
}

void Catenary::BuildMesh() {
    // Reached when Regenerate runs before OnStart, or when the line was in use at start and was
    // switched off later.
    if (!m_primitiveMesh) {
        m_primitiveHeight = GetHeightByPrimitive(primitive);
        m_primitiveMesh = SharedPrimitive(EngineShape(primitive));
    }
    const Mesh& src = *m_primitiveMesh;
    const std::vector<uint32_t> srcIndices = src.AllIndices();
    size_t v = src.positions.size(), t = srcIndices.size();
    // Two points at the same place make no wire: the mesh stays empty.
    size_t copies = m_points.size() > 1 && m_points.front() != m_points.back() ? m_points.size() - 1 : 0;

    auto mesh = std::make_shared<Mesh>();
    mesh->name = "RopeMeshGenerated";
    mesh->positions.resize(v * copies);
    // Normals and texture coordinates are carried over only when the source has one per vertex;
    // otherwise the array stays empty and the loop below skips it.
    mesh->normals.resize(src.normals.size() == v ? v * copies : 0);
    mesh->uvs.resize(src.uvs.size() == v ? v * copies : 0);
    mesh->subMeshes.resize(1);
    mesh->subMeshes[0].indices.resize(t * copies);
    Mat4 toLocal = GetTransform().WorldToLocalMatrix();
    // Lifts the primitive by half its height so its base, not its centre, sits on p. Scaling then
    // happens about that base: a capsule of height 2 over a 0.1 step is scaled by 0.05 and ends
    // exactly at q.
    Mat4 standOnBase = TRS(Vec3(0, m_primitiveHeight / 2.0f, 0), Quat(1, 0, 0, 0), Vec3(1));
    for (size_t k = 0; k < copies; ++k) {
        Vec3 p = m_points[k], q = m_points[k + 1];
        Quat rot = FromToRotation(Vec3(0, 1, 0), q - p);
        float len = glm::length(q - p);
        Mat4 m = toLocal * TRS(p, rot, Vec3(2.0f * wireRadius, len / m_primitiveHeight, 2.0f * wireRadius)) *
                 standOnBase;
        for (size_t j = 0; j < v; ++j) {
            mesh->positions[k * v + j] = Vec3(m * Vec4(src.positions[j], 1.0f));
            if (!mesh->normals.empty()) mesh->normals[k * v + j] = rot * src.normals[j];
            if (!mesh->uvs.empty()) mesh->uvs[k * v + j] = src.uvs[j];
        }
        // Each copy's indices are shifted past the vertices of the copies before it: with 24
        // vertices per primitive, copy 2 starts at vertex 48.
        for (size_t j = 0; j < t; ++j)
            mesh->subMeshes[0].indices[k * t + j] = static_cast<uint32_t>(k * v) + srcIndices[j];
    }
    mesh->MarkChanged();
    m_generated = mesh;  // the previous mesh goes once nothing draws it
    if (auto* renderer = GetGameObject().GetComponent<MeshRenderer>()) renderer->SetMesh(m_generated);
    if (auto* collider = GetGameObject().GetComponent<MeshCollider>()) collider->SetMesh(m_generated);
}

}  // namespace kit
