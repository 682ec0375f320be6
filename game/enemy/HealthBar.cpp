/*
 * Follows the health of the nearest displayed object and eases the fill towards it. OnStart notes
 * the owner before detaching the bar from it, because the parent link is gone afterwards. From
 * then on OnUpdate first checks that owner, then searches the level afresh, so the tracked object
 * can change from one frame to the next.
 */
#include "game/enemy/HealthBar.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/UiImage.h"
#include "game/enemy/Enemy.h"
#include "game/enemy/HealthComponent.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"

namespace game {

using namespace engine;

ENGINE_REGISTER_COMPONENT(game::HealthBar);

void HealthBar::OnEnable() {
    if (UiImage* fill = m_fillImage.Get()) fill->SetFillAmount(1);
}

void HealthBar::OnStart() {
    Transform* parent = GetTransform().Parent();
    if (!parent) return;
    // The enemy it was authored in, else whatever held it.
    const Enemy* enemy = parent->GetGameObject().GetComponentInParent<Enemy>();
    m_owner.Reset(enemy ? &enemy->GetGameObject() : &parent->GetGameObject());
    // Tells a bar that never had an owner from one whose owner is gone: m_owner is null in both
    // cases, and only the second may destroy the bar.
    m_hasOwner = true;
    GetTransform().SetParent(nullptr, false);
}

void HealthBar::Show(bool shown) {
    if (GameObject* bar = m_obj.Get(); bar && bar->ActiveSelf() != shown) bar->SetActive(shown);
}

void HealthBar::OnUpdate() {
    if (m_hasOwner && (!m_owner || m_owner->IsDestroyRequested())) {
        Destroy(GetGameObject());
        return;
    }
    LevelManager* level = LevelManager::Instance();
    const Player* player = level ? level->m_player.Get() : nullptr;
    HealthComponent* nearest = nullptr;
    // A player is found only through the level, so level is not null here.
    if (player && level->IsGameplay()) {
        m_scratch.clear();
        level->GetGameObject().GetComponentsInChildren(m_scratch);
        Vec3 p = player->GetTransform().Position();
        float best = 0;
        for (HealthComponent* h : m_scratch) {
            if (!h->m_displayInHUD) continue;
            Vec3 d = h->GetTransform().Position() - p;
            float d2 = glm::dot(d, d);
            if (!nearest || d2 < best) {
                nearest = h;
                best = d2;
            }
        }
    }
    m_tracked.Reset(nearest);
    UiImage* fill = m_fillImage.Get();
    if (!nearest) {
        Show(false);
        // Refilled while hidden, so the next object's bar starts full and drains to its value.
        if (fill) fill->SetFillAmount(1);
        return;
    }
    // Each frame closes a part of the gap: at a speed of 5 and a 0.02 s frame, a tenth of it.
    Show(true);
    if (fill)
        fill->SetFillAmount(
            Lerp(fill->FillAmount(), nearest->m_healthPercentage(), m_lerpSpeed * Time::DeltaTime()));
}

}  // namespace game
