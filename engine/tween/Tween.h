#pragma once
// Tweens: a value driven from its current value to an end value over a duration through an easing curve,
// alone or arranged on the timeline of a Sequence.
//
//   engine::Tweens::To([this] { return m_alpha; }, [this](float v) { m_alpha = v; }, 0.0f, 0.3f)
//       .SetEase(engine::Ease::InQuad).SetUpdate(true).SetTarget(*this).OnComplete([this] { Hide(); });
//
//   engine::Sequence s = engine::Tweens::NewSequence();
//   s.Append(moveIn).Join(fadeIn).AppendInterval(0.5f).AppendCallback([] { ... }).Append(moveOut);
//
// A Tween is a handle (slot + generation). Once the tween is killed the handle reads as inactive and every
// call on it does nothing, so holders never see a dangling tween. The start value is read when the tween
// starts (after its delay), not when it is created.
//
// Time: all tweens are advanced once per frame by Tweens::Update, which TweenModule calls at the start of
// each frame (before input handlers and per-frame hooks see the values). Scaled tweens use the scaled frame
// delta and stop at time scale 0; SetUpdate(true) tweens use the unscaled delta.
//
// Targets: a tween given a target (SetTarget, or any shortcut) is killed, with its on-kill callback and
// without its on-complete callback, on the first update after the target is destroyed. Tweens::Kill(target)
// kills every tween of a target.
//
// Main thread only. Callbacks may create, kill, pause or play any tween, including the one calling.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "engine/math/Curve.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

enum class LoopType {
    Restart,      ///< each loop starts again from the start value
    Yoyo,         ///< every second loop runs backwards
    Incremental,  ///< each loop continues from where the previous one ended
};

struct TweenId {
    uint32_t index = 0;  // 0 is never a live slot
    uint32_t generation = 0;
    explicit operator bool() const { return index != 0; }
    bool operator==(const TweenId&) const = default;
};

namespace detail {

/// Reads the start value when a tween starts and writes the value for an eased fraction.
class TweenPlugin {
  public:
    virtual ~TweenPlugin() = default;
    virtual void Capture() = 0;
    /// `eased` may leave [0, 1] for overshooting easings; `loop` counts finished loops (Incremental).
    virtual void Apply(float eased, int loop) = 0;
    /// End value becomes start + end (SetRelative), called right after Capture.
    virtual void MakeRelative() {}
};

/// Lerp without clamping, so Back and Elastic can overshoot.
template <class T>
T TweenLerp(const T& a, const T& b, float t) {
    if constexpr (std::is_same_v<T, Color>)
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t);
    else
        return a + (b - a) * t;
}
template <class T>
T TweenAdd(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Color>)
        return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a);
    else
        return a + b;
}
template <class T>
T TweenSub(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, Color>)
        return Color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a);
    else
        return a - b;
}
template <class T>
T TweenScale(const T& a, float s) {
    if constexpr (std::is_same_v<T, Color>)
        return Color(a.r * s, a.g * s, a.b * s, a.a * s);
    else
        return a * s;
}

template <class T>
class ValuePlugin final : public TweenPlugin {
  public:
    ValuePlugin(std::function<T()> getter, std::function<void(T)> setter, T end)
        : m_get(std::move(getter)), m_set(std::move(setter)), m_end(end) {}
    void Capture() override { m_start = m_get ? m_get() : T{}; }
    void MakeRelative() override { m_end = TweenAdd(m_start, m_end); }
    void Apply(float eased, int loop) override {
        T value = TweenLerp(m_start, m_end, eased);
        if (loop > 0) value = TweenAdd(value, TweenScale(TweenSub(m_end, m_start), static_cast<float>(loop)));
        if (m_set) m_set(value);
    }

  private:
    std::function<T()> m_get;
    std::function<void(T)> m_set;
    T m_start{};
    T m_end;
};

/// Shakes around the start value towards `punch` and back, `vibrato` half swings that shrink to nothing,
/// so it always ends on the start value. `elasticity` 0 never swings past the start, 1 swings as far back.
template <class T>
class PunchPlugin final : public TweenPlugin {
  public:
    PunchPlugin(std::function<T()> getter, std::function<void(T)> setter, T punch, int vibrato,
                float elasticity)
        : m_get(std::move(getter)),
          m_set(std::move(setter)),
          m_punch(punch),
          m_vibrato(vibrato < 1 ? 1 : vibrato),
          m_elasticity(Clamp01(elasticity)) {}
    void Capture() override { m_start = m_get ? m_get() : T{}; }
    void Apply(float t, int) override {
        float swing = std::sin(t * static_cast<float>(m_vibrato) * kPi);
        if (swing < 0.0f) swing *= m_elasticity;
        float decay = 1.0f - Clamp01(t);
        if (m_set) m_set(TweenAdd(m_start, TweenScale(m_punch, swing * decay)));
    }

  private:
    std::function<T()> m_get;
    std::function<void(T)> m_set;
    T m_start{};
    T m_punch;
    int m_vibrato;
    float m_elasticity;
};

}  // namespace detail

/// Untyped operations behind Tween and Sequence handles. Every call on a dead handle does nothing.
class TweenRef {
  public:
    TweenRef() = default;
    explicit TweenRef(TweenId id) : m_id(id) {}

    TweenId Id() const { return m_id; }
    /// Not killed yet (a completed tween with auto-kill off stays active).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }
    /// Active, not paused and not complete. A tween inside a sequence plays with its sequence.
    bool IsPlaying() const;
    bool IsComplete() const;
    /// Inside a sequence: driven by it, and not controllable on its own.
    bool IsNested() const;
    /// One loop, without the delay.
    float Duration() const;
    /// Seconds played since the delay ended, over all loops.
    float Elapsed() const;
    /// Loops completed so far.
    int CompletedLoops() const;
    InstanceId Target() const;

    void Play();
    void Pause();
    void TogglePause();
    /// Back to the start (start values applied, delay again) and playing.
    void Restart();
    /// Jumps to the end: end values applied, on-complete called (and killed if auto-kill is on).
    /// Ignored for infinite loops.
    void Complete();
    /// Kills the tween now: on-kill is called; with `complete`, it is completed first.
    void Kill(bool complete = false);

    bool operator==(const TweenRef& o) const { return m_id == o.m_id; }

  protected:
    void DoSetEase(Ease ease, float overshoot, float period);
    void DoSetEaseCurve(const Curve& curve);
    void DoSetDelay(float seconds);
    void DoSetLoops(int loops, LoopType type);
    void DoSetUpdate(bool unscaled);
    void DoSetAutoKill(bool autoKill);
    void DoSetTarget(InstanceId target);
    void DoSetRelative(bool relative);
    void DoSetCallback(int which, std::function<void()> fn);

    TweenId m_id;
};

/// Setters shared by Tween and Sequence, each returning the handle for chaining. Options are read when
/// the tween starts: set them in the frame the tween is created.
template <class Self>
class TweenHandle : public TweenRef {
  public:
    using TweenRef::TweenRef;

    Self& SetEase(Ease ease, float overshootOrAmplitude = kDefaultOvershoot, float period = 0.0f) {
        DoSetEase(ease, overshootOrAmplitude, period);
        return self();
    }
    /// Eases by a curve over time 0..1 (its value at 0 should be 0 and at 1 be 1).
    Self& SetEase(const Curve& curve) {
        DoSetEaseCurve(curve);
        return self();
    }
    /// Seconds before the tween starts (once, not per loop).
    Self& SetDelay(float seconds) {
        DoSetDelay(seconds);
        return self();
    }
    /// Number of loops; -1 loops forever (not allowed inside a sequence, where it counts as 1).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return self();
    }
    /// true: runs on unscaled time (keeps going in slow motion and at time scale 0).
    Self& SetUpdate(bool unscaledTime) {
        DoSetUpdate(unscaledTime);
        return self();
    }
    /// Kill on completion (default true). Without it a completed tween stays for Restart.
    Self& SetAutoKill(bool autoKill) {
        DoSetAutoKill(autoKill);
        return self();
    }
    Self& SetTarget(const Object& target) {
        DoSetTarget(target.GetInstanceId());
        return self();
    }
    Self& SetTarget(InstanceId target) {
        DoSetTarget(target);
        return self();
    }
    /// End value is relative to the start value.
    Self& SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return self();
    }
    /// When the delay has passed and the tween first plays.
    Self& OnStart(std::function<void()> fn) {
        DoSetCallback(0, std::move(fn));
        return self();
    }
    /// After every update that moved the value.
    Self& OnUpdate(std::function<void()> fn) {
        DoSetCallback(1, std::move(fn));
        return self();
    }
    /// At the end of each loop.
    Self& OnStepComplete(std::function<void()> fn) {
        DoSetCallback(2, std::move(fn));
        return self();
    }
    /// When the last loop ends (or Complete / Kill(true)); never for a tween killed another way.
    Self& OnComplete(std::function<void()> fn) {
        DoSetCallback(3, std::move(fn));
        return self();
    }
    /// Once, when the tween is killed for any reason (auto-kill, Kill, its target destroyed, Tweens::Clear
    /// excepted).
    Self& OnKill(std::function<void()> fn) {
        DoSetCallback(4, std::move(fn));
        return self();
    }

  private:
    Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenHandle<Tween> {
  public:
    Tween() = default;
    explicit Tween(TweenId id) : TweenHandle(id) {}
};

/// A timeline of tweens and callbacks, played as one tween. Tweens added to a sequence are driven by it:
/// their own delays and finite loops count, their own play state does not. Build it in the frame it is
/// created; a sequence cannot change once it has started.
class Sequence : public TweenHandle<Sequence> {
  public:
    Sequence() = default;
    explicit Sequence(TweenId id) : TweenHandle(id) {}
    operator Tween() const { return Tween(m_id); }

    /// At the end of the timeline.
    Sequence& Append(const TweenRef& tween);
    /// At the start of the tween or callback added last (alongside it).
    Sequence& Join(const TweenRef& tween);
    /// At `seconds` from the start of the sequence.
    Sequence& Insert(float seconds, const TweenRef& tween);
    /// Empty time at the end of the timeline.
    Sequence& AppendInterval(float seconds);
    /// Empty time at the start: everything added so far moves later.
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float seconds, std::function<void()> fn);
};

struct TweenDefaults {
    Ease ease = Ease::OutQuad;
    bool autoKill = true;
    LoopType loopType = LoopType::Restart;
};

class Tweens {
  public:
    template <class T>
    static Tween To(std::function<T()> getter, std::function<void(T)> setter, T endValue, float duration) {
        return Create(
            std::make_unique<detail::ValuePlugin<T>>(std::move(getter), std::move(setter), endValue),
            duration);
    }
    /// Shakes around the current value (see PunchPlugin); linear in time unless another ease is set.
    template <class T>
    static Tween Punch(std::function<T()> getter, std::function<void(T)> setter, T punch, float duration,
                       int vibrato = 10, float elasticity = 1.0f) {
        return Create(std::make_unique<detail::PunchPlugin<T>>(std::move(getter), std::move(setter), punch,
                                                               vibrato, elasticity),
                      duration)
            .SetEase(Ease::Linear);
    }
    static Sequence NewSequence();
    /// Calls `fn` after `seconds` (a tween without a value).
    static Tween DelayedCall(float seconds, std::function<void()> fn, bool unscaledTime = false);

    /// Kills every tween (sequences included) whose target is `target`; returns how many.
    static int Kill(InstanceId target, bool complete = false);
    static int Kill(const Object& target, bool complete = false) {
        return Kill(target.GetInstanceId(), complete);
    }
    /// Kills every tween, each with its on-kill callback.
    static int KillAll(bool complete = false);
    static bool IsTweening(InstanceId target);
    /// Tweens not inside a sequence, playing or not.
    static int ActiveCount();

    /// Advances every playing tween. Called once per frame by TweenModule.
    static void Update(float scaledDelta, float unscaledDelta);
    /// Drops every tween without calling anything (shutdown, tests).
    static void Clear();

    static TweenDefaults& Defaults();

    static Tween Create(std::unique_ptr<detail::TweenPlugin> plugin, float duration);
};

}  // namespace engine
