/*
 * Loads physics data from disk and checks it at two levels: what the loaders return or report, and
 * how bodies then move. Layer matrices, materials and a template go through the asset loaders, and
 * failures are read back as error paths collected in a LoadContext. The asset roots and the layer
 * names are set through static calls, so they outlive a single test and are put back after use.
 * The friction and template tests go on to step the simulation, because a value that loads
 * correctly must also take effect there.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/physics/SpringJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

using namespace engine;

namespace {

class PhysicsContentTest : public test::PhysicsTest {
  protected:
    void SetUp() override {
        Assets::SetRoots(
            {std::string(SLICEWAY_TEST_FIXTURES) + "/engine/physics/fixtures", SLICEWAY_CONTENT_DIR});
    }
    void TearDown() override { Assets::SetRoots({"content"}); }
    // Gives the places of the errors in the order they were reported, so the tests do not depend
    // on the wording of the messages.
    static std::vector<std::string> Paths(const LoadContext& ctx) {
        std::vector<std::string> out;
        for (auto& e : ctx.Errors()) out.push_back(e.path);
        return out;
    }
    int L(const char* name) { return Layers::NameToLayer(name); }
};

TEST_F(PhysicsContentTest, ProjectLayerMatrixLoadsAndSeparatesTheGamesLayers) {
    // Must exist before the load, so that a complaint logged while reading the file is caught.
    LogCapture log;
    ASSERT_TRUE(LayerMatrix::LoadGlobal("physics/layers"));
    EXPECT_TRUE(log.Lines().empty());
    const LayerMatrix& m = LayerMatrix::Global();
    struct Case {
        const char *a, *b;
        bool collide;
    };
    const Case cases[] = {{"Sword", "Enemy", true},
                          {"Sword", "Projectile_Enemy", true},
                          {"Sword", "SlicedPart", true},
                          {"Player", "EnemySword", true},
                          {"Player", "Projectile_Enemy", true},
                          {"SlicedPart", "Default", true},
                          {"Sword", "Player", false},
                          {"Player", "SlicedPart", false},
                          {"Enemy", "Projectile_Enemy", false},
                          {"NoCollision", "Default", false},
                          {"NoCollision", "NoCollision", false},
                          {"Ragdoll", "Default", true}};
    for (const Case& c : cases) {
        // Both orders are asked, since a matrix filled on one side alone would pass half of these.
        EXPECT_EQ(m.Collides(L(c.a), L(c.b)), c.collide) << c.a << " / " << c.b;
        EXPECT_EQ(m.Collides(L(c.b), L(c.a)), c.collide) << "symmetric";
    }
}

TEST_F(PhysicsContentTest, LayerFileErrorsNameTheirPathAndLeaveTheMatrixAlone) {
    LayerMatrix m;
    // One pair differs from the default, so a failed load that reset the matrix would show up
    // below. The version is read after this change, which leaves the load as the one thing that
    // could move it.
    m.Set(L("Player"), L("Enemy"), false);
    uint64_t version = m.Version();
    LoadContext ctx("physics/bad_layers");
    Json json;
    ASSERT_TRUE(Assets::ReadJson("physics/bad_layers", json, ctx));
    EXPECT_FALSE(m.FromJson(json, ctx));
    // Four errors from one load: reading goes on after the first. Positions count from 0, so
    // /ignore/1/1 is the second entry of the second item.
    EXPECT_EQ(Paths(ctx), (std::vector<std::string>{"/extra", "/default", "/ignore/1/1", "/ignore/2"}));
    EXPECT_EQ(m.Version(), version);
    EXPECT_FALSE(m.Collides(L("Player"), L("Enemy")));
    EXPECT_TRUE(m.Collides(L("Player"), L("Sword")));
}

TEST_F(PhysicsContentTest, LayerFileCanStartFromIgnoreAndNameNewLayers) {
    LayerMatrix m;
    LoadContext ctx("physics/custom_layers");
    Json json;
    ASSERT_TRUE(Assets::ReadJson("physics/custom_layers", json, ctx));
    ASSERT_TRUE(m.FromJson(json, ctx)) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].ToString());
    EXPECT_EQ(Layers::NameToLayer("Water"), 20);
    EXPECT_TRUE(m.Collides(20, 0));
    EXPECT_TRUE(m.Collides(L("Enemy"), L("Player")));
    EXPECT_FALSE(m.Collides(L("Enemy"), L("Enemy")));
    // Layer names outlive this matrix, so layer 20 is defined again to keep Water from reaching
    // later tests.
    Layers::Define(20, "");
}

TEST_F(PhysicsContentTest, MaterialsLoadAndBadOnesAreReported) {
    auto sliced = Assets::Load<PhysicMaterial>("physics/sliced");
    ASSERT_TRUE(sliced);
    EXPECT_FLOAT_EQ(sliced->m_bounciness, 0.1f);

    LoadContext ctx("physics/bad_material");
    EXPECT_FALSE(AssetLoader<PhysicMaterial>::Load("physics/bad_material", ctx));
    EXPECT_EQ(Paths(ctx), (std::vector<std::string>{"/m_frictionCombine", "/m_grip", "/m_bounciness"}));

    // The content checker knows both physics asset types: only the deliberately bad files fail.
    std::vector<std::string> failing;
    for (auto& e : Assets::CheckAll())
        if (e.file.find("physics/") != std::string::npos) failing.push_back(e.ToString());
    // Without this, a checker that skipped the physics files would pass, as the loop below would
    // have nothing to look at.
    EXPECT_FALSE(failing.empty());
    for (auto& f : failing) EXPECT_NE(f.find("physics/bad_"), std::string::npos) << f;
}

TEST_F(PhysicsContentTest, FrictionFollowsTheMaterials) {
    Ground();
    GameObject& ice = DynamicBox("Ice", {0, 0.5f, 0});
    ice.GetComponent<BoxCollider>()->m_material.Set("physics/ice");  // Minimum combine: no friction
    // Wood is given no material here and slides on the collider's default; 5 units along z keep
    // the two boxes apart.
    GameObject& wood = DynamicBox("Wood", {0, 0.5f, 5});
    for (GameObject* go : {&ice, &wood}) go->GetComponent<Rigidbody>()->SetVelocity({4, 0, 0});
    Steps(50);
    EXPECT_NEAR(ice.GetComponent<Rigidbody>()->Velocity().x, 4.0f, 0.1f);
    EXPECT_NEAR(wood.GetComponent<Rigidbody>()->Velocity().x, 0.0f, 0.05f);

    // A bouncy material made in code.
    auto bouncy = std::make_shared<PhysicMaterial>();
    bouncy->m_bounciness = 1;
    // With Maximum, the ground's own bounciness cannot pull the 1 down.
    bouncy->m_bounceCombine = PhysicMaterialCombine::Maximum;
    GameObject& ball = DynamicBox("Ball", {10, 3, 0});
    ball.GetComponent<BoxCollider>()->SetSharedMaterial(bouncy);
    float top = 0;
    bool landed = false;
    for (int i = 0; i < 100; ++i) {
        Steps(1);
        float y = ball.GetTransform().Position().y;
        // The box starts at 3, above the limit of 2 checked at the end, so heights count only
        // after it has come near the ground, where its centre rests at 0.5.
        if (y < 0.6f) landed = true;
        if (landed) top = std::max(top, y);
    }
    EXPECT_GT(top, 2.0f);
}

TEST_F(PhysicsContentTest, TemplatesCreateEveryPhysicsComponent) {
    auto crate = Assets::Load<Template>("crate");
    ASSERT_TRUE(crate);
    Ground();
    GameObject& go = Instantiate(*crate);
    auto* body = go.GetComponent<Rigidbody>();
    ASSERT_TRUE(body);
    EXPECT_FLOAT_EQ(body->m_mass, 5);
    EXPECT_EQ(body->m_collisionDetectionMode, CollisionDetectionMode::Continuous);
    auto* box = go.GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->m_size, Vec3(2, 1, 1));
    EXPECT_FLOAT_EQ(box->Material().m_dynamicFriction, 0.0f);
    GameObject* sensor = scene().Find("Crate/Sensor");
    ASSERT_TRUE(sensor);
    EXPECT_TRUE(sensor->GetComponent<SphereCollider>()->m_isTrigger);
    // The sensor sits on a child object, and its collider must find the body on the parent.
    EXPECT_EQ(sensor->GetComponent<SphereCollider>()->AttachedRigidbody(), body);
    EXPECT_FLOAT_EQ(scene().Find("Crate/Rope")->GetComponent<SpringJoint>()->m_spring, 100);
    EXPECT_EQ(go.Layer(), L("SlicedPart"));
    Steps(100);
    // Box centre 0.5 above the object: the object rests on the ground at y = 0.
    EXPECT_NEAR(go.GetTransform().Position().y, 0.0f, 0.03f);
}

}  // namespace
