#pragma once
// The process random source. Injectable: tests replace the generator or seed it for repeatable runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class RandomSource {
  public:
    virtual ~RandomSource() = default;
    /// Uniform in [0, 1).
    virtual double Next01() = 0;
};

class Random {
  public:
    /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    static float Value();
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();
    static Vec3 OnUnitSphere();
    template <class T>
    static const T& Pick(const std::vector<T>& items) {
        return items[static_cast<size_t>(Range(0, static_cast<int>(items.size())))];
    }

    static void Seed(uint64_t seed);
    /// Replaces the generator; nullptr restores the default one.
    static void SetSource(std::shared_ptr<RandomSource> source);
};

}  // namespace engine
