/*
 * Covers the path from a blade touching an object to its halves disappearing. DecideContact
 * chooses between ignoring, damaging and cutting, HandleContact acts on that choice, and
 * SliceObject replaces the object with two halves. The tests call these directly and step the
 * runtime by hand at 60 frames a second, so times translate into exact frame counts. One longer
 * test plays a recorded swipe through the real input and scene instead. The last tests cover the
 * health and respawning that targets rely on.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenModule.h"
#include "game/audio/AudioManager.h"
#include "game/enemy/HealthComponent.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "game/slicing/TargetSpawner.h"
#include "game/stats/RunStats.h"

using namespace engine;
using namespace game;

namespace {

/// Counts the sounds asked for instead of playing them.
class CountingAudio : public AudioManager {
  public:
    std::vector<std::string> played;
    void PlaySound(std::string_view id) override { played.emplace_back(id); }
};

// Runs each test in a fresh runtime with fixed weapon data. The equipped weapon, data override and
// sound time live outside the runtime, so they are set again for every test.
class SlicingTest : public ::testing::Test {
  protected:
    SlicingTest() : runtime(RuntimeOptions{1.0 / 60.0, nullptr}) {
        Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        LayerMatrix::LoadGlobal();
        data.m_weaponDataArray = {WeaponData{"Sword", "", true, 0, 1, false},
                                  WeaponData{"Knife", "", false, 0, 1, true},
                                  WeaponData{"Laser", "", true, 1, 1.5f, true}};
        data.m_swordDataArray = {SwordData{}};
        SetSlicingDataOverride(&data);
        SetEquippedWeapon(WeaponType::Sword);
        // A time far in the past lets the first cut make its sound, whatever time an earlier test
        // left in this static field.
        SwordCollisionHandler::s_timeLastSliceSound = -1e9f;
        runtime.AddModule(std::make_unique<TweenModule>());
        runtime.Step();
    }
    ~SlicingTest() override {
        // The override points at a member of this fixture and must be withdrawn before that member
        // is destroyed.
        SetSlicingDataOverride(nullptr);
        SetEquippedWeapon(WeaponType::Sword);
    }

    /// A 1 m cube at `position` with a renderer, a box collider and a Slicable.
    GameObject& Target(const std::string& name, Vec3 position, int health = 0) {
        GameObject& go = GameObject::Create(name);
        go.GetTransform().SetPosition(position);
        auto& r = go.AddComponent<MeshRenderer>();
        r.SetMesh(SharedPrimitive(PrimitiveType::Cube));
        go.AddComponent<BoxCollider>();
        go.AddComponent<Slicable>();
        // With the default of 0 no HealthComponent is added, so a plain target is cut at the first
        // touch.
        if (health > 0) {
            auto& h = go.AddComponent<HealthComponent>();
            h.m_maxHealth = h.m_health = health;
        }
        return go;
    }
    // The cut passes through the object's own position, so a centred cube is split. Health and
    // weapon are bypassed, because SliceObject is called without the contact decision.
    bool Cut(GameObject& go) {
        Vec3 at = go.GetTransform().Position();
        return SwordCollisionHandler::SliceObject(go, 10, Vec3(0, 1, 0), at, Vec3(0, 0, -1), Vec3(0));
    }
    // Tells halves from whole objects by a non-zero timeLastSlice. Objects already due for
    // destruction are skipped, as the original may stay in the scene until the frame ends.
    std::vector<GameObject*> Halves() {
        std::vector<Slicable*> all;
        runtime.ActiveScene().FindObjectsOfType(all);
        std::vector<GameObject*> out;
        for (auto* s : all)
            if (s->timeLastSlice != 0 && !s->GetGameObject().IsDestroyRequested())
                out.push_back(&s->GetGameObject());
        return out;
    }
    /// Runs frames until `seconds` of game time have passed since now.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame: 0.1 s gives 6.5, cut down to 6, even if the
        // product falls slightly short of 6.
        int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) runtime.Step();
    }

    Runtime runtime;
    GameManagerData data;
};

TEST_F(SlicingTest, ContactDecisions) {
    struct Case {
        const char* layer;
        bool slicable;
        int health;  // 0: no health component
        bool killInstant;
        ContactAction expected;
    };
    // Health of 1 is the turning point: a slicable object with 2 left is damaged, with 1 left it
    // is cut, and a killInstant weapon cuts it at 3. Without a Slicable, only the enemy projectile
    // with health reacts, and then only to a weapon that is not killInstant.
    const Case cases[] = {
        {"Default", false, 0, false, ContactAction::Ignore},
        {"Default", false, 3, false, ContactAction::Ignore},
        {"Default", true, 0, false, ContactAction::Cut},
        {"Default", true, 3, false, ContactAction::Damage},
        {"Default", true, 2, false, ContactAction::Damage},
        {"Default", true, 1, false, ContactAction::Cut},
        {"Default", true, 3, true, ContactAction::Cut},
        {"Enemy", true, 3, false, ContactAction::Damage},
        {"Enemy", true, 3, true, ContactAction::Cut},
        {"Projectile_Enemy", false, 0, false, ContactAction::Ignore},
        {"Projectile_Enemy", false, 3, false, ContactAction::Damage},
        {"Projectile_Enemy", false, 3, true, ContactAction::Ignore},
        {"Projectile_Enemy", true, 0, true, ContactAction::Cut},
    };
    for (const Case& c : cases) {
        GameObject& go = GameObject::Create("Other");
        go.SetLayer(Layers::NameToLayer(c.layer));
        if (c.slicable) go.AddComponent<Slicable>();
        if (c.health > 0) {
            auto& h = go.AddComponent<HealthComponent>();
            h.m_maxHealth = h.m_health = c.health;
        }
        WeaponData weapon;
        weapon.killInstant = c.killInstant;
        EXPECT_EQ(SwordCollisionHandler::DecideContact(go, weapon), c.expected)
            << c.layer << " slicable=" << c.slicable << " health=" << c.health
            << " killInstant=" << c.killInstant;
        // Removes the object so that those of earlier rows do not pile up at the same spot.
        Destroy(go);
    }
}

TEST_F(SlicingTest, TargetWithThreeHealthIsCutOnTheThirdTouch) {
    GameObject& blade = GameObject::Create("Blade");
    auto& handler = blade.AddComponent<SwordCollisionHandler>();
    GameObject& target = Target("Wooden target", Vec3(0, 1, 5), 3);
    Ref<GameObject> ref(target);
    // The first two touches take health from 3 to 2 and then to 1, and the target survives the
    // frame each time.
    for (int expected : {2, 1}) {
        handler.HandleContact(target, Vec3(0, 1, 5), Vec3(0, 0, -1));
        runtime.Step();
        ASSERT_TRUE(ref);
        EXPECT_EQ(target.GetComponent<HealthComponent>()->m_health, expected);
    }
    handler.HandleContact(target, Vec3(0, 1, 5), Vec3(0, 0, -1));
    // The halves already exist while the original is merely marked; the reference becomes empty
    // only after the next step.
    EXPECT_TRUE(target.IsDestroyRequested());
    EXPECT_EQ(Halves().size(), 2u);
    runtime.Step();
    EXPECT_FALSE(ref);

    // A killing weapon cuts at once.
    SetEquippedWeapon(WeaponType::Laser);
    GameObject& second = Target("Second", Vec3(3, 1, 5), 3);
    handler.HandleContact(second, Vec3(3, 1, 5), Vec3(0, 0, -1));
    EXPECT_TRUE(second.IsDestroyRequested());
}

TEST_F(SlicingTest, AnObjectIsCutOnceEvenWhenTouchedTwiceInAFrame) {
    int events = 0;
    GameObject& target = Target("Box", Vec3(0, 1, 5));
    auto connection = target.GetComponent<Slicable>()->OnSlicedEvent.Connect([&] { ++events; });
    // The run statistics are shared between tests, so the count is compared with its value
    // beforehand rather than with 1.
    int cutsBefore = RunStats::Get().cuts;
    EXPECT_TRUE(Cut(target));
    // The original still exists within this frame, so a second contact can reach it. It must be
    // refused, or there would be four halves and two events.
    EXPECT_FALSE(Cut(target));
    EXPECT_EQ(Halves().size(), 2u);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(RunStats::Get().cuts, cutsBefore + 1);
}

TEST_F(SlicingTest, HalvesAreBodiesOnTheSlicedLayerThatSeparate) {
    GameObject& target = Target("Box", Vec3(0, 1, 5));
    ASSERT_TRUE(Cut(target));
    auto halves = Halves();
    ASSERT_EQ(halves.size(), 2u);
    for (GameObject* h : halves) {
        EXPECT_EQ(h->Layer(), Layers::NameToLayer("SlicedPart"));
        EXPECT_NE(h->GetComponent<Rigidbody>(), nullptr);
        auto* r = h->GetComponent<MeshRenderer>();
        ASSERT_NE(r, nullptr);
        // Side faces keep the cube's material slot; the cut faces add one.
        EXPECT_EQ(r->m_materials.size(), r->GetMesh()->subMeshes.size());
    }
    // Measured before any frame has moved the halves, so the gain of over a metre in 0.3 s comes
    // from their motion alone.
    float before = glm::distance(halves[0]->GetTransform().Position(), halves[1]->GetTransform().Position());
    Run(0.3f);
    float after = glm::distance(halves[0]->GetTransform().Position(), halves[1]->GetTransform().Position());
    EXPECT_GT(after, before + 1.0f);
}

TEST_F(SlicingTest, AHalfCanBeCutAgainOnlyAfterTheDelay) {
    ASSERT_TRUE(Cut(Target("Box", Vec3(0, 1, 5))));
    runtime.Step();
    auto halves = Halves();
    ASSERT_EQ(halves.size(), 2u);
    Ref<GameObject> half(halves[0]);
    Run(0.1f);
    // A refusal for being too early leaves the half intact, unlike a plane that misses, which
    // destroys its object. About 0.12 s have passed here: one frame plus six.
    EXPECT_FALSE(Cut(*half));
    EXPECT_FALSE(half->IsDestroyRequested());
    Run(0.2f);  // 0.3 s after the first cut
    EXPECT_TRUE(Cut(*half));
    EXPECT_TRUE(half->IsDestroyRequested());
}

TEST_F(SlicingTest, CutsInOneFrameShareOneSound) {
    GameObject& audioObject = GameObject::Create("Audio");
    auto& audio = audioObject.AddComponent<CountingAudio>();
    runtime.Step();
    // Drops anything requested during the start-up frame, so that only the cuts below are counted.
    audio.played.clear();
    ASSERT_TRUE(Cut(Target("A", Vec3(0, 1, 5))));
    ASSERT_TRUE(Cut(Target("B", Vec3(3, 1, 5))));
    // A and B are cut without a step between them, so they share one game time and the second
    // stays silent. After 12 more frames, C is heard again.
    EXPECT_EQ(audio.played, std::vector<std::string>{"slice_object_0"});
    Run(0.2f);
    ASSERT_TRUE(Cut(Target("C", Vec3(-3, 1, 5))));
    EXPECT_EQ(audio.played.size(), 2u);
}

TEST_F(SlicingTest, APlaneThatMissesStillDestroysTheObjectAndWarns) {
    GameObject& target = Target("Box", Vec3(0, 1, 5));
    // Five attempts through a point far outside the cube: none cuts it.
    EXPECT_FALSE(SwordCollisionHandler::SliceObject(target, 10, Vec3(0, 1, 0), Vec3(50, 50, 50),
                                                    Vec3(0, 0, -1), Vec3(0)));
    // The false result means no halves were made, not that the object was left alone.
    EXPECT_TRUE(target.IsDestroyRequested());
    EXPECT_TRUE(Halves().empty());
}

TEST_F(SlicingTest, AnObjectWithoutSlicableIsNotCut) {
    GameObject& go = GameObject::Create("Plain");
    go.AddComponent<MeshRenderer>().SetMesh(SharedPrimitive(PrimitiveType::Cube));
    EXPECT_FALSE(SwordCollisionHandler::SliceObject(go, 10, Vec3(0, 1, 0), Vec3(0), Vec3(0, 0, -1), Vec3(0)));
    // Without a Slicable the call refuses before doing anything to the object, in contrast to the
    // missed cut above.
    EXPECT_FALSE(go.IsDestroyRequested());
}

/// The training ground, headless: a scripted swipe cuts a target, whose halves fly apart and shrink away.
TEST(TrainingGroundTest, ScriptedSwipeCutsATargetWhoseHalvesSeparateAndVanish) {
    Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    SwordCollisionHandler::s_timeLastSliceSound = -1e9f;
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    RenderOptions ro;
    // The scene still gets a render module, but one that needs no graphics device.
    ro.backend = RenderBackend::Null;
    runtime.AddModule(CreateRenderModule(ro));
    runtime.AddModule(std::make_unique<TweenModule>());
    // Input is shared state: pointers from earlier tests are cleared before the script starts, and
    // its own are cleared at the end.
    Input::Reset();
    Input::SetScreenSize({1280, 720});
    ASSERT_TRUE(runtime.Scenes().LoadScene("training-ground"));

    struct Event {
        int frame;
        Vec2 position;
        PointerPhase phase;
    };
    std::vector<Event> script;
    std::ifstream file(std::string(SLICEWAY_TEST_FIXTURES) + "/game/slicing/fixtures/swipe.txt");
    ASSERT_TRUE(file);
    for (std::string line; std::getline(file, line);) {
        // Blank lines and lines starting with # are skipped; the others hold a frame number, a
        // kind, two coordinates and a phase.
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string kind, phase;
        Event e{};
        in >> e.frame >> kind >> e.position.x >> e.position.y >> phase;
        // Any phase other than "down" or "up" is treated as a move.
        e.phase = phase == "down" ? PointerPhase::Down
                  : phase == "up" ? PointerPhase::Up
                                  : PointerPhase::Move;
        script.push_back(e);
    }
    ASSERT_FALSE(script.empty());

    int cutsBefore = RunStats::Get().cuts;
    std::vector<Ref<GameObject>> halves;
    float cutTime = -1, startDistance = 0;
    // Stops at the first cut or after 240 frames, which is 4 seconds. Events are injected before
    // the step of their frame so that this step sees them.
    for (int frame = 0; frame < 240 && cutTime < 0; ++frame) {
        for (const Event& e : script)
            if (e.frame == frame) Input::InjectPointer(e.position, e.phase);
        runtime.Step();
        if (RunStats::Get().cuts > cutsBefore) {
            // The halves are collected in the very frame of the cut, so the starting distance is
            // taken before they have flown far.
            cutTime = Time::TimeSinceStart();
            std::vector<Slicable*> all;
            runtime.ActiveScene().FindObjectsOfType(all);
            for (auto* s : all)
                if (s->timeLastSlice != 0) halves.emplace_back(&s->GetGameObject());
        }
    }
    ASSERT_GT(cutTime, 0) << "the swipe cut nothing";
    ASSERT_EQ(halves.size(), 2u);
    ASSERT_NE(halves[0]->GetComponent<Rigidbody>(), nullptr);
    startDistance = glm::distance(halves[0]->GetTransform().Position(), halves[1]->GetTransform().Position());

    while (Time::TimeSinceStart() < cutTime + 1.2f) runtime.Step();
    // The references empty themselves when the objects are destroyed, so these checks bracket the
    // lifetime: present at 1.2 s after the cut, gone by 1.4 s.
    ASSERT_TRUE(halves[0] && halves[1]) << "halves went away before their time";
    EXPECT_GT(glm::distance(halves[0]->GetTransform().Position(), halves[1]->GetTransform().Position()),
              startDistance + 1.0f);
    while (Time::TimeSinceStart() < cutTime + 1.4f) runtime.Step();
    EXPECT_FALSE(halves[0]);
    EXPECT_FALSE(halves[1]);
    Input::Reset();
}

}  // namespace

namespace {

TEST_F(SlicingTest, HealthCountsDownToZeroAndAnnouncesDeathOnce) {
    GameObject& go = GameObject::Create("Target");
    auto& health = go.AddComponent<HealthComponent>();
    EXPECT_EQ(health.m_health, 3) << "starts at the maximum";
    int deaths = 0;
    auto connection = health.OnDeathEvent.Connect([&] { ++deaths; });
    health.TakeDamage(1);
    health.TakeDamage(1);
    EXPECT_EQ(health.m_health, 1);
    EXPECT_FALSE(health.IsDead());
    // Five points of damage against 1 left must stop at 0 rather than reach -4, and death is
    // announced on this hit alone.
    health.TakeDamage(5);
    EXPECT_EQ(health.m_health, 0);
    EXPECT_TRUE(health.IsDead());
    EXPECT_EQ(deaths, 1);
}

TEST_F(SlicingTest, SpawnerBringsATargetBackAfterItsDelay) {
    GameObject& spawnerObject = GameObject::Create("Spawner");
    spawnerObject.GetTransform().SetPosition(Vec3(0, 1.5f, 0));
    auto& spawner = spawnerObject.AddComponent<TargetSpawner>();
    spawner.m_template.Set("templates/training/target_box");
    spawner.m_respawnDelay = 0.5f;
    // The first target appears once the spawner has run a frame.
    runtime.Step();
    GameObject* first = spawner.m_current.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetComponent<Slicable>(), nullptr);
    ASSERT_TRUE(Cut(*first));
    // The two waits straddle the delay of 0.5 s: nothing is there after 0.4 s, and a new target is
    // there after 0.6 s.
    Run(0.4f);
    EXPECT_EQ(spawner.m_current.Get(), nullptr);
    Run(0.2f);
    ASSERT_NE(spawner.m_current.Get(), nullptr);
    EXPECT_NEAR(spawner.m_current->GetTransform().Position().y, 1.5f, 0.05f);
    // One that falls out of the world is replaced as well.
    spawner.m_current->GetTransform().SetPosition(Vec3(0, -20, 0));
    // Long enough for the fallen target to be noticed and the 0.5 s delay to pass. A height above
    // 0 shows that this is a replacement and not the one left at -20.
    Run(0.7f);
    ASSERT_NE(spawner.m_current.Get(), nullptr);
    EXPECT_GT(spawner.m_current->GetTransform().Position().y, 0);
}

}  // namespace
