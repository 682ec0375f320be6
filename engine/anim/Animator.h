#pragma once
// Plays an AnimatorController on its object: parameters set by name, a current state whose clip poses the
// object and its children, transitions that blend two states over their duration, and clip events.
//
// It advances in its after-update hook, so parameters set in any per-frame hook take effect in the same
// frame. Normal mode uses scaled time, UnscaledTime keeps playing at time scale 0 (UI windows).
//
// Properties a state's clip does not animate take the value they had when the animator bound to the object
// (its first frame or Rebind), so every state fully describes the pose.
//
// Disabling the animator keeps the pose and, unless m_keepStateOnDisable, puts the state machine and the
// parameters back to their defaults; parameters set after it is enabled again are kept.
//
// Clip events call the method of that name (ENGINE_REGISTER_METHOD) on the animator object's active
// components, and IAnimationEventReceiver::OnAnimationEvent on each receiver there. Each event fires once
// per pass of the clip over its time (once per loop), also during transitions.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/content/Assets.h"
#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

struct AnimationEvent {
    std::string functionName;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0;
    float time = 0;  ///< in the clip, seconds
    std::string stateName;
};

/// Implement on a component next to an Animator to receive every clip event it fires.
class IAnimationEventReceiver {
  public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

struct AnimatorStateInfo {
    int shortNameHash = 0;
    int nameHash = 0;      ///< the state's name hash (same as shortNameHash)
    int fullPathHash = 0;  ///< hash of "Base Layer.<name>"
    float length = 0;      ///< seconds of one pass of the clip
    /// Passes completed plus the fraction of the current one (keeps growing past 1 for clips that end).
    float normalizedTime = 0;
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const;
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };

class Animator final : public Component {
  public:
    Animator();
    ~Animator() override;

    AssetRef<AnimatorController> m_controller;
    AnimatorUpdateMode m_updateMode = AnimatorUpdateMode::Normal;
    float m_speed = 1.0f;
    bool m_keepStateOnDisable = false;
    static void Reflect(TypeBuilder<Animator>& t);

    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;
    // By hash (StringToHash).
    void SetBool(int id, bool value);
    void SetFloat(int id, float value);
    void SetInteger(int id, int value);
    void SetTrigger(int id);

    /// Only layer 0 exists; other layers give an empty state.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    /// The destination state while in a transition, else empty.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    /// Jumps to a state now (no blend), at a normalised time.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    /// Blends into a state over `duration` seconds.
    void CrossFade(std::string_view state, float duration);

    /// Advances by `seconds` (before the animator's own speed) and poses the object. The after-update hook
    /// calls it with the frame's delta.
    void Advance(float seconds);
    /// Binds the clips' paths to the objects below again and records their rest values.
    void Rebind();
    const AnimatorController* Controller() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnLateUpdate() override;

  private:
    void EnsureBound() const;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace engine
