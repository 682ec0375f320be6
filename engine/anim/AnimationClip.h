#pragma once
// Key-framed animation of an object and its children: curves of transform, rect and graphic values and of
// active flags, plus events at points in time.
//
// {"type": "animation_clip", "length": 1.0, "loop": true,
//  "curves": [{"path": "Panel", "property": "localScale.x", "keys": [[0, 0], [0.25, 1.1], [0.4, 1]]},
//             {"path": "", "property": "active", "keys": [[0, 1], [0.9, 0]]}],
//  "events": [{"time": 0.5, "function": "DestroySelf"}]}
//
// Keys are [time, value] (tangents towards the neighbouring keys) or [time, value, inTangent, outTangent].
// "interpolation": "constant" holds each key's value until the next one ("active" always does).
// Properties: localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z, anchoredPosition.x|y,
// color.r|g|b|a, alpha (same as color.a), active. "path" is relative to the animator's object ("" itself).
// An event calls the named method (ENGINE_REGISTER_METHOD) on the animator object's components and every
// IAnimationEventReceiver there, with its "string", "int" or "float" argument if given.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/math/Curve.h"

namespace engine {

enum class AnimChannel {
    PositionX,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    ScaleX,
    ScaleY,
    ScaleZ,
    AnchoredX,
    AnchoredY,
    ColorR,
    ColorG,
    ColorB,
    ColorA,
    Active,
    Count
};

/// Channel for a property name; false for an unknown one.
bool AnimChannelFromName(std::string_view property, AnimChannel& out);

struct AnimationCurveBinding {
    std::string path;
    AnimChannel channel = AnimChannel::PositionX;
    Curve curve;
    bool constant = false;  ///< step from key to key
    float Evaluate(float time) const;
};

struct AnimationEventData {
    float time = 0;
    std::string function;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0;
    enum class Arg { None, String, Int, Float } arg = Arg::None;
};

struct AnimationClip {
    std::string name;
    float length = 0;  ///< seconds; the last key or event when the file does not say
    bool loop = false;
    std::vector<AnimationCurveBinding> curves;
    std::vector<AnimationEventData> events;  ///< sorted by time

    /// Reads a clip object (inline in a controller or a file of its own).
    static std::shared_ptr<AnimationClip> FromJson(const Json& json, LoadContext& ctx);
};

template <>
struct AssetLoader<AnimationClip> {
    static std::shared_ptr<AnimationClip> Load(const std::string& id, LoadContext& ctx);
};

}  // namespace engine
