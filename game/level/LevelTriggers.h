#pragma once
// Small components that level content places to script a level without code: an offer popup on the path,
// objects switched on and off as the player passes, and tutorial hints. Main thread; trigger callbacks come
// from the physics step.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace engine {
class Button;
}

namespace game {

enum class PopupTriggerType : int32_t { PremiumSkin = 0, PremiumLevel = 1 };

/// Asks the screen flow for an offer popup each time a collider tagged "Player" enters (logged as
/// "Popup trigger: premium level 2"); the screens decide whether anything shows.
class PopupTrigger : public engine::Component {
  public:
    PopupTriggerType m_type = PopupTriggerType::PremiumSkin;
    int32_t m_premiumLevelIndex = -1;
    /// Requests made so far (diagnostics and tests).
    int32_t m_requests = 0;

    static void Reflect(engine::TypeBuilder<PopupTrigger>& t) {
        t.Field("m_type", &PopupTrigger::m_type)
            .Field("m_premiumLevelIndex", &PopupTrigger::m_premiumLevelIndex);
    }

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

/// When a collider that carries a Player enters: activates m_objectsToEnable, then deactivates
/// m_objectsToDisable (an object in both ends up inactive).
class ActivateObjectTrigger : public engine::Component {
  public:
    std::vector<engine::Ref<engine::GameObject>> m_objectsToEnable;
    std::vector<engine::Ref<engine::GameObject>> m_objectsToDisable;

    static void Reflect(engine::TypeBuilder<ActivateObjectTrigger>& t) {
        t.Field("m_objectsToEnable", &ActivateObjectTrigger::m_objectsToEnable)
            .Field("m_objectsToDisable", &ActivateObjectTrigger::m_objectsToDisable);
    }

  protected:
    void OnTriggerEnter(engine::Collider& other) override;
};

/// Keeps m_objToEnable active exactly while the tutorial m_tutorialId is active and the level has not ended
/// (hidden without a game manager); with m_hideWhileRiding, also only until the rider first moves.
class TutorialEnabler : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_objToEnable;
    std::string m_tutorialId;
    /// For a hint standing on the path: the rider would run into it.
    bool m_hideWhileRiding = false;

    static void Reflect(engine::TypeBuilder<TutorialEnabler>& t) {
        t.Field("m_objToEnable", &TutorialEnabler::m_objToEnable)
            .Field("m_tutorialId", &TutorialEnabler::m_tutorialId)
            .Field("m_hideWhileRiding", &TutorialEnabler::m_hideWhileRiding);
    }

  protected:
    void OnUpdate() override;

  private:
    bool m_rideBegan = false;
};

/// Completes the tutorial m_tutorialId (saved at once) on each click of the button on its object.
class ClickTutorialCompleter : public engine::Component {
  public:
    std::string m_tutorialId;
    engine::Ref<engine::Button> m_button;

    static void Reflect(engine::TypeBuilder<ClickTutorialCompleter>& t) {
        t.Field("m_tutorialId", &ClickTutorialCompleter::m_tutorialId);
    }

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    uint64_t m_listener = 0;
};

}  // namespace game
