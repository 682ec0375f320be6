#pragma once
// Development keys of the main scene, until the win and lose screens exist: F5 wins the current level,
// F6 loses it, F7 continues after the result (the next level after a win, a retry after a loss). Until the
// weapon offer exists, F8 switches the level's weapon: sword, throwing knives, laser.
//
// It also stands in for the win screen's continue: a level stays won until something continues, and the
// blade does not wake in a won level, so without a win screen play would stop there. Once a win has been
// reported, the next level follows by itself after the configured win-screen delay; F7 continues at once.
// One continue per won level, however often F7 is pressed, and only after the win has been reported.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "kit/time/Timer.h"

namespace game {

class LevelManager;

class DevKeys : public engine::Component {
  public:
    /// Continue after a win without F7 (the win screen's stand-in).
    bool m_continueAfterWin = true;

    static void Reflect(engine::TypeBuilder<DevKeys>& t) {
        t.Field("m_continueAfterWin", &DevKeys::m_continueAfterWin);
    }

  protected:
    void OnUpdate() override;

  private:
    kit::Timer m_continueTimer;                  // unscaled, from the reported win
    engine::Ref<LevelManager> m_timedLevel;      // the won level the timer runs for
    engine::Ref<LevelManager> m_continuedLevel;  // the won level already continued from
};

}  // namespace game
