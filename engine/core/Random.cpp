/*
 * Derives integers, floats and vectors from one replaceable process-wide source of numbers in [0,
 * 1). Vector draws retry, so they use up a varying number of values, and a seeded run repeats only
 * if the calls come in the same order.
 */
#include "engine/core/Random.h"

#include <cmath>
#include <mutex>
#include <random>

namespace engine {
namespace {
class DefaultSource final : public RandomSource {
  public:
    explicit DefaultSource(uint64_t seed) : m_engine(seed) {}
    double Next01() override { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }

  private:
    std::mt19937_64 m_engine;
};
std::shared_ptr<RandomSource>& Source() {
    static std::shared_ptr<RandomSource> s = std::make_shared<DefaultSource>(std::random_device{}());
    return s;
}
}  // namespace

int Random::Range(int a, int b) {
    if (b <= a) return a;
    double r = Source()->Next01();
    // Range(2, 5) with r = 0.5 gives 2 + floor(1.5) = 3.
    int v = a + static_cast<int>(std::floor(r * (static_cast<double>(b) - a)));
    // Keeps the exclusive bound even if the product rounds up to the full width.
    return std::min(v, b - 1);
}
float Random::Range(float a, float b) {
    return a + static_cast<float>(Source()->Next01()) * (b - a);
}
float Random::Value() {
    return static_cast<float>(Source()->Next01());
}
Vec3 Random::InsideUnitSphere() {
    // Points in the cube are redrawn until one falls inside the sphere. The limit ends the loop
    // for a source stuck at 0, which yields (-1, -1, -1) each time.
    for (int i = 0; i < 64; ++i) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
    return Vec3(0);
}
Vec2 Random::InsideUnitCircle() {
    for (int i = 0; i < 64; ++i) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
    return Vec2(0);
}
Vec3 Random::OnUnitSphere() {
    Vec3 p = SafeNormalize(InsideUnitSphere());
    // A zero vector has no direction, so up stands in.
    return p == Vec3(0) ? Vec3(0, 1, 0) : p;
}
void Random::Seed(uint64_t seed) {
    Source() = std::make_shared<DefaultSource>(seed);
}
void Random::SetSource(std::shared_ptr<RandomSource> source) {
    Source() = source ? std::move(source) : std::make_shared<DefaultSource>(std::random_device{}());
}

}  // namespace engine
