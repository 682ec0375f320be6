#pragma once
// The game's remote variables (GameRemoteVarKeys.h), applied into the pacing manager and the
// configuration's remote-variables record.
//
//   auto& ab = gameManagerObject.AddComponent<game::GameABTest>();
//   game::GameRemoteVarTargets t;
//   t.interstitial_timer = &adTimeManager.interstitial_timer;  ...  t.level_funnel =
//   &data.m_remoteVars.level_funnel; ab.Create(t);
#include "engine/content/Reflection.h"
#include "game/remote/GameRemoteVarKeys.h"
#include "kit/remote/AnalyticsRemoteVarsBase.h"

namespace game {

class GameABTest : public kit::AnalyticsRemoteVarsBase {
  public:
    /// The values as applied (or, before that, the defaults), whether or not a target was given.
    GameRemoteValues m_values;

    static void Reflect(engine::TypeBuilder<GameABTest>& t) {
        t.Field("m_debugLabel", &GameABTest::m_debugLabel);
    }

    /// Hands over the fields to fill; they must live as long as this component. A target's current value
    /// is what a key without server value or cache leaves in place.
    void Create(const GameRemoteVarTargets& targets) { m_targets = targets; }

  protected:
    void ApplyValues() override;

  private:
    GameRemoteVarTargets m_targets;
};

}  // namespace game
