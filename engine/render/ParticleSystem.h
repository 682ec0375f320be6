#pragma once
// Particle systems: bursts and continuous emission from a shape, with speed, gravity, and colour and size
// over each particle's lifetime, drawn as camera-facing quads.
#include <vector>

#include "engine/math/Curve.h"
#include "engine/render/RenderComponent.h"

namespace engine {

struct ParticleBurst {
    float m_time = 0;  ///< seconds after the start of each cycle
    int m_count = 10;
    static void Reflect(TypeBuilder<ParticleBurst>& t) {
        t.Field("m_time", &ParticleBurst::m_time).Field("m_count", &ParticleBurst::m_count);
    }
};

enum class ParticleShape { Sphere, Hemisphere, Cone, Point };
enum class SimulationSpace { World, Local };

class ParticleSystem : public RenderComponent {
  public:
    /// Length of one emission cycle in seconds.
    float m_duration = 1.0f;
    bool m_looping = true;
    bool m_playOnAwake = true;
    /// Ranges (min, max), picked uniformly per particle.
    Vec2 m_startLifetime{1, 1};
    Vec2 m_startSpeed{5, 5};
    Vec2 m_startSize{0.2f, 0.2f};
    Color m_startColor = Color::White();
    /// Multiplies world gravity (0, -9.81, 0).
    float m_gravityModifier = 0;
    int m_maxParticles = 1000;
    /// Particles per second while playing.
    float m_rateOverTime = 10;
    std::vector<ParticleBurst> m_bursts;
    ParticleShape m_shape = ParticleShape::Cone;
    float m_radius = 0.1f;
    /// Cone half-angle in degrees; the cone opens along the object's +Z.
    float m_angle = 25.0f;
    Gradient m_colorOverLifetime;
    Curve m_sizeOverLifetime = Curve::Constant(0, 1, 1);
    SimulationSpace m_simulationSpace = SimulationSpace::World;
    bool m_useUnscaledTime = false;
    /// Null: a soft round particle, alpha blended.
    MaterialPtr m_material;

    static void Reflect(TypeBuilder<ParticleSystem>& t);

    /// Starts (or restarts) emission from the beginning of the cycle. Living particles are kept.
    void Play();
    /// Moves the system to `position` and plays it.
    void PlayAt(Vec3 position);
    /// Stops emitting; living particles finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear() { m_particles.clear(); }
    /// Emits `count` particles now.
    void Emit(int count);
    /// Emitting, or particles still alive.
    bool IsAlive() const { return m_emitting || !m_particles.empty(); }
    bool IsPlaying() const { return m_emitting; }
    int ParticleCount() const { return static_cast<int>(m_particles.size()); }
    /// Advances the simulation by `dt` seconds (the update hook calls this with the frame time).
    void Simulate(float dt);

    void Collect(RenderCollector& collector) override;
    Bounds WorldBounds() const override;

  protected:
    /// With m_playOnAwake it plays on its first frame (so code may set fields right after adding it) and
    /// again whenever it is re-enabled.
    void OnStart() override;
    void OnEnable() override;
    void OnUpdate() override;

  private:
    struct Particle {
        Vec3 position, velocity;
        float age, lifetime, size;
        Color color;
    };
    void Spawn();
    std::vector<Particle> m_particles;
    bool m_emitting = false;
    float m_cycleTime = 0;
    float m_emitAccumulator = 0;
    std::vector<bool> m_burstDone;
};

}  // namespace engine
