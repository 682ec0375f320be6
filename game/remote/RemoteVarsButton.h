#pragma once
// The hidden remote-variables button: it hides itself when created and ignores taps, so the debug canvas
// it would toggle stays hidden in this game.
#include "engine/content/Reflection.h"
#include "kit/remote/UIDebugToggleBase.h"

namespace game {

class RemoteVarsButton : public kit::UIDebugToggleBase {
  public:
    /// The game manager's debug canvas.
    engine::Ref<engine::GameObject> m_debugCanvas;

    static void Reflect(engine::TypeBuilder<RemoteVarsButton>& t) {
        t.Field("m_numClicks", &RemoteVarsButton::m_numClicks)
            .Field("m_maxTimeBetweenClicks", &RemoteVarsButton::m_maxTimeBetweenClicks)
            .Field("m_debugCanvas", &RemoteVarsButton::m_debugCanvas);
    }

    void OnClicked() override {}

  protected:
    engine::GameObject* FindObjToEnable() override { return m_debugCanvas.Get(); }
    void OnCreate() override;
    void SetObjEnabled(bool enabled) override {}
};

}  // namespace game
