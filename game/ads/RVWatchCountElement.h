#pragma once
// An unlock that takes several rewarded videos (a skin with a watch count): while the goal is not reached
// the object's button plays a video through a GameRewardedAdButton added beside it, each reward counts one
// watch, and the video button is taken away once the goal is reached. The removal waits for the end of a
// frame in which no video is pending and stops listening before the component goes, so the reward
// callback never destroys the button it is running in.
//
//   auto& e = skinElementObject.AddComponent<game::RVWatchCountElement>();
//   e.m_rvPlacementName = "rv_skin_selection_watch_count";
//   e.Create({[&] { return save.GetRVWatchCount(i); }, [&] { return skin.GetRVWatchCount(); },
//             [&] { skins.AddRVWatchCount(i, "rv_skin_selection_watch_count"); return skins.IsUnlocked(i); },
//             [&] { return levelsCompleted >= skin.m_requiredCompletedLevelCount; }});
#include <functional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/GameRewardedAdButton.h"

namespace game {

class RVWatchCountElement : public engine::Component {
  public:
    struct Goal {
        std::function<int()> watched;     ///< videos watched so far
        std::function<int()> needed;      ///< videos the goal takes; 0: no videos
        std::function<bool()> onWatched;  ///< counts one video; true once the goal is reached
        std::function<bool()> canWatch;   ///< optional: whether a video may be watched now
    };

    std::string m_rvPlacementName = "rv_watch_count";
    /// Shows "{0}/{1}" while videos are needed; optional.
    engine::Ref<engine::Text> m_textRVWatchCount;

    static void Reflect(engine::TypeBuilder<RVWatchCountElement>& t) {
        t.Field("m_rvPlacementName", &RVWatchCountElement::m_rvPlacementName)
            .Field("m_textRVWatchCount", &RVWatchCountElement::m_textRVWatchCount);
    }

    void Create(Goal goal);
    GameRewardedAdButton* VideoButton() const { return m_videoButton.Get(); }

  protected:
    void OnUpdate() override;

  private:
    void OnReward();
    Goal m_goal;
    engine::Ref<GameRewardedAdButton> m_videoButton;
};

}  // namespace game
