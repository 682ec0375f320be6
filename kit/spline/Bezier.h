#pragma once
// Bézier evaluation on 2D points by repeated linear interpolation. Every interpolation clamps t to [0, 1].
#include "engine/math/Math.h"

namespace kit {

class Bezier {
  public:
    static engine::Vec2 EvaluateQuadratic(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, float t);
    static engine::Vec2 EvaluateCubic(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d,
                                      float t);
};

}  // namespace kit
