#include "kit/sprite/SpriteAnimator.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SpriteAnimator);

namespace {
bool IsPositiveDuration(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f;
}
}  // namespace

const char* SpriteAnimator::CannotPlay() const {
    if (m_sprites.empty()) return "it has no sprites";
    if (!IsPositiveDuration(m_animationDuration)) return "its duration is not a positive number of seconds";
    return nullptr;
}

void SpriteAnimator::OnCreate() {
    m_frameDeltaTime = CannotPlay() ? 0.0f : m_animationDuration / static_cast<float>(NumFrames());
    m_spriteRenderer.Reset(GetComponent<engine::SpriteRenderer>());
}

void SpriteAnimator::OnEnable() {
    m_frameIndex = 0;
    m_isAnimationRunning = false;
    if (m_autoPlay) PlayAnimation();
}

void SpriteAnimator::OnDisable() {
    if (m_isAnimationRunning && !m_loop) OnAnimationEnd.Emit();
    StopAllRoutines();
    m_run = {};
}

void SpriteAnimator::PlayAnimation() {
    if (m_isAnimationRunning) return;
    if (const char* why = CannotPlay()) {
        engine::LogError("SpriteAnimator on \"{0}\" cannot play: {1}", GetGameObject().Name(), why);
        return;
    }
    // A stopped run may still be waiting for its next step; it would end there, but it goes now so that the
    // new run is the only one.
    StopRoutine(m_run);
    // Sprites given after creation had no pace yet.
    if (m_frameDeltaTime <= 0.0f) m_frameDeltaTime = m_animationDuration / static_cast<float>(NumFrames());
    m_isAnimationRunning = true;
    m_run = StartRoutine(Run());
}

void SpriteAnimator::StopAnimation() {
    m_isAnimationRunning = false;
}

void SpriteAnimator::SetAnimationDuration(float seconds) {
    if (!IsPositiveDuration(seconds)) {
        engine::LogError("SpriteAnimator on \"{0}\": duration {1} refused; a pass must take a positive time",
                         GetGameObject().Name(), seconds);
        return;
    }
    m_animationDuration = seconds;
    m_frameDeltaTime = m_sprites.empty() ? 0.0f : seconds / static_cast<float>(NumFrames());
}

void SpriteAnimator::SetFrameIndex(int32_t index) {
    int32_t n = NumFrames();
    if (n == 0) return;
    m_frameIndex = ((index % n) + n) % n;
}

engine::Routine SpriteAnimator::Run() {
    OnAnimationStart.Emit();
    while (m_isAnimationRunning) {
        // The sprite list may have been emptied or changed since the last step.
        int32_t n = NumFrames();
        if (n == 0 || m_frameDeltaTime <= 0.0f) {
            engine::LogError("SpriteAnimator on \"{0}\" stopped: it has no frames to show",
                             GetGameObject().Name());
            m_isAnimationRunning = false;
            co_return;
        }
        // A run started after a finished pass (index at the end) starts over instead of reading past it.
        if (m_frameIndex >= n || m_frameIndex < 0) m_frameIndex = ((m_frameIndex % n) + n) % n;
        const engine::SpritePtr& sprite = m_sprites[static_cast<size_t>(m_frameIndex)];
        if (auto* renderer = m_spriteRenderer.Get()) renderer->m_sprite = sprite;
        OnSetSprite.Emit(sprite);
        if (m_loop) {
            m_frameIndex = (m_frameIndex + 1) % n;
        } else if (++m_frameIndex >= n) {
            OnAnimationEnd.Emit();
            co_return;
        }
        co_await engine::WaitSeconds{m_frameDeltaTime};
    }
}

}  // namespace kit
