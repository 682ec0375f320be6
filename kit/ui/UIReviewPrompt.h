#pragma once
// The game's own rating window: star buttons, confirm and close. A confirmed rating is remembered in the
// preference "review_prompt_done" (the pacing then stops offering the prompt) and a rating at or above
// m_minStarsToForwardToRealRating opens the store page. Confirm and close both queue Event_ReviewPrompt
// with the rating (0 for close). Opened by the pacing manager through the UI manager. Main thread only.
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/Button.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIWindow.h"

namespace kit {

class UIReviewPrompt : public UIWindow {
  public:
    static constexpr const char* m_playerPrefKeyReviewPrompt = "review_prompt_done";
    static bool m_hasSeenReviewThisPlaySession;

    /// Star i gives rating i + 1.
    std::vector<engine::Ref<engine::Button>> m_starButtons;
    engine::Ref<engine::Button> m_confirmRateButton;
    engine::Ref<engine::Button> m_closeButton;
    engine::Ref<engine::GameObject> m_mainParentObject;
    engine::Ref<engine::GameObject> m_thankYouObject;  ///< optional
    std::string m_ratingURL_android;
    std::string m_ratingURL_ios;
    int32_t m_minStarsToForwardToRealRating = 4;
    float m_autoCloseTimeAfterRating = 1.5f;
    engine::Color m_starClickedColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};
    engine::Color m_starDefaultColor{1, 1, 1, 1};
    int32_t m_currentRating = 0;
    Timer m_closeTimer;

    static void Reflect(engine::TypeBuilder<UIReviewPrompt>& t) {
        t.Base<UIWindow>()
            .Field("m_starButtons", &UIReviewPrompt::m_starButtons)
            .Field("m_confirmRateButton", &UIReviewPrompt::m_confirmRateButton)
            .Field("m_closeButton", &UIReviewPrompt::m_closeButton)
            .Field("m_mainParentObject", &UIReviewPrompt::m_mainParentObject)
            .Field("m_thankYouObject", &UIReviewPrompt::m_thankYouObject)
            .Field("m_ratingURL_android", &UIReviewPrompt::m_ratingURL_android)
            .Field("m_ratingURL_ios", &UIReviewPrompt::m_ratingURL_ios)
            .Field("m_minStarsToForwardToRealRating", &UIReviewPrompt::m_minStarsToForwardToRealRating)
            .Field("m_autoCloseTimeAfterRating", &UIReviewPrompt::m_autoCloseTimeAfterRating)
            .Field("m_starClickedColor", &UIReviewPrompt::m_starClickedColor);
    }

    /// A rating was confirmed in some run.
    static bool HasDoneReview();
    /// Shown in this run, or reviewed before.
    static bool HasSeenReview() { return m_hasSeenReviewThisPlaySession || HasDoneReview(); }

    virtual bool IsAbleToConfirm() const { return m_currentRating > 0; }
    virtual void OnClickedStarButton(int rating);
    virtual void OnClickedConfirmRate();
    virtual void OnClickedClose();

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    std::vector<std::pair<engine::Ref<engine::Button>, uint64_t>> m_listeners;
};

}  // namespace kit
