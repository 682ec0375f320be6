/*
 * Checks the convex hull builder by the geometry of its result, then the mesh collider inside a
 * running simulation. The hull tests feed points or meshes to the builder and compare volume,
 * centroid and corner count with values worked out by hand, or pass the result to a helper that
 * tests what must hold for a closed convex surface. The collider tests give a mesh to an object,
 * step the physics and read back bounds and centre of mass. When the mesh or scale of an existing
 * collider changes, a step comes before the new values are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "engine/mesh/Primitives.h"
#include "engine/mesh/Slicer.h"
#include "engine/physics/ConvexHull.h"
#include "engine/physics/MeshCollider.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

std::vector<Vec3> BoxCorners(Vec3 mn, Vec3 mx) {
    std::vector<Vec3> p;
    // Bits 0, 1 and 2 of i pick the high side of x, y and z: i = 5 gives (mx.x, mn.y, mx.z).
    for (int i = 0; i < 8; ++i) p.emplace_back(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z);
    return p;
}

/// The lower half of a unit cube cut by the plane x + y = 0: a prism whose centroid is (-1/6, -1/6, 0).
MeshPtr CutCube() {
    Mesh cube = CreateCubeMesh(Vec3(1));
    // Seen along z, the lower half is the triangle (-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5). Its
    // mean x is (-0.5 + 0.5 - 0.5) / 3 = -1/6, the same for y, and its area of 0.5 is also the
    // volume at depth 1.
    auto halves = SliceMesh(cube, Plane(Vec3(1, 1, 0), Vec3(0)));
    EXPECT_TRUE(halves.has_value());
    return std::make_shared<Mesh>(halves->lower);
}

// Every point inside or on the hull, every face outward, and a closed surface (V - E + F = 2).
void ExpectSoundHull(const std::vector<Vec3>& points, const ConvexHull& hull) {
    // A flat hull has no inside, so the checks below would mean nothing. ASSERT leaves this helper
    // but not its caller.
    ASSERT_FALSE(hull.flat);
    float size = 0;
    for (const Vec3& p : points) size = std::max(size, glm::length(p - hull.centroid));
    for (size_t t = 0; t + 2 < hull.triangles.size(); t += 3) {
        Vec3 a = hull.vertices[hull.triangles[t]], b = hull.vertices[hull.triangles[t + 1]],
             c = hull.vertices[hull.triangles[t + 2]];
        Vec3 n = SafeNormalize(glm::cross(b - a, c - a));
        // The centroid lies inside, so it must be behind the face; a face wound the wrong way
        // gives a positive value.
        EXPECT_LT(glm::dot(n, hull.centroid - a), 0.0f);
        for (const Vec3& p : points) ASSERT_LE(glm::dot(n, p - a), 1e-3f * size);
    }
    size_t faces = hull.triangles.size() / 3;
    // Edges holds two entries for an edge, hence the half. A box has 8 corners, 18 edges with its
    // diagonals and 12 triangles: 8 - 18 + 12 = 2.
    size_t edges = hull.Edges().size() / 2;
    EXPECT_EQ(static_cast<long>(hull.vertices.size()) - static_cast<long>(edges) + static_cast<long>(faces),
              2);
}

TEST(ConvexHull, VolumeAndCentroidOfKnownSolids) {
    struct Case {
        const char* what;
        std::vector<Vec3> points;
        size_t corners;
        float volume;
        Vec3 centroid;
    };
    std::vector<Vec3> box = BoxCorners({-1, 0, -1}, {1, 2, 3});
    std::vector<Vec3> boxWithExtras = box;
    for (int i = 0; i < 8; ++i)
        boxWithExtras.push_back(box[static_cast<size_t>(i)]);                // seams duplicate corners
    boxWithExtras.push_back({0, 1, 1});                                      // inside
    boxWithExtras.push_back({1, 1, 1});                                      // on a face
    // The centroid is the mean of the corners, (5 + 6 + 5 + 5) / 4 = 5.25 on each axis. The
    // distance from the origin brings out sums that are right only around it.
    std::vector<Vec3> tetra = {{5, 5, 5}, {6, 5, 5}, {5, 6, 5}, {5, 5, 6}};  // far from the origin
    std::vector<Vec3> prism = CutCube()->positions;
    const Case cases[] = {
        {"box", box, 8, 16.0f, {0, 1, 1}},
        {"box with duplicates, inner and face points", boxWithExtras, 8, 16.0f, {0, 1, 1}},
        {"tetrahedron", tetra, 4, 1.0f / 6.0f, {5.25f, 5.25f, 5.25f}},
        {"cube cut on a diagonal", prism, 6, 0.5f, {-1.0f / 6.0f, -1.0f / 6.0f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConvexHull hull;
        ASSERT_TRUE(BuildConvexHull(c.points.data(), c.points.size(), hull));
        // Repeated, inner and face points must be gone from the hull: the second box goes in with
        // 18 points and comes out with 8.
        EXPECT_EQ(hull.vertices.size(), c.corners);
        EXPECT_NEAR(hull.volume, c.volume, 1e-4f);
        EXPECT_NEAR(hull.centroid.x, c.centroid.x, 1e-4f);
        EXPECT_NEAR(hull.centroid.y, c.centroid.y, 1e-4f);
        EXPECT_NEAR(hull.centroid.z, c.centroid.z, 1e-4f);
        ExpectSoundHull(c.points, hull);
    }
}

TEST(ConvexHull, RandomCloudsGiveSoundHulls) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    std::normal_distribution<float> n(0, 1);
    for (int t = 0; t < 200; ++t) {
        std::vector<Vec3> cloud;
        // From 4 points, the fewest that can enclose a volume, up to 123.
        int count = 4 + t % 120;
        for (int i = 0; i < count; ++i) {
            // Alternate solid clouds, flattened ones, and points all on a sphere (every point on the hull).
            Vec3 p = t % 3 == 2 ? glm::normalize(Vec3(n(rng), n(rng), n(rng))) : Vec3(u(rng), u(rng), u(rng));
            // Squashed to a twentieth in y: thin but not flat, so the hull must still have volume.
            if (t % 3 == 1) p.y *= 0.05f;
            cloud.push_back(p * 3.0f + Vec3(10, -4, 2));
        }
        ConvexHull hull;
        ASSERT_TRUE(BuildConvexHull(cloud.data(), cloud.size(), hull));
        SCOPED_TRACE(t);
        ExpectSoundHull(cloud, hull);
        // The helper's ASSERT ends only the helper, so the loop has to look for a failure itself
        // and stop at the first bad cloud.
        if (HasFailure()) return;
    }
}

TEST(ConvexHull, DegenerateInput) {
    ConvexHull hull;
    EXPECT_FALSE(BuildConvexHull(nullptr, 0, hull));
    std::vector<Vec3> bad = {{0, 0, 0}, {1, 0, 0}, {0, std::nanf(""), 0}, {0, 0, 1}};
    EXPECT_FALSE(BuildConvexHull(bad.data(), bad.size(), hull));

    // These points share y = 0. The build succeeds, but with the flat flag and no volume, so a
    // caller must look at flat as well as at the return value.
    std::vector<Vec3> flat = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}, {1, 0, 1}};
    ASSERT_TRUE(BuildConvexHull(flat.data(), flat.size(), hull));
    EXPECT_TRUE(hull.flat);
    EXPECT_EQ(hull.volume, 0.0f);
    EXPECT_EQ(hull.centroid, Vec3(1, 0, 1));
    // Two equal points count as flat too, with the point itself as the centroid.
    std::vector<Vec3> one = {{3, 3, 3}, {3, 3, 3}};
    ASSERT_TRUE(BuildConvexHull(one.data(), one.size(), hull));
    EXPECT_TRUE(hull.flat);
    EXPECT_EQ(hull.centroid, Vec3(3, 3, 3));
}

TEST(ConvexHull, MeshThatIsNotItsOwnHullGetsTheRealHull) {
    // An L-shaped closed prism (concave) and a cube missing its top (open): both must give the hull of their
    // points, not their own surfaces' volume.
    auto prismOf = [](std::vector<Vec2> outline) {
        Mesh m;
        size_t n = outline.size();
        for (float z : {-0.5f, 0.5f})
            for (Vec2 p : outline) m.positions.emplace_back(p.x, p.y, z);
        SubMesh sub;
        // Corner i of the back cap has index i and its twin at the front n + i. The back is wound
        // in reverse so that both caps face out: with n = 4, i = 1 gives {0, 2, 1} and {4, 5, 6}.
        for (uint32_t i = 1; i + 1 < n;
             ++i) {  // fan caps: the outlines below are star-shaped from their first corner
            sub.indices.insert(sub.indices.end(), {0, i + 1, i});
            sub.indices.insert(sub.indices.end(), {uint32_t(n), uint32_t(n + i), uint32_t(n + i + 1)});
        }
        for (uint32_t i = 0; i < n; ++i) {
            // The last side wraps to the first corner: with n = 4, i = 3 gives j = 0 and the
            // triangles {3, 0, 4} and {3, 4, 7}.
            uint32_t j = uint32_t((i + 1) % n);
            sub.indices.insert(sub.indices.end(),
                               {i, j, uint32_t(n + j), i, uint32_t(n + j), uint32_t(n + i)});
        }
        m.subMeshes.push_back(sub);
        return m;
    };
    Mesh slab = prismOf({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    {
        // A convex prism from the same helper comes first. As it is taken as its own hull, the L
        // below must be turned down for its shape and not for its winding.
        std::vector<uint32_t> indices = slab.AllIndices();
        ConvexHull hull;
        ASSERT_TRUE(ConvexHullBuilder().BuildFromMesh(slab.positions.data(), slab.positions.size(),
                                                      indices.data(), indices.size(), hull));
        ASSERT_TRUE(hull.fromMesh) << "the prism builder winds its faces outward";
        EXPECT_NEAR(hull.volume, 2.0f, 1e-5f);
    }
    Mesh lShape = prismOf({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
    Mesh openBox = CreateCubeMesh(Vec3(1));
    // Six indices are two triangles, one side of the cube. The positions stay, so the hull of the
    // points is still the whole cube.
    openBox.subMeshes[0].indices.resize(openBox.subMeshes[0].indices.size() - 6);
    for (const Mesh* m : {&lShape, &openBox}) {
        std::vector<uint32_t> indices = m->AllIndices();
        ConvexHullBuilder builder;
        ConvexHull fromMesh, fromPoints;
        ASSERT_TRUE(builder.BuildFromMesh(m->positions.data(), m->positions.size(), indices.data(),
                                          indices.size(), fromMesh));
        ASSERT_TRUE(builder.Build(m->positions.data(), m->positions.size(), fromPoints));
        EXPECT_FALSE(fromMesh.fromMesh);
        EXPECT_NEAR(fromMesh.volume, fromPoints.volume, 1e-5f);
        EXPECT_NEAR(glm::length(fromMesh.centroid - fromPoints.centroid), 0.0f, 1e-5f);
    }
    // The L's hull is the pentagonal prism: area 3.5, not the L's 3.
    ConvexHull hull;
    // The 2 by 2 square around the L has area 4, and the hull leaves out a corner triangle of area
    // 0.5. The L's inner corner (1, 1) falls inside.
    std::vector<uint32_t> indices = lShape.AllIndices();
    ConvexHullBuilder().BuildFromMesh(lShape.positions.data(), lShape.positions.size(), indices.data(),
                                      indices.size(), hull);
    EXPECT_NEAR(hull.volume, 3.5f, 1e-4f);
    // A closed convex mesh is used as it is.
    Mesh cube = CreateCubeMesh(Vec3(2));
    indices = cube.AllIndices();
    ConvexHullBuilder().BuildFromMesh(cube.positions.data(), cube.positions.size(), indices.data(),
                                      indices.size(), hull);
    EXPECT_TRUE(hull.fromMesh);
    EXPECT_NEAR(hull.volume, 8.0f, 1e-4f);
    EXPECT_NEAR(glm::length(hull.centroid), 0.0f, 1e-5f);
}

class MeshColliderTest : public test::PhysicsTest {};

TEST_F(MeshColliderTest, HullCutFromABoxHasItsCentreOfMassAtItsCentroid) {
    GameObject& half = GameObject::Create("Half");
    half.GetTransform().SetPosition({0, 5, 0});
    auto& collider = half.AddComponent<MeshCollider>();
    collider.m_convex = true;
    collider.SetMesh(CutCube());
    auto& body = half.AddComponent<Rigidbody>();
    Vec3 com = body.CenterOfMass();
    EXPECT_NEAR(com.x, -1.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(com.y, -1.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(com.z, 0.0f, 1e-4f);
    EXPECT_NEAR(body.WorldCenterOfMass().y, 5.0f - 1.0f / 6.0f, 1e-4f);

    // The object's scale stretches the hull and its centre with it.
    half.GetTransform().SetLocalScale({2, 1, 1});
    Steps(1);
    // The hull's -1/6 doubles with the x scale to -1/3, once the step has taken up the new scale.
    EXPECT_NEAR(body.CenterOfMass().x, -1.0f / 3.0f, 1e-3f);

    // With no torque the body falls straight: its centre of mass keeps its x and z.
    Physics::SetGravity({0, -9.81f, 0});
    Vec3 before = body.WorldCenterOfMass();
    Steps(10);
    EXPECT_NEAR(body.WorldCenterOfMass().x, before.x, 1e-4f);
    EXPECT_NEAR(body.WorldCenterOfMass().z, before.z, 1e-4f);
    // Shows that the body did fall; a body at rest would pass the two checks above.
    EXPECT_LT(body.WorldCenterOfMass().y, before.y - 0.1f);
}

TEST_F(MeshColliderTest, PieceWithVerticesAwayFromItsOriginBalancesAtItsCentre) {
    // A tetrahedron whose vertices sit 3 units from its object's origin, as exploded fragments are made.
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{3, 0, 0}, {4, 0, 0}, {3, 1, 0}, {3, 0, 1}};
    mesh->subMeshes.push_back({{0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2}});
    mesh->MarkChanged();
    Ground();
    GameObject& piece = GameObject::Create("Piece");
    piece.GetTransform().SetPosition({0, 2, 0});
    auto& collider = piece.AddComponent<MeshCollider>();
    collider.m_convex = true;
    collider.SetMesh(mesh);
    auto& body = piece.AddComponent<Rigidbody>();
    // The mean of the corners' x values, (3 + 4 + 3 + 3) / 4 = 3.25, with the object itself at x =
    // 0.
    EXPECT_NEAR(body.WorldCenterOfMass().x, 3.25f, 1e-4f);
    Steps(150);
    // It lands and rests on the ground where it fell, not swinging around its object's origin.
    EXPECT_NEAR(body.WorldCenterOfMass().x, 3.25f, 0.3f);
    // The lowest point must be within 0.05 of the ground, neither sunk in nor hanging above it.
    EXPECT_GT(collider.GetBounds().Min().y, -0.05f);
    EXPECT_LT(collider.GetBounds().Min().y, 0.05f);
}

TEST_F(MeshColliderTest, MeshReplacedAtRunTimeRebuildsTheShape) {
    GameObject& go = GameObject::Create("Mesh");
    auto& collider = go.AddComponent<MeshCollider>();
    collider.m_convex = true;
    auto small = std::make_shared<Mesh>(CreateCubeMesh(Vec3(1)));
    collider.SetMesh(small);
    Steps(1);
    EXPECT_NEAR(collider.GetBounds().Size().x, 1.0f, 0.05f);

    collider.SetMesh(std::make_shared<Mesh>(CreateCubeMesh(Vec3(3))));
    Steps(1);
    EXPECT_NEAR(collider.GetBounds().Size().x, 3.0f, 0.05f);

    // Changed in place: the version tells.
    auto& mesh = *std::const_pointer_cast<Mesh>(collider.GetMesh());
    for (Vec3& p : mesh.positions) p.x *= 2;
    // The collider holds the same pointer as before, so the mark is what shows the edit.
    mesh.MarkChanged();
    Steps(1);
    EXPECT_NEAR(collider.GetBounds().Size().x, 6.0f, 0.05f);
}

TEST_F(MeshColliderTest, TriangleMeshFloorHoldsABodyAndHitsRays) {
    GameObject& floor = GameObject::Create("Floor");
    auto& collider = floor.AddComponent<MeshCollider>();
    // The floor has no Rigidbody and leaves m_convex unset, so this covers the triangle shape and
    // not a hull.
    collider.SetMesh(std::make_shared<Mesh>(CreatePlaneMesh(Vec2(20), 4)));
    GameObject& box = DynamicBox("Box", {0, 2, 0});
    Steps(120);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.03f);
    RaycastHit hit;
    // The ray passes 3 units to the side of the box, so the floor is the first thing below it.
    ASSERT_TRUE(Physics::Raycast({{3, 5, 3}, {0, -1, 0}}, hit));
    EXPECT_EQ(hit.GetGameObject(), &floor);
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f);
}

TEST_F(MeshColliderTest, DefaultMeshSourceSuppliesTheRenderersMesh) {
    auto mesh = std::make_shared<Mesh>(CreateCubeMesh(Vec3(2)));
    MeshCollider::SetDefaultMeshSource(
        [&](const GameObject& go) { return go.Name() == "Rendered" ? mesh : nullptr; });
    GameObject& go = GameObject::Create("Rendered");
    auto& collider = go.AddComponent<MeshCollider>();
    collider.m_convex = true;
    Steps(1);
    EXPECT_NEAR(collider.GetBounds().Size().y, 2.0f, 0.05f);
    // The source is static and its lambda refers to the local mesh, so it must be cleared before
    // that mesh goes out of scope.
    MeshCollider::SetDefaultMeshSource(nullptr);
}

}  // namespace

namespace {

class HullScaleTest : public test::PhysicsTest {};

// Halves shrink away on the ground when they expire: the hull follows the scale every frame and keeps
// resting on the ground at its size.
TEST_F(HullScaleTest, AShrinkingHullKeepsRestingOnTheGroundAtItsSize) {
    Ground();
    auto cube = std::make_shared<Mesh>(CreateCubeMesh(Vec3(1)));
    GameObject& go = GameObject::Create("Shrinking");
    go.GetTransform().SetPosition({0, 0.5f, 0});
    auto& collider = go.AddComponent<MeshCollider>();
    collider.m_convex = true;
    collider.SetMesh(cube);
    go.AddComponent<Rigidbody>();
    Steps(20);
    for (int i = 1; i <= 30; ++i) {
        float s = 1.0f - 0.025f * i;
        go.GetTransform().SetLocalScale(Vec3(s));
        Steps(1);
        Bounds b = collider.GetBounds();
        // It shrinks about its centre and falls after: never into the ground.
        EXPECT_GT(b.Min().y, -0.03f) << "scale " << s;
        float height = b.Max().y - b.Min().y;  // more than s while it tips, and the bounds carry the margin
        EXPECT_GT(height, s) << "scale " << s;
        // A cube's longest diagonal is about 1.732 times its side, so 1.75 covers a tilt in any
        // direction and 0.05 leaves room for the margin.
        EXPECT_LT(height, s * 1.75f + 0.05f) << "scale " << s;
    }
    Steps(20);
    // The last scale is 1 - 0.025 * 30 = 0.25, and half of it is the height of the centre at rest.
    EXPECT_NEAR(go.GetTransform().Position().y, 0.125f, 0.02f);
}

// A mirroring scale is baked into the hull: the centre of mass mirrors too.
TEST_F(HullScaleTest, AMirroredHullHasAMirroredCentreOfMass) {
    GameObject& go = GameObject::Create("Mirrored");
    go.GetTransform().SetPosition({0, 5, 0});
    // Set before the collider is added, so the first hull built already carries the mirror.
    go.GetTransform().SetLocalScale({-1, 1, 1});
    auto& collider = go.AddComponent<MeshCollider>();
    collider.m_convex = true;
    collider.SetMesh(CutCube());
    auto& body = go.AddComponent<Rigidbody>();
    EXPECT_NEAR(body.CenterOfMass().x, 1.0f / 6.0f, 1e-4f);
    EXPECT_NEAR(body.CenterOfMass().y, -1.0f / 6.0f, 1e-4f);
    Bounds b = collider.GetBounds();
    // Mirroring turns the hull round but must not change its width.
    EXPECT_NEAR(b.Max().x - b.Min().x, 1.0f, 0.05f);
}

}  // namespace
