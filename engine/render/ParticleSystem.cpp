/*
 * Simulates particles on the CPU and turns the living ones into camera-facing quads. OnUpdate
 * passes the frame time to Simulate, which ages and moves what is alive, then emits from the rate
 * and the bursts; Play, Emit and Simulate all create particles through Spawn. Positions and
 * velocities are stored in the space that m_simulationSpace names, so Spawn, Simulate, WorldBounds
 * and Collect have to agree on it. Collect gives the collector quads already placed in the world.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/EffectGeometry.h"

namespace engine {

ENGINE_REGISTER_ENUM(engine::ParticleShape, {{"Sphere", 0}, {"Hemisphere", 1}, {"Cone", 2}, {"Point", 3}});
ENGINE_REGISTER_ENUM(engine::SimulationSpace, {{"World", 0}, {"Local", 1}});
ENGINE_REGISTER_COMPONENT(engine::ParticleSystem);

namespace {
const MaterialPtr& DefaultParticleMaterial() {
    static MaterialPtr m = [] {
        // Works on a clone because DefaultEffectMaterial returns one shared material, which would
        // otherwise take on the particle name and texture for its other users.
        auto mat = DefaultEffectMaterial(BlendMode::Alpha)->Clone();
        mat->name = "particle";
        mat->mainTexture = DefaultParticleTexture();
        return mat;
    }();
    return m;
}
// Equal ends return at once without drawing a random number. Reversed ends are put in order first,
// so (3, 1) picks between 1 and 3.
float RangeOf(Vec2 r) {
    return r.x == r.y ? r.x : Random::Range(std::min(r.x, r.y), std::max(r.x, r.y));
}
}  // namespace

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Base<RenderComponent>()
        .Field("m_duration", &ParticleSystem::m_duration)
        .Field("m_looping", &ParticleSystem::m_looping)
        .Field("m_playOnAwake", &ParticleSystem::m_playOnAwake)
        .Field("m_startLifetime", &ParticleSystem::m_startLifetime)
        .Field("m_startSpeed", &ParticleSystem::m_startSpeed)
        .Field("m_startSize", &ParticleSystem::m_startSize)
        .Field("m_startColor", &ParticleSystem::m_startColor)
        .Field("m_gravityModifier", &ParticleSystem::m_gravityModifier)
        .Field("m_maxParticles", &ParticleSystem::m_maxParticles)
        .Field("m_rateOverTime", &ParticleSystem::m_rateOverTime)
        .Field("m_bursts", &ParticleSystem::m_bursts)
        .Field("m_shape", &ParticleSystem::m_shape)
        .Field("m_radius", &ParticleSystem::m_radius)
        .Field("m_angle", &ParticleSystem::m_angle)
        .Field("m_colorOverLifetime", &ParticleSystem::m_colorOverLifetime)
        .Field("m_sizeOverLifetime", &ParticleSystem::m_sizeOverLifetime)
        .Field("m_simulationSpace", &ParticleSystem::m_simulationSpace)
        .Field("m_useUnscaledTime", &ParticleSystem::m_useUnscaledTime)
        .Field("m_material", &ParticleSystem::m_material);
}

void ParticleSystem::OnStart() {
    if (m_playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    RenderComponent::OnEnable();
    // The first enable comes before the start and leaves playing to OnStart; playing in both would
    // send bursts at time 0 out twice, since Play keeps living particles.
    if (m_playOnAwake && HasStarted()) Play();
}

void ParticleSystem::OnUpdate() {
    Simulate(m_useUnscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
}

void ParticleSystem::Play() {
    m_emitting = true;
    m_cycleTime = 0;
    m_emitAccumulator = 0;
    m_burstDone.assign(m_bursts.size(), false);
    // Bursts at time 0 go out at once, so a system played and queried in the same frame is alive.
    for (size_t i = 0; i < m_bursts.size(); ++i)
        if (m_bursts[i].m_time <= 0) {
            // Marked as done so that Simulate does not send the same burst again in this cycle.
            m_burstDone[i] = true;
            Emit(m_bursts[i].m_count);
        }
}

void ParticleSystem::PlayAt(Vec3 position) {
    // The move comes first: bursts at time 0 spawn inside Play, and in world space they take their
    // position from the transform at that moment.
    GetTransform().SetPosition(position);
    Play();
}

void ParticleSystem::Stop(bool clear) {
    m_emitting = false;
    if (clear) Clear();
}

void ParticleSystem::Emit(int count) {
    // Particles over the cap are dropped, not queued: with 995 alive and a cap of 1000, Emit(10)
    // adds 5. A zero or negative count does nothing.
    for (int i = 0; i < count && static_cast<int>(m_particles.size()) < m_maxParticles; ++i) Spawn();
}

// Picks a direction and an offset in the object's own space, then converts both if the simulation
// runs in world space. Does not check the cap; Emit does that before each call.
void ParticleSystem::Spawn() {
    Vec3 dir(0, 0, 1), offset(0);
    switch (m_shape) {
        case ParticleShape::Sphere:
            dir = Random::OnUnitSphere();
            offset = dir * (m_radius * Random::Value());
            break;
        case ParticleShape::Hemisphere:
            dir = Random::OnUnitSphere();
            // Mirrors the lower half onto the upper, which keeps the direction's length: y = -0.6
            // becomes 0.6.
            dir.y = std::abs(dir.y);
            offset = dir * (m_radius * Random::Value());
            break;
        case ParticleShape::Cone: {
            // The square root keeps directions from crowding around the axis. With a 25 degree
            // angle, a random value of 0.25 gives 12.5 degrees instead of 6.25.
            float a = std::clamp(m_angle, 0.0f, 90.0f) * kDeg2Rad * std::sqrt(Random::Value());
            float phi = Random::Range(0.0f, 2 * kPi);
            dir = {std::sin(a) * std::cos(phi), std::sin(a) * std::sin(phi), std::cos(a)};
            Vec2 disc = Random::InsideUnitCircle() * m_radius;
            offset = {disc.x, disc.y, 0};
            break;
        }
        case ParticleShape::Point:
            dir = Random::OnUnitSphere();
            break;
    }
    Particle p;
    p.velocity = dir * RangeOf(m_startSpeed);
    p.position = offset;
    if (m_simulationSpace == SimulationSpace::World) {
        const Transform& t = GetTransform();
        // Converted once, at birth: world-space particles stay behind when the object moves, while
        // local ones follow it because they are transformed on each read.
        p.position = t.TransformPoint(offset);
        p.velocity = t.TransformDirection(p.velocity);
    }
    p.age = 0;
    // Kept above zero because Collect divides the age by the lifetime.
    p.lifetime = std::max(1e-3f, RangeOf(m_startLifetime));
    p.size = std::max(0.0f, RangeOf(m_startSize));
    p.color = m_startColor;
    m_particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living first: particles born in this step start at age 0.
    Vec3 gravity = Vec3(0, -9.81f, 0) * m_gravityModifier;
    // Local velocities need gravity in the object's axes, or particles of a tilted object would
    // not fall straight down in the world.
    if (m_simulationSpace == SimulationSpace::Local)
        gravity = GetTransform().InverseTransformDirection(gravity);
    for (size_t i = 0; i < m_particles.size();) {
        Particle& p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Fills the gap with the last particle, so removal is cheap but order is not kept. The
            // index stays put because the particle moved here has not been stepped yet.
            p = m_particles.back();
            m_particles.pop_back();
            continue;
        }
        // Velocity changes before position, so the new speed already counts in this step: from
        // rest with gravity -9.81 and dt 0.1, velocity becomes -0.981 and the particle moves
        // -0.0981.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        ++i;
    }
    if (!m_emitting) return;
    m_cycleTime += dt;
    // Carries the fraction of a particle over to later steps. At 10 per second and dt 0.016 each
    // step adds 0.16; the seventh reaches 1.12, emits one and keeps 0.12.
    m_emitAccumulator += std::max(0.0f, m_rateOverTime) * dt;
    int n = static_cast<int>(m_emitAccumulator);
    m_emitAccumulator -= static_cast<float>(n);
    Emit(n);
    // m_bursts is public and may change size while playing; the loop below indexes both vectors
    // with the same i.
    if (m_burstDone.size() != m_bursts.size()) m_burstDone.assign(m_bursts.size(), false);
    for (size_t i = 0; i < m_bursts.size(); ++i)
        if (!m_burstDone[i] && m_cycleTime >= m_bursts[i].m_time) {
            m_burstDone[i] = true;
            Emit(m_bursts[i].m_count);
        }
    float duration = std::max(1e-3f, m_duration);
    if (m_cycleTime >= duration) {
        if (m_looping) {
            // Keeps the overshoot so the cycle does not drift: with a duration of 1, a time of 1.2
            // becomes 0.2. A burst at 0.1 then goes out in this step, and one at 0.5 waits.
            m_cycleTime = std::fmod(m_cycleTime, duration);
            m_burstDone.assign(m_bursts.size(), false);
            // Bursts at the start of the next cycle go out now, not one step late.
            for (size_t i = 0; i < m_bursts.size(); ++i)
                if (m_cycleTime >= m_bursts[i].m_time) {
                    m_burstDone[i] = true;
                    Emit(m_bursts[i].m_count);
                }
        } else {
            m_emitting = false;
        }
    }
}

Bounds ParticleSystem::WorldBounds() const {
    // A tiny box, not an empty one: CameraView::Intersects accepts any box with zero extents.
    if (m_particles.empty()) return {GetTransform().Position(), Vec3(1e-3f)};
    Vec3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    float pad = 0;
    for (const Particle& p : m_particles) {
        Vec3 w = m_simulationSpace == SimulationSpace::World ? p.position
                                                             : GetTransform().TransformPoint(p.position);
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
        pad = std::max(pad, p.size);
    }
    // The box so far holds only particle centres; the largest start size widens it to make room
    // for the quads around them.
    return Bounds::FromMinMax(mn - Vec3(pad), mx + Vec3(pad));
}

void ParticleSystem::Collect(RenderCollector& c) {
    if (m_particles.empty()) return;
    const CameraView& view = c.View();
    detail::EffectScratch& scratch = detail::Scratch();
    std::vector<GpuVertex>& v = scratch.vertices;
    std::vector<uint32_t>& idx = scratch.indices;
    v.reserve(m_particles.size() * 4);
    idx.reserve(m_particles.size() * 6);
    const bool local = m_simulationSpace == SimulationSpace::Local;
    for (const Particle& p : m_particles) {
        // Stays below 1, since Simulate removes a particle once its age reaches its lifetime.
        float t = p.age / p.lifetime;
        float size = p.size * std::max(0.0f, m_sizeOverLifetime.Evaluate(t)) * 0.5f;
        Color col = p.color * m_colorOverLifetime.Evaluate(t);
        Vec3 pos = local ? GetTransform().TransformPoint(p.position) : p.position;
        detail::AddQuad(pos, view.right * size, view.up * size, col, {0, 0}, {1, 1}, v, idx);
    }
    const Material* m = m_material ? m_material.get() : DefaultParticleMaterial().get();
    // The identity model and white colour leave the quads as they are: positions are already in
    // world space and the tint is in the vertices.
    c.AddTransient(v, idx, m, Mat4(1), Color::White(), m_sortingOrder);
}

}  // namespace engine
