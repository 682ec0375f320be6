#pragma once
// A state machine of animation clips, driven by named parameters.
//
// {"type": "animator_controller",
//  "parameters": [{"name": "IsOpen", "type": "bool", "default": false}, {"name": "hit", "type": "trigger"},
//                 {"name": "speed", "type": "float"}, {"name": "level", "type": "int", "default": 1}],
//  "defaultState": "Closed",                       (optional: the first state)
//  "states": [{"name": "Closed", "clip": "ui/anim/window_closed" or {inline clip}, "speed": 1,
//              "transitions": [{"to": "Open", "duration": 0.25,
//                               "conditions": [{"parameter": "IsOpen", "mode": "If"}]}]},
//             ...],
//  "anyState": [transitions that leave any state, checked first]}
//
// Condition modes: "If" (bool true or trigger set), "IfNot" (bool false), "Greater" / "Less" (float or int
// against "threshold"), "Equals" / "NotEqual" (int against "threshold"). A transition fires when all its
// conditions hold and, if it has an "exitTime" (normalised, e.g. 0.9 or 1), once the state's time reaches
// it (each loop for exit times below 1). A transition without conditions needs an exit time. Triggers used
// by a firing transition are reset. "duration" is in seconds, "offset" the normalised start time in the
// destination state. States without a clip last one second.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/content/Assets.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    int hash = 0;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0;  ///< bools and triggers: 0 or 1
};

struct AnimatorCondition {
    int parameter = -1;  ///< index into the parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1;  ///< -1: any state
    int to = -1;
    float duration = 0;
    float offset = 0;
    bool hasExitTime = false;
    float exitTime = 1;
    /// An any-state transition may also enter the state it leaves from.
    bool canTransitionToSelf = false;
    std::vector<AnimatorCondition> conditions;
};

struct AnimatorState {
    std::string name;
    int nameHash = 0;
    int fullPathHash = 0;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;
    std::vector<AnimatorTransition> transitions;
    float Length() const { return clip && clip->length > 0 ? clip->length : 1.0f; }
    bool Loops() const { return clip && clip->loop; }
};

struct AnimatorController {
    std::string id;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int defaultState = 0;

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    int FindParameter(int hash) const;

    static std::shared_ptr<AnimatorController> FromJson(const std::string& id, const Json& json,
                                                        LoadContext& ctx);
};

template <>
struct AssetLoader<AnimatorController> {
    static std::shared_ptr<AnimatorController> Load(const std::string& id, LoadContext& ctx);
};

/// Stable 32-bit hash of a name (FNV-1a), the ids of states and parameters.
int AnimatorStringToHash(std::string_view name);

}  // namespace engine
