#pragma once
// A flip-book: shows the sprites of m_sprites one after another on the own sprite renderer at an even pace,
// once or in a loop, waiting on scaled time between frames (slow motion slows it, a pause stops it).
//
// A run raises OnAnimationStart, then OnSetSprite for every frame shown. A non-looping run shows every
// frame once (the last for no time) and raises OnAnimationEnd as it shows the last one; the running flag
// stays set afterwards, so PlayAnimation does nothing until the component is disabled and enabled again.
// Disabling a non-looping run that is flagged as running raises OnAnimationEnd; a looping one ends
// silently. StopAnimation ends the run at its next step without an end.
//
// A flip-book needs frames and a positive pace: with no sprites, or a duration that is not a positive
// finite number of seconds, nothing plays (logged) and the frame index stays 0. Main thread only.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Signal.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace kit {

class SpriteAnimator : public engine::Component {
  public:
    using OnSetSpriteFunc = std::function<void(const engine::SpritePtr&)>;

    engine::Signal<> OnAnimationStart;
    engine::Signal<> OnAnimationEnd;
    engine::Signal<const engine::SpritePtr&> OnSetSprite;

    std::vector<engine::SpritePtr> m_sprites;
    /// Seconds of scaled time for one pass over all frames.
    float m_animationDuration = 1.0f;
    /// Start playing whenever enabled.
    bool m_autoPlay = false;
    bool m_loop = false;

    static void Reflect(engine::TypeBuilder<SpriteAnimator>& t) {
        t.Field("m_sprites", &SpriteAnimator::m_sprites)
            .Field("m_animationDuration", &SpriteAnimator::m_animationDuration)
            .Field("m_autoPlay", &SpriteAnimator::m_autoPlay)
            .Field("m_loop", &SpriteAnimator::m_loop);
    }

    /// Starts a run from the current frame (from the first after a finished pass) unless one is flagged as
    /// running. Refused (logged) without frames or a positive duration. A stopped run still waiting for its
    /// next step is replaced, so exactly one run goes on.
    void PlayAnimation();
    /// Clears the running flag; the run ends at its next step without raising OnAnimationEnd.
    void StopAnimation();

    const std::vector<engine::SpritePtr>& Sprites() const { return m_sprites; }
    int32_t NumFrames() const { return static_cast<int32_t>(m_sprites.size()); }
    float AnimationDuration() const { return m_animationDuration; }
    /// Also sets the pace of the frames. A duration that is not a positive finite number is refused (logged)
    /// and the old one kept.
    void SetAnimationDuration(float seconds);
    /// Seconds between frames: the duration over the number of frames; 0 when it cannot play.
    float FrameDeltaTime() const { return m_frameDeltaTime; }
    /// The next frame to show.
    int32_t FrameIndex() const { return m_frameIndex; }
    /// Stored modulo the number of frames (negative values count from the end); ignored without frames.
    void SetFrameIndex(int32_t index);
    bool HasAnimationEnded() const { return m_frameIndex >= NumFrames() - 1; }
    bool IsAnimationRunning() const { return m_isAnimationRunning; }
    bool IsAutoPlaying() const { return m_autoPlay; }
    bool IsLoop() const { return m_loop; }
    engine::SpriteRenderer* SpriteRenderer() const { return m_spriteRenderer.Get(); }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    engine::Routine Run();
    /// Why this animator cannot play, or nullptr.
    const char* CannotPlay() const;

    engine::Ref<engine::SpriteRenderer> m_spriteRenderer;
    float m_frameDeltaTime = 0;
    int32_t m_frameIndex = 0;
    bool m_isAnimationRunning = false;
    engine::RoutineHandle m_run;
};

}  // namespace kit
