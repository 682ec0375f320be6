#pragma once
// The root of one practice stage (content/practice/*.json): a turntable with objects to cut, and how long
// the player has. Its score is the mean share cut off its objects, each counted from its original volume.
#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace game {

class PracticeTarget;

class PracticeStage : public engine::Component {
  public:
    std::string m_title = "Stage";
    /// Seconds of play.
    float m_duration = 12.0f;

    static void Reflect(engine::TypeBuilder<PracticeStage>& t);

    /// Takes the targets below it (call once its tree is built). Each gets a slot kept through its cuts.
    void Begin();
    int TargetCount() const { return static_cast<int>(m_percent.size()); }
    /// Share cut off the object of `slot`, 0..100.
    float SlotPercent(int slot) const;
    /// Mean of the slots' shares, 0..100; 0 without targets.
    float Score() const;
    /// The standing part of the object of `slot`, if it exists.
    PracticeTarget* Target(int slot) const;

    /// Called by a target that was cut, with the part left standing.
    void OnTargetCut(PracticeTarget& next);
    /// (slot, percentage points that cut added, world position of the standing part).
    engine::Signal<int, float, engine::Vec3> OnCut;

  private:
    std::vector<float> m_percent;
    std::vector<engine::Ref<PracticeTarget>> m_targets;
};

}  // namespace game
