// What the drawn blade passes through is cut, and what it misses is not: the authored blade in the
// authored level, with small targets placed on and beside the steel after swipes of every kind.
#include "engine/core/Layers.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "game/slicing/Slicable.h"
#include "game/stats/RunStats.h"
#include "game/sword/LevelBladeFixture.h"

using namespace engine;
using namespace game;

namespace {

class BladeCut : public test::LevelBladeTest {
  protected:
    /// A 15 cm cuttable cube floating at `at`.
    GameObject& SmallTarget(Vec3 at) {
        GameObject& go = GameObject::Create("Small target");
        go.SetLayer(Layers::NameToLayer("Enemy"));
        go.GetTransform().SetPosition(at);
        go.GetTransform().SetLocalScale(Vec3(0.15f));
        go.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));
        go.AddComponent<BoxCollider>();
        auto& body = go.AddComponent<Rigidbody>();
        body.m_useGravity = false;
        go.AddComponent<Slicable>();
        return go;
    }
    /// Whether the target at `at` is cut within a few frames of the blade holding still.
    bool CutsAt(Vec3 at) {
        Ref<GameObject> target(SmallTarget(at));
        int before = RunStats::Get().cuts;
        for (int i = 0; i < 4 && target; ++i) Frame();
        bool cut = !target && RunStats::Get().cuts > before;
        if (target) Destroy(*target);
        Frame();
        return cut;
    }
};

TEST_F(BladeCut, ATargetOnTheDrawnBladeIsCutAndOneBesideItIsNot) {
    struct Case {
        const char* name;
        Vec2 from, to;  // swipe ends, -1..1 from the screen centre to its edges
    };
    const Case cases[] = {
        {"to the left", {0.5f, 0}, {-0.6f, -0.1f}},
        {"to the right", {-0.5f, 0.2f}, {0.7f, 0.1f}},
        {"downwards", {0.1f, 0.6f}, {0.2f, -0.7f}},
        {"up and right", {-0.4f, -0.5f}, {0.5f, 0.6f}},
    };
    for (IVec2 size : {IVec2{1280, 720}, IVec2{720, 1280}}) {
        Load(size);
        for (const Case& c : cases) {
            std::string where = test::SizeName(size) + " " + c.name;
            Swipe(Towards(c.from, 1), Towards(c.to, 1), 12);
            for (int i = 0; i < 20; ++i) Frame();  // the blade settles and holds still
            // Near the hilt, mid-blade and near the point of the steel as drawn (a unit cube scaled to size).
            for (float along : {-0.4f, 0.0f, 0.4f})
                EXPECT_TRUE(CutsAt(steel->TransformPoint({0, 0, along}))) << where << " at " << along;
            // A hand's width to the side of the flat, and off the point.
            Vec3 side = SafeNormalize(steel->Right()) * 0.5f;
            EXPECT_FALSE(CutsAt(steel->Position() + side)) << where << " beside the blade";
            EXPECT_FALSE(CutsAt(steel->TransformPoint({0, 0, 0.5f}) + SafeNormalize(steel->Forward()) * 0.5f))
                << where << " past the point";
        }
        Destroy(*levelObject);
        Frame();
    }
}

}  // namespace
