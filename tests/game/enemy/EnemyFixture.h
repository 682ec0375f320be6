#pragma once
// A level built in code on a 0.02 s clock (one physics step a frame) with tweens running: a ground, a
// player standing at the origin (a kinematic capsule on "Player", no path, so it stays where the test puts
// it) and enemies made to order. The configuration is a record the test owns; content comes from the
// repository, for the drop templates and the authored enemies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/mesh/Primitives.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/PhysicsFixture.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/TweenModule.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemyMovement.h"
#include "game/enemy/EnemySwordAttack.h"
#include "game/enemy/EnemyTriggerCollider.h"
#include "game/enemy/HealthComponent.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/slicing/Slicable.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "kit/events/EventManager.h"
#include "kit/time/TimeScaleManager.h"

namespace test {

class EnemyTest : public PhysicsTest {
  protected:
    EnemyTest() {
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        runtime.AddModule(std::make_unique<engine::TweenModule>());
        kit::EventManager::Reset();
        kit::TimeScaleManager::ResetState();
        game::SwordCollisionHandler::s_timeLastSliceSound = -1e9f;
        data.m_droppedObjectsToSpawnOnEnemyDeath.clear();
        game::SetSlicingDataOverride(&data);
    }
    ~EnemyTest() override {
        game::SetSlicingDataOverride(nullptr);
        kit::EventManager::Reset();
        kit::TimeScaleManager::ResetState();
    }

    /// The level, switched on and in play. `extra` adds objects below it before it is switched on.
    void Build(const std::function<void(engine::GameObject&)>& extra = nullptr) {
        engine::GameObject& root = engine::GameObject::Create("Level");
        root.SetActive(false);
        level = &root.AddComponent<game::LevelManager>();
        engine::GameObject& ground = Ground();
        ground.GetTransform().SetParent(&root.GetTransform());
        engine::GameObject& body = engine::GameObject::Create("Player", root.GetTransform());
        body.SetTag("Player");
        body.SetLayer(engine::Layers::NameToLayer("Player"));
        body.AddComponent<engine::Rigidbody>().SetKinematic(true);
        auto& capsule = body.AddComponent<engine::CapsuleCollider>();
        capsule.m_center = {0, 0.6f, 0};
        capsule.m_radius = 0.35f;
        capsule.m_height = 1.1f;
        player = &body.AddComponent<game::Player>();
        if (extra) extra(root);
        root.SetActive(true);
        Steps(1);
        level->StartGameplay();
    }
    engine::Transform& Root() { return level->GetTransform(); }
    void PlacePlayer(engine::Vec3 p) { player->GetTransform().SetPosition(p); }

    struct EnemyOptions {
        engine::Vec3 position{0, 0, 5};
        int health = 1;
        bool slicable = true;
        bool collider = true;
        bool kinematic = false;
        bool killTrigger = false;
        float moveSpeed = 1;
        float rangeToMove = 9;
        float attackRange = 0;
        bool stopOnAttack = true;
        game::EnemyType type = game::EnemyType::Normal;
    };
    /// An enemy as the templates lay one out: a body with a capsule, a visible mesh to cut and a trigger.
    game::Enemy& MakeEnemy(const EnemyOptions& o) {
        engine::GameObject& go = engine::GameObject::Create("Enemy");
        go.SetActive(false);
        go.GetTransform().SetParent(&Root(), false);
        go.GetTransform().SetPosition(o.position);
        go.SetLayer(engine::Layers::NameToLayer("Enemy"));
        auto& body = go.AddComponent<engine::Rigidbody>();
        body.m_isKinematic = o.kinematic;
        if (o.collider) {
            auto& c = go.AddComponent<engine::CapsuleCollider>();
            c.m_center = {0, 0.9f, 0};
            c.m_radius = 0.35f;
            c.m_height = 1.8f;
        }
        auto& enemy = go.AddComponent<game::Enemy>();
        enemy.m_type = o.type;
        auto& move = go.AddComponent<game::EnemyMovement>();
        move.m_moveSpeed = o.moveSpeed;
        move.m_rangeToMove = o.rangeToMove;
        auto& attack = go.AddComponent<game::EnemySwordAttack>();
        attack.m_startAttackRange = o.attackRange;
        attack.m_stopMovementOnAttack = o.stopOnAttack;
        go.AddComponent<game::HealthComponent>().m_maxHealth = o.health;
        if (o.slicable) go.AddComponent<game::Slicable>();
        engine::GameObject& model = engine::GameObject::Create("Model", go.GetTransform());
        model.GetTransform().SetLocalPosition({0, 0.9f, 0});
        model.AddComponent<engine::MeshRenderer>().m_mesh =
            engine::SharedPrimitive(engine::PrimitiveType::Capsule);
        engine::GameObject& trigger = engine::GameObject::Create("Trigger", go.GetTransform());
        trigger.SetLayer(engine::Layers::NameToLayer("Enemy"));
        auto& t = trigger.AddComponent<engine::CapsuleCollider>();
        t.m_isTrigger = true;
        t.m_center = {0, 0.9f, 0};
        t.m_radius = 0.5f;
        t.m_height = 2.0f;
        trigger.AddComponent<game::EnemyTriggerCollider>().m_killOnSwordCollision = o.killTrigger;
        go.SetActive(true);
        return enemy;
    }
    /// A small kinematic body on `layer`, away from everything until moved.
    engine::GameObject& Probe(const char* name, const char* layer, engine::Vec3 at) {
        engine::GameObject& go = engine::GameObject::Create(name);
        go.GetTransform().SetParent(&Root(), false);
        go.GetTransform().SetPosition(at);
        go.SetLayer(engine::Layers::NameToLayer(layer));
        go.AddComponent<engine::Rigidbody>().SetKinematic(true);
        go.AddComponent<engine::SphereCollider>().m_radius = 0.1f;
        return go;
    }
    /// Objects directly below the level's root that carry a T.
    template <class T>
    int CountBelowLevel() {
        int n = 0;
        for (engine::Transform* c : Root().Children())
            if (!c->GetGameObject().IsDestroyRequested() && c->GetGameObject().GetComponent<T>()) ++n;
        return n;
    }
    void Seconds(float seconds) { Steps(static_cast<int>(seconds / kStep + 0.5f)); }

    game::GameManagerData data;
    game::LevelManager* level = nullptr;
    game::Player* player = nullptr;
};

}  // namespace test
