#include "engine/mesh/Primitives.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

struct Builder {
    Mesh mesh;

    explicit Builder(const char* name) {
        mesh.name = name;
        mesh.subMeshes.resize(1);
    }
    uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs.push_back(uv);
        mesh.colors.push_back(Color::White());
        return uint32_t(mesh.positions.size() - 1);
    }
    void Tri(uint32_t a, uint32_t b, uint32_t c) {
        auto& idx = mesh.subMeshes[0].indices;
        idx.insert(idx.end(), {a, b, c});
    }
    /// a, b, c, d in front-face order: (a, b, c) and (a, c, d).
    void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    Mesh Done() {
        mesh.MarkChanged();
        return std::move(mesh);
    }
};

/// One ring of a surface of revolution. Rows run from the top of the profile downwards (on the outside),
/// which with the angle growing from +X towards +Z makes the quads face outwards.
struct ProfileRow {
    float y;
    float radius;  // 0 marks a pole
    float normalRadial;
    float normalY;
    float v;
};

// Angles come from the segment index modulo the count, so the seam column repeats the first column's
// positions bit for bit and the surface stays closed by position.
void RingAngle(int i, int segments, float& c, float& s) {
    float a = 2.0f * kPi * float(i % segments) / float(segments);
    c = std::cos(a);
    s = std::sin(a);
}

void Revolve(Builder& b, const std::vector<ProfileRow>& rows, int segments) {
    int cols = segments + 1;
    uint32_t base = uint32_t(b.mesh.positions.size());
    for (size_t j = 0; j < rows.size(); ++j) {
        const ProfileRow& row = rows[j];
        bool pole = row.radius == 0.0f;
        for (int i = 0; i < cols; ++i) {
            float c, s;
            RingAngle(i, segments, c, s);
            Vec3 p = pole ? Vec3(0.0f, row.y, 0.0f) : Vec3(row.radius * c, row.y, row.radius * s);
            Vec3 n = SafeNormalize(Vec3(row.normalRadial * c, row.normalY, row.normalRadial * s));
            float u = pole ? std::min((float(i) + 0.5f) / float(segments), 1.0f) : float(i) / float(segments);
            b.Add(p, n, Vec2(u, row.v));
        }
    }
    for (size_t j = 0; j + 1 < rows.size(); ++j) {
        bool topPole = rows[j].radius == 0.0f;
        bool bottomPole = rows[j + 1].radius == 0.0f;
        for (int i = 0; i < segments; ++i) {
            uint32_t a = base + uint32_t(j * cols + i);
            uint32_t bb = a + 1;
            uint32_t c = a + 1 + uint32_t(cols);
            uint32_t d = a + uint32_t(cols);
            if (!topPole) b.Tri(a, bb, c);
            if (!bottomPole) b.Tri(a, c, d);
        }
    }
}

/// Flat disc closing a revolved surface at height y, sharing the rim positions bit for bit.
void Disc(Builder& b, float radius, float y, int segments, bool facesUp) {
    Vec3 n = facesUp ? Vec3(0, 1, 0) : Vec3(0, -1, 0);
    uint32_t centre = b.Add(Vec3(0, y, 0), n, Vec2(0.5f));
    uint32_t first = uint32_t(b.mesh.positions.size());
    for (int i = 0; i < segments; ++i) {
        float c, s;
        RingAngle(i, segments, c, s);
        // Seen from outside: from above +X maps to u and +Z to v; from below +Z flips so it is not mirrored.
        float v = facesUp ? 0.5f + 0.5f * s : 0.5f - 0.5f * s;
        b.Add(Vec3(radius * c, y, radius * s), n, Vec2(0.5f + 0.5f * c, v));
    }
    for (int i = 0; i < segments; ++i) {
        uint32_t p = first + uint32_t(i);
        uint32_t q = first + uint32_t((i + 1) % segments);
        if (facesUp)
            b.Tri(centre, q, p);
        else
            b.Tri(centre, p, q);
    }
}

/// A flat grid facing `n`, spanning `size` along right and up, where right = cross(up, -n) is the
/// viewer's right when looking at the front.
void Grid(Builder& b, Vec3 centre, Vec3 n, Vec3 up, Vec2 size, int cells) {
    Vec3 right = glm::cross(up, -n);
    uint32_t base = uint32_t(b.mesh.positions.size());
    int cols = cells + 1;
    for (int j = 0; j < cols; ++j) {
        for (int i = 0; i < cols; ++i) {
            float fu = float(i) / float(cells), fv = float(j) / float(cells);
            Vec3 p = centre + right * ((fu - 0.5f) * size.x) + up * ((fv - 0.5f) * size.y);
            b.Add(p, n, Vec2(fu, fv));
        }
    }
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            uint32_t a = base + uint32_t(j * cols + i);
            b.Quad(a, a + uint32_t(cols), a + uint32_t(cols) + 1, a + 1);
        }
    }
}

}  // namespace

Mesh CreateCubeMesh(Vec3 size) {
    Builder b("Cube");
    struct Face {
        Vec3 n, up;
    };
    const Face faces[] = {{{1, 0, 0}, {0, 1, 0}},   {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},
                          {{0, -1, 0}, {0, 0, -1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}};
    for (const Face& f : faces) {
        Vec3 right = glm::cross(f.up, -f.n);
        auto corner = [&](float r, float u) { return (f.n * 0.5f + right * r + f.up * u) * size; };
        uint32_t a = b.Add(corner(-0.5f, -0.5f), f.n, Vec2(0, 0));
        uint32_t bb = b.Add(corner(-0.5f, 0.5f), f.n, Vec2(0, 1));
        uint32_t c = b.Add(corner(0.5f, 0.5f), f.n, Vec2(1, 1));
        uint32_t d = b.Add(corner(0.5f, -0.5f), f.n, Vec2(1, 0));
        b.Quad(a, bb, c, d);
    }
    return b.Done();
}

Mesh CreateSphereMesh(float radius, int segments, int rings) {
    Builder b("Sphere");
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<ProfileRow> rows;
    for (int j = 0; j <= rings; ++j) {
        float t = kPi * float(j) / float(rings);
        float s = (j == 0 || j == rings) ? 0.0f : std::sin(t);
        float c = j == 0 ? 1.0f : j == rings ? -1.0f : std::cos(t);
        rows.push_back({radius * c, radius * s, s, c, 1.0f - float(j) / float(rings)});
    }
    Revolve(b, rows, segments);
    return b.Done();
}

Mesh CreateCapsuleMesh(float radius, float height, int segments, int capRings) {
    Builder b("Capsule");
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    float half = std::max(height * 0.5f - radius, 0.0f);
    float total = 2.0f * (half + radius);
    std::vector<ProfileRow> rows;
    auto addRow = [&](float angle, float yOffset, bool pole) {
        float s = pole ? 0.0f : std::sin(angle);
        float c = std::cos(angle);
        if (pole) c = c > 0 ? 1.0f : -1.0f;
        float y = yOffset + radius * c;
        rows.push_back({y, radius * s, s, c, total > 0 ? (y + total * 0.5f) / total : 0.0f});
    };
    for (int j = 0; j <= capRings; ++j) addRow(0.5f * kPi * float(j) / float(capRings), half, j == 0);
    // Without a straight part both hemispheres share the equator row.
    for (int j = half > 0 ? 0 : 1; j <= capRings; ++j)
        addRow(0.5f * kPi + 0.5f * kPi * float(j) / float(capRings), -half, j == capRings);
    Revolve(b, rows, segments);
    return b.Done();
}

Mesh CreateCylinderMesh(float radius, float height, int segments) {
    Builder b("Cylinder");
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    Revolve(b, {{h, radius, 1, 0, 1}, {-h, radius, 1, 0, 0}}, segments);
    Disc(b, radius, h, segments, true);
    Disc(b, radius, -h, segments, false);
    return b.Done();
}

Mesh CreatePlaneMesh(Vec2 size, int subdivisions) {
    Builder b("Plane");
    Grid(b, Vec3(0), Vec3(0, 1, 0), Vec3(0, 0, 1), size, std::max(subdivisions, 1));
    return b.Done();
}

Mesh CreateQuadMesh(Vec2 size) {
    Builder b("Quad");
    Grid(b, Vec3(0), Vec3(0, 0, -1), Vec3(0, 1, 0), size, 1);
    return b.Done();
}

Mesh CreateTorusMesh(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    Builder b("Torus");
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    // The tube's profile starts on the outer equator and heads downwards, like the other revolved shapes.
    std::vector<ProfileRow> rows;
    for (int j = 0; j <= minorSegments; ++j) {
        float c, s;
        RingAngle(j, minorSegments, c, s);
        rows.push_back(
            {-minorRadius * s, majorRadius + minorRadius * c, c, -s, 1.0f - float(j) / float(minorSegments)});
    }
    Revolve(b, rows, majorSegments);
    return b.Done();
}

Mesh CreatePrimitiveMesh(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube:
            return CreateCubeMesh();
        case PrimitiveType::Sphere:
            return CreateSphereMesh();
        case PrimitiveType::Capsule:
            return CreateCapsuleMesh();
        case PrimitiveType::Cylinder:
            return CreateCylinderMesh();
        case PrimitiveType::Plane:
            return CreatePlaneMesh();
        case PrimitiveType::Quad:
            return CreateQuadMesh();
        case PrimitiveType::Torus:
            return CreateTorusMesh();
    }
    return {};
}

const char* PrimitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Cube:
            return "Cube";
        case PrimitiveType::Sphere:
            return "Sphere";
        case PrimitiveType::Capsule:
            return "Capsule";
        case PrimitiveType::Cylinder:
            return "Cylinder";
        case PrimitiveType::Plane:
            return "Plane";
        case PrimitiveType::Quad:
            return "Quad";
        case PrimitiveType::Torus:
            return "Torus";
    }
    return "";
}

}  // namespace engine
