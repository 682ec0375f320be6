/*
 * Checks the generated primitive meshes: closed shapes have no open edges and enclose the expected
 * volume, winding agrees with the normals, and sizes and triangle counts follow the parameters. A
 * table of shapes with their ideal volumes feeds the first test, and the meshtest helpers do the
 * measuring. Plane and quad are open, so they appear only in the other tests.
 */
#include "engine/mesh/Primitives.h"

#include <gtest/gtest.h>

#include "engine/mesh/MeshChecks.h"

using namespace engine;

namespace {

struct ClosedCase {
    const char* name;
    Mesh mesh;
    double exactVolume;
    double tolerance;  // relative; faceting makes round shapes smaller than the exact solid
};

// A capsule's height includes its round ends: height 2 with radius 0.5 leaves a cylinder of length
// 1 plus one whole sphere. The short capsule's height is below its diameter, so just the sphere
// remains. The torus volume is 2 * pi^2 * R * r^2, with r^2 = 0.04.
std::vector<ClosedCase> ClosedShapes() {
    const double pi = 3.14159265358979;
    return {
        {"cube", CreateCubeMesh(Vec3(1, 2, 3)), 6.0, 1e-6},
        {"sphere", CreateSphereMesh(0.5f, 48, 32), 4.0 / 3.0 * pi * 0.125, 0.01},
        {"capsule", CreateCapsuleMesh(0.5f, 2.0f, 48, 16), pi * 0.25 * 1.0 + 4.0 / 3.0 * pi * 0.125, 0.01},
        {"short capsule", CreateCapsuleMesh(0.5f, 0.5f, 48, 16), 4.0 / 3.0 * pi * 0.125, 0.01},
        {"cylinder", CreateCylinderMesh(0.5f, 2.0f, 64), pi * 0.25 * 2.0, 0.01},
        {"torus", CreateTorusMesh(0.5f, 0.2f, 64, 32), 2.0 * pi * pi * 0.5 * 0.04, 0.01},
    };
}

}  // namespace

TEST(Primitives, ClosedShapesAreClosedOutwardAndHaveTheirVolume) {
    for (auto& c : ClosedShapes()) {
        SCOPED_TRACE(c.name);
        std::string err;
        // Must pass first, because the helpers below use the mesh's indices on positions without
        // checking their range.
        ASSERT_TRUE(c.mesh.Validate(&err)) << err;
        EXPECT_EQ(meshtest::UnmatchedEdges(c.mesh), 0);
        double v = meshtest::SignedVolume(c.mesh);
        // The volume is signed, so a mesh turned inside out fails here even when it is closed.
        EXPECT_NEAR(v, c.exactVolume, c.exactVolume * c.tolerance);
    }
}

TEST(Primitives, FacesWindClockwiseFromOutsideAndAttributesAreFilled) {
    std::vector<Mesh> all;
    for (auto t : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule,
                   PrimitiveType::Cylinder, PrimitiveType::Plane, PrimitiveType::Quad, PrimitiveType::Torus})
        all.push_back(CreatePrimitiveMesh(t));
    for (auto& m : all) {
        SCOPED_TRACE(m.name);
        // These size checks stop the test before the loops read the arrays by vertex number.
        ASSERT_EQ(m.normals.size(), m.VertexCount());
        ASSERT_EQ(m.uvs.size(), m.VertexCount());
        ASSERT_EQ(m.colors.size(), m.VertexCount());
        for (size_t i = 0; i < m.VertexCount(); ++i) {
            EXPECT_NEAR(glm::length(m.normals[i]), 1.0f, 1e-5f);
            EXPECT_TRUE(m.uvs[i].x >= 0 && m.uvs[i].x <= 1 && m.uvs[i].y >= 0 && m.uvs[i].y <= 1);
            EXPECT_EQ(m.colors[i], Color::White());
        }
        // Every face's winding normal agrees with its vertices' normals.
        auto& idx = m.subMeshes.at(0).indices;
        for (size_t i = 0; i < idx.size(); i += 3) {
            Vec3 a = m.positions[idx[i]], b = m.positions[idx[i + 1]], c = m.positions[idx[i + 2]];
            Vec3 face = glm::cross(b - a, c - a);
            ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
            // Holds for each corner, so smooth normals too must stay within 90 degrees of the
            // face.
            for (int k = 0; k < 3; ++k) ASSERT_GT(glm::dot(face, m.normals[idx[i + k]]), 0.0f) << i / 3;
        }
    }
}

TEST(Primitives, SizesAndCountsFollowTheParameters) {
    // Of 21 rings, the two at the poles have one triangle per segment and the other 19 have two:
    // 32 * (2 + 38) = 1280.
    EXPECT_EQ(CreateSphereMesh(0.5f, 32, 21).TriangleCount(), 1280u);
    EXPECT_EQ(CreateCubeMesh().TriangleCount(), 12u);
    EXPECT_EQ(CreatePlaneMesh(Vec2(10), 10).TriangleCount(), 200u);

    Bounds cube = CreateCubeMesh(Vec3(1, 2, 3)).GetBounds();
    EXPECT_EQ(cube.Size(), Vec3(1, 2, 3));
    Bounds capsule = CreateCapsuleMesh(0.5f, 3.0f).GetBounds();
    EXPECT_NEAR(capsule.Size().y, 3.0f, 1e-6f);
    Bounds torus = CreateTorusMesh(0.5f, 0.2f).GetBounds();
    // The outer width is 2 * (0.5 + 0.2) = 1.4, and the height is the tube's diameter, 0.4.
    EXPECT_NEAR(torus.Size().x, 1.4f, 1e-5f);
    EXPECT_NEAR(torus.Size().y, 0.4f, 1e-3f);

    Mesh quad = CreateQuadMesh();
    EXPECT_EQ(quad.normals[0], Vec3(0, 0, -1));
    EXPECT_EQ(quad.GetBounds().Size(), Vec3(1, 1, 0));
    Mesh plane = CreatePlaneMesh();
    EXPECT_EQ(plane.normals[0], Vec3(0, 1, 0));
    EXPECT_EQ(plane.GetBounds().Size(), Vec3(10, 0, 10));
}
