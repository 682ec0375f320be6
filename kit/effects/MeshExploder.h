#pragma once
// Breaks a clicked object into one small physics body per triangle. A click (primary pointer down) casts a
// ray from `cam` through the pointer; an object tagged "Explodable" under it is exploded. Only in a
// development run, R reloads the first scene of the build.
//
// Explode replaces the target by tetrahedra: each triangle of the target's mesh, pushed inwards along its
// face normal into an apex, becomes an object "piece_<k>" (tagged "Explodable") with a body, a convex
// collider and a MeshFader. The pieces sit exactly where the triangles were in the world: the target's
// rotation and scale are baked into their vertices, so a turned or scaled object leaves its debris in its
// own place and shape. The explosion effect lives 5 s, the smoke 10 s. The target is destroyed at the end
// of the frame; a target without a mesh renderer is left alone (logged).
//
// Cost: one object with a body and a collider per triangle; meant for meshes of tens to hundreds of
// triangles. Main thread only.
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace kit {

class MeshExploder : public engine::Component {
  public:
    engine::AssetRef<engine::Template> exploTemplate;
    engine::AssetRef<engine::Template> smokeTemplate;
    /// The camera clicks are cast from; the main camera when not set.
    engine::Ref<engine::Camera> cam;

    static void Reflect(engine::TypeBuilder<MeshExploder>& t) {
        t.Field("exploTemplate", &MeshExploder::exploTemplate)
            .Field("smokeTemplate", &MeshExploder::smokeTemplate)
            .Field("cam", &MeshExploder::cam);
    }

    /// Replaces `target` by one piece per triangle; returns the pieces in triangle order (empty when the
    /// target has no mesh renderer or no mesh).
    std::vector<engine::GameObject*> Explode(engine::GameObject& target);

    /// One tetrahedron: the triangle (a, b, c) with the given texture coordinates and its apex at the
    /// triangle's centroid minus faceNormal x extrudeSize. Corners are relative to `position`, in world
    /// orientation and scale.
    static engine::GameObject& CreateMeshPiece(const engine::MaterialPtr& material, engine::Color color,
                                               int k, float extrudeSize, engine::Vec3 position,
                                               engine::Vec3 faceNormal, engine::Vec3 a, engine::Vec3 b,
                                               engine::Vec3 c, engine::Vec2 uvA, engine::Vec2 uvB,
                                               engine::Vec2 uvC);

    /// Per-vertex tangents from texture coordinates (xyz orthogonal to the normal, w the handedness, -1
    /// where normal x tangent points against the t-direction). Vertices without a usable texture mapping get
    /// a tangent orthogonal to their normal. Needs normals; empty when the mesh has none.
    static std::vector<engine::Vec4> CalculateMeshTangents(const engine::Mesh& mesh);

  protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace kit
