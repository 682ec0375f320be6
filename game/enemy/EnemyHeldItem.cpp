/*
 * Moves a held item out of its enemy's hierarchy and lets it go when the enemy does. OnStart
 * re-parents the item and ties it to the socket through a FakeChild, OnUpdate watches the enemy
 * each frame, and Drop runs once, turning the item into a loose body only if m_detached says it
 * had been moved.
 */
#include "game/enemy/EnemyHeldItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/EnemySockets.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "kit/behaviours/FakeChild.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::EnemyHeldItem);

void EnemyHeldItem::OnCreate() {
    m_enemy.Reset(GetGameObject().GetComponentInParent<Enemy>());
}

void EnemyHeldItem::OnStart() {
    Enemy* enemy = m_enemy.Get();
    if (!enemy) return;
    Transform* socket = FindSocket(enemy->GetTransform(), m_socket);
    if (!socket) return;  // no such socket: the item stays where it was authored
    Transform& t = GetTransform();
    // Read before SetParent, while the pair is still the pose authored in the socket's space.
    Vec3 localPos = t.LocalPosition();
    Quat localRot = t.LocalRotation();
    LevelManager* level = LevelManager::Instance();
    t.SetParent(level ? &level->GetTransform() : nullptr, false);
    t.SetPositionAndRotation(socket->TransformPoint(localPos), socket->Rotation() * localRot);
    auto* follow = GetComponent<kit::FakeChild>();
    if (!follow) follow = &GetGameObject().AddComponent<kit::FakeChild>();
    follow->SetFakeParent(&socket->GetGameObject());
    m_detached = true;
}

void EnemyHeldItem::OnUpdate() {
    if (m_dropped || !HasStarted()) return;
    const Enemy* enemy = m_enemy.Get();
    // An enemy that is already destroyed leaves the Ref null, and that drops the item too.
    if (enemy && !enemy->GetGameObject().IsDestroyRequested() && !enemy->IsBeingRemoved()) return;
    Drop();
}

void EnemyHeldItem::Drop() {
    m_dropped = true;
    GameObject& go = GetGameObject();
    if (auto* follow = GetComponent<kit::FakeChild>()) follow->SetFakeParent(nullptr);
    if (!m_detached) return;  // still inside the enemy: it goes with it
    if (auto* hurt = GetComponent<PlayerDeathCollider>()) Destroy(*hurt);
    int layer = Layers::NameToLayer("SlicedPart");
    // A negative index means there is no such layer, and the item then keeps its own.
    if (layer >= 0) go.SetLayerRecursively(layer);
    if (!GetComponent<Rigidbody>()) go.AddComponent<Rigidbody>().m_mass = 0.5f;
    Destroy(go, m_dropLifetime);
}

}  // namespace game
