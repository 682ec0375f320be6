/*
 * Collects a star rating, remembers that one was given and reports the outcome as a queued event.
 * A star click sets m_currentRating; confirming stores the flag, swaps to the thank-you object and
 * starts m_closeTimer; OnUpdate removes the window when that timer elapses. Closing without
 * confirming queues a rating of 0.
 */
#include "kit/ui/UIReviewPrompt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Graphic.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"
#include "kit/ui/UIManager.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIReviewPrompt);

// Shared by all instances and not saved, so it starts false on each run; OnEnable sets it.
bool UIReviewPrompt::m_hasSeenReviewThisPlaySession = false;

namespace {
void QueueRating(int rating) {
    auto e = std::make_unique<Event_ReviewPrompt>();
    e->rating = rating;
    EventManager::QueueEvent(std::move(e));
}
}  // namespace

bool UIReviewPrompt::HasDoneReview() {
    return engine::Preferences::GetInt(m_playerPrefKeyReviewPrompt, 0) != 0;
}

void UIReviewPrompt::OnCreate() {
    UIWindow::OnCreate();
    if (m_ratingURL_android.empty()) engine::LogWarning("No Rating URL on android assigned!");
    // The first star's colour serves as the unlit colour of all stars, so it is read before any
    // click can recolour them.
    if (!m_starButtons.empty())
        if (engine::Button* first = m_starButtons[0].Get())
            if (engine::Graphic* g = first->TargetGraphic()) m_starDefaultColor = g->GetColor();
    if (auto* main = m_mainParentObject.Get()) main->SetActive(true);
    if (auto* thanks = m_thankYouObject.Get()) thanks->SetActive(false);
    OutOfBoundsReaction = WndOutOfBoundsReaction::Disable;
    auto hook = [this](engine::Ref<engine::Button>& ref, std::function<void()> fn) {
        if (engine::Button* b = ref.Get())
            m_listeners.emplace_back(ref, b->onClick.AddListener(std::move(fn)));
    };
    // The index is captured by value and shifted by one, so button 0 gives rating 1.
    for (size_t i = 0; i < m_starButtons.size(); ++i)
        hook(m_starButtons[i], [this, i] { OnClickedStarButton(static_cast<int>(i) + 1); });
    hook(m_confirmRateButton, [this] { OnClickedConfirmRate(); });
    hook(m_closeButton, [this] { OnClickedClose(); });
}

void UIReviewPrompt::OnDestroy() {
    for (auto& [button, id] : m_listeners)
        if (engine::Button* b = button.Get()) b->onClick.RemoveListener(id);
    m_listeners.clear();
}

void UIReviewPrompt::OnEnable() {
    UIWindow::OnEnable();
    m_currentRating = 0;
    m_closeTimer.Stop();
    m_hasSeenReviewThisPlaySession = true;
}

void UIReviewPrompt::OnUpdate() {
    UIWindow::OnUpdate();
    m_closeTimer.UpdateUnscaled();
    if (engine::Button* confirm = m_confirmRateButton.Get()) confirm->SetInteractable(IsAbleToConfirm());
    if (m_closeTimer.Elapsed()) {
        // Stopped first, so that the removal is requested once per countdown.
        m_closeTimer.Stop();
        if (UIManager* ui = UIManager::InstanceBase()) ui->RemoveUIElement(this);
    }
}

void UIReviewPrompt::OnClickedStarButton(int rating) {
    m_currentRating = rating;
    for (size_t i = 0; i < m_starButtons.size(); ++i) {
        engine::Button* b = m_starButtons[i].Get();
        engine::Graphic* g = b ? b->TargetGraphic() : nullptr;
        // With rating 3, buttons 0 to 2 get the clicked colour and the rest the default, so
        // choosing a lower rating also clears the higher stars.
        if (g) g->SetColor(static_cast<int>(i) < rating ? m_starClickedColor : m_starDefaultColor);
    }
}

void UIReviewPrompt::OnClickedConfirmRate() {
    if (!IsAbleToConfirm()) return;
    engine::Preferences::SetInt(m_playerPrefKeyReviewPrompt, 1);
    // Flushed before the store link opens, so the flag does not depend on the player coming back
    // to the game.
    engine::Preferences::Flush();
    if (auto* main = m_mainParentObject.Get()) main->SetActive(false);
    if (auto* thanks = m_thankYouObject.Get()) thanks->SetActive(true);
    m_closeTimer.Start(m_autoCloseTimeAfterRating);
    // Ratings below the threshold still get the thank-you object and the event, but no store page.
    if (m_currentRating >= m_minStarsToForwardToRealRating) {
        // An unset link would hand the opener an empty URL: say so instead.
        if (m_ratingURL_android.empty())
            engine::LogWarning("review prompt: no store link set; not opening the store page");
        else
            engine::UrlOpener::Open(m_ratingURL_android);
    }
    QueueRating(m_currentRating);
}

void UIReviewPrompt::OnClickedClose() {
    // After a confirmation the timer is running and the rating is already queued; a close click
    // would otherwise report a second rating of 0.
    if (m_closeTimer.State() != TimerState::Disabled) return;
    QueueRating(0);
    if (UIManager* ui = UIManager::InstanceBase()) ui->RemoveUIElement(this);
}

}  // namespace kit
