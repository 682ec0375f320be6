/*
 * Tracks a goal whose state lives entirely in the caller's functions, so the numbers are asked for
 * again on every update. Create adds the video button if videos are still missing, OnReward counts
 * each one, and OnUpdate refreshes the text and the tappable state.
 */
#include "game/ads/RVWatchCountElement.h"

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"

ENGINE_REGISTER_COMPONENT(game::RVWatchCountElement);

namespace game {

void RVWatchCountElement::Create(Goal goal) {
    m_goal = std::move(goal);
    int needed = m_goal.needed ? m_goal.needed() : 0;
    int watched = m_goal.watched ? m_goal.watched() : 0;
    // With needed 3 and watched 3, or needed 0, no video button is added. One that already exists
    // stays and follows the new goal.
    if (needed <= 0 || watched >= needed || m_videoButton) return;
    auto& button = GetGameObject().AddComponent<GameRewardedAdButton>();
    button.placement = m_rvPlacementName;
    button.Create([this] { OnReward(); }, {}, {});
    m_videoButton.Reset(&button);
}

void RVWatchCountElement::OnReward() {
    bool reached = m_goal.onWatched && m_goal.onWatched();
    if (!reached) return;
    if (GameRewardedAdButton* button = m_videoButton.Get()) button->RemoveWhenIdle();
    // Dropped at once although the component may linger, so OnUpdate no longer drives it.
    m_videoButton.Reset();
}

void RVWatchCountElement::OnUpdate() {
    int needed = m_goal.needed ? m_goal.needed() : 0;
    if (engine::Text* text = m_textRVWatchCount.Get()) {
        bool show = needed > 0;
        if (text->GetGameObject().ActiveSelf() != show) text->GetGameObject().SetActive(show);
        if (show) text->SetText(engine::Format("{0}/{1}", m_goal.watched ? m_goal.watched() : 0, needed));
    }
    if (GameRewardedAdButton* video = m_videoButton.Get()) {
        video->SetInteractable(!m_goal.canWatch || m_goal.canWatch());
    } else if (engine::Button* own = GetGameObject().GetComponent<engine::Button>()) {
        // A button still leaving (its video closing) keeps the object's button until it has gone.
        if (!GetGameObject().GetComponent<GameRewardedAdButton>()) own->SetInteractable(true);
    }
}

}  // namespace game
