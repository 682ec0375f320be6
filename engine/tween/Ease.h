#pragma once
// Easing functions: the Penner set, mapping a fraction of a tween's duration to a fraction of its change.
// Every function maps 0 to 0 and 1 to 1; Back and Elastic overshoot in between.
#include <string_view>

namespace engine {

enum class Ease {
    Unset,  ///< use Tweens::Defaults().ease
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Overshoot of the Back family (about 10 % past the end).
inline constexpr float kDefaultOvershoot = 1.70158f;

/// Eased fraction for `t` in [0, 1]. `overshootOrAmplitude` is the Back overshoot or the Elastic amplitude
/// (values below 1 count as 1 for Elastic); `period` is the Elastic period, 0 for its default.
float Evaluate(Ease ease, float t, float overshootOrAmplitude = kDefaultOvershoot, float period = 0.0f);

/// Name as written in content ("OutQuad"); Unset for an unknown name.
Ease EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace engine
