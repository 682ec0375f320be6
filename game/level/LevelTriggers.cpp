/*
 * Reacts to the player passing through trigger volumes and to tutorial progress, without holding
 * any level logic of its own. The two physics triggers act once per entering collider and
 * recognise the player differently: the popup by the tag of the collider's object, the switch by a
 * Player on it or above it. The tutorial parts share only an id: one shows a hint while the game
 * manager calls that tutorial active, the other completes it on a click.
 */
#include "game/level/LevelTriggers.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "game/GameManager.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/ui/GameUIManager.h"
#include "kit/spline/Spline3DMovement.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::PopupTrigger);
ENGINE_REGISTER_COMPONENT(game::ActivateObjectTrigger);
ENGINE_REGISTER_COMPONENT(game::TutorialEnabler);
ENGINE_REGISTER_COMPONENT(game::ClickTutorialCompleter);
ENGINE_REGISTER_ENUM(game::PopupTriggerType, {{"PremiumSkin", 0}, {"PremiumLevel", 1}});

void PopupTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().CompareTag("Player")) return;
    m_requests += 1;
    if (m_type == PopupTriggerType::PremiumLevel)
        engine::LogInfo("Popup trigger: premium level {0}", m_premiumLevelIndex);
    else
        engine::LogInfo("Popup trigger: skin offer");
    // The request is already counted and logged, so it shows up even in a scene without a UI.
    GameUIManager* ui = GameUIManager::Instance();
    if (!ui) return;
    if (m_type == PopupTriggerType::PremiumLevel)
        ui->OpenPremiumLevelWindow(m_premiumLevelIndex);
    else
        ui->TryOpenSkinPopupWindow();
}

void ActivateObjectTrigger::OnTriggerEnter(engine::Collider& other) {
    if (!other.GetGameObject().GetComponentInParent<Player>()) return;
    for (auto& o : m_objectsToEnable)
        if (engine::GameObject* obj = o.Get()) obj->SetActive(true);
    for (auto& o : m_objectsToDisable)
        if (engine::GameObject* obj = o.Get()) obj->SetActive(false);
}

void TutorialEnabler::OnUpdate() {
    engine::GameObject* hint = m_objToEnable.Get();
    if (!hint) return;
    int index = -1;
    GameManager* gm = GameManager::Instance();
    // A hint belongs to play: over the end screens it would only show through them.
    const LevelManager* level = LevelManager::Instance();
    bool ended = level && (level->m_state == LevelState::Lost || level->m_state == LevelState::Win);
    bool active = !ended && gm && gm->IsTutorialActive(m_tutorialId, index);
    if (active && m_hideWhileRiding && level) {
        const Player* player = level->m_player.Get();
        const kit::Spline3DMovement* move = player ? player->m_splineMovement.Get() : nullptr;
        // Latched for good: a rider who stops later or is pushed back does not bring the hint
        // back.
        if (move && move->m_speed > 0) m_rideBegan = true;
        active = !m_rideBegan;
    }
    if (hint->ActiveSelf() != active) hint->SetActive(active);
}

void ClickTutorialCompleter::OnCreate() {
    engine::Button* button = GetComponent<engine::Button>();
    m_button.Reset(button);
    if (!button) {
        engine::LogWarning("Tutorial completer '{0}' has no button", GetGameObject().Name());
        return;
    }
    m_listener = button->onClick.AddListener([this] {
        if (GameManager* gm = GameManager::Instance()) gm->CompleteTutorialIfActive(m_tutorialId);
    });
}

void ClickTutorialCompleter::OnDestroy() {
    // The listener captures this component, so it must be gone before the component is. The
    // reference is empty if no button was found.
    if (engine::Button* button = m_button.Get()) button->onClick.RemoveListener(m_listener);
}

}  // namespace game
