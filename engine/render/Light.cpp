/*
 * Keeps the lights and the global environment that rendering reads. Lights enter and leave a
 * RenderScene list as they are enabled and disabled, and Main searches those lists for the
 * strongest one. The environment is a single shared object: a RenderSettings component overwrites
 * it when enabled, ApplyJson overwrites it from a JSON object, and the values stay until the next
 * write or ResetEnvironment. AmbientColors reduces its ambient mode, colours and intensity to
 * three light colours.
 */
#include "engine/render/Light.h"

#include <algorithm>

#include "engine/render/RenderScene.h"

namespace engine {

ENGINE_REGISTER_ENUM(engine::LightType, {{"Directional", 0}});
ENGINE_REGISTER_ENUM(engine::LightShadows, {{"None", 0}, {"Hard", 1}, {"Soft", 2}});
// These numbers have to equal the enumerators' values, which skip 2 here.
ENGINE_REGISTER_ENUM(engine::AmbientMode, {{"Skybox", 0}, {"Trilight", 1}, {"Flat", 3}});
ENGINE_REGISTER_ENUM(engine::FogMode, {{"Linear", 1}, {"Exponential", 2}, {"ExponentialSquared", 3}});
ENGINE_REGISTER_COMPONENT(engine::Light);
ENGINE_REGISTER_COMPONENT(engine::RenderSettings);

namespace {
Vec3 Rgb(const Color& c, float k) {
    return Vec3(c.r, c.g, c.b) * k;
}
}  // namespace

void Light::Reflect(TypeBuilder<Light>& t) {
    t.Field("m_type", &Light::m_type)
        .Field("m_color", &Light::m_color)
        .Field("m_intensity", &Light::m_intensity)
        .Field("m_shadows", &Light::m_shadows)
        .Field("m_shadowStrength", &Light::m_shadowStrength)
        .Field("m_shadowDistance", &Light::m_shadowDistance)
        .Field("m_shadowBias", &Light::m_shadowBias);
}

Light* Light::Main() {
    Light* best = nullptr;
    RenderScene::ForEachLoaded([&](RenderScene& s) {
        // The comparison is strict, so among equals the first visited wins: intensities 3, 5, 5
        // pick the second light.
        for (Light* l : s.Lights())
            if (l->IsActiveAndEnabled() && (!best || l->m_intensity > best->m_intensity)) best = l;
    });
    return best;
}

// Disabling, destroying and destruction each ask for removal, so the list of plain pointers does
// not keep a light that is gone, and Unlist may be called more than once for a light.
Light::~Light() {
    RenderScene::Unlist(*this);
}
void Light::OnEnable() {
    RenderScene::List(*this);
}
void Light::OnDisable() {
    RenderScene::Unlist(*this);
}
void Light::OnDestroy() {
    RenderScene::Unlist(*this);
}

void RenderEnvironment::AmbientColors(Vec3& sky, Vec3& equator, Vec3& ground) const {
    // A negative intensity counts as zero, giving black instead of negative light.
    float k = std::max(0.0f, ambientIntensity);
    switch (ambientMode) {
        case AmbientMode::Flat:
            sky = equator = ground = Rgb(ambientSkyColor, k);
            return;
        case AmbientMode::Trilight:
            break;
        case AmbientMode::Skybox:
            if (skybox) {
                // The sky's own gradient lights the scene; dimmed so that the sun still reads.
                auto c = [&](const char* n, const Color& fallback) {
                    // A colour the material lacks comes from the environment and is dimmed too:
                    // 0.5 at intensity 1 gives 0.4.
                    Vec4 v = skybox->HasProperty(n) && skybox->FindParam(n) ? skybox->GetVector(n)
                                                                            : fallback.ToVec4();
                    return Vec3(v) * k * 0.8f;
                };
                sky = c("_SkyColor", ambientSkyColor);
                equator = c("_HorizonColor", ambientEquatorColor);
                ground = c("_GroundColor", ambientGroundColor);
                return;
            }
            break;
    }
    // Reached by Trilight, and by Skybox without a material, which gets the three colours
    // undimmed.
    sky = Rgb(ambientSkyColor, k);
    equator = Rgb(ambientEquatorColor, k);
    ground = Rgb(ambientGroundColor, k);
}

void RenderSettings::Reflect(TypeBuilder<RenderSettings>& t) {
    t.Field("m_skyboxMaterial", &RenderSettings::m_skyboxMaterial)
        .Field("m_ambientMode", &RenderSettings::m_ambientMode)
        .Field("m_ambientSkyColor", &RenderSettings::m_ambientSkyColor)
        .Field("m_ambientEquatorColor", &RenderSettings::m_ambientEquatorColor)
        .Field("m_ambientGroundColor", &RenderSettings::m_ambientGroundColor)
        .Field("m_ambientIntensity", &RenderSettings::m_ambientIntensity)
        .Field("m_fog", &RenderSettings::m_fog)
        .Field("m_fogColor", &RenderSettings::m_fogColor)
        .Field("m_fogMode", &RenderSettings::m_fogMode)
        .Field("m_fogDensity", &RenderSettings::m_fogDensity)
        .Field("m_fogStartDistance", &RenderSettings::m_fogStartDistance)
        .Field("m_fogEndDistance", &RenderSettings::m_fogEndDistance);
}

RenderEnvironment& RenderSettings::Environment() {
    static RenderEnvironment env;
    return env;
}

void RenderSettings::ResetEnvironment() {
    Environment() = RenderEnvironment{};
}

// A new setting has to be added here, in ApplyJson's copy and in Reflect, or it is lost on one of
// those paths.
void RenderSettings::Apply() const {
    RenderEnvironment& e = Environment();
    e.skybox = m_skyboxMaterial;
    e.ambientMode = m_ambientMode;
    e.ambientSkyColor = m_ambientSkyColor;
    e.ambientEquatorColor = m_ambientEquatorColor;
    e.ambientGroundColor = m_ambientGroundColor;
    e.ambientIntensity = m_ambientIntensity;
    e.fog = m_fog;
    e.fogColor = m_fogColor;
    e.fogMode = m_fogMode;
    e.fogDensity = m_fogDensity;
    e.fogStartDistance = m_fogStartDistance;
    e.fogEndDistance = m_fogEndDistance;
}

bool RenderSettings::ApplyJson(const Json& render, LoadContext& ctx) {
    const TypeInfo* info = TypeRegistry::Of<RenderSettings>();
    if (!info) return false;
    if (!render.is_object()) return detail::TypeError(ctx, "an object", render);
    // Fields are read into a local component, so a failed read leaves the environment untouched.
    RenderSettings values;
    // Start from what is in force, so a file sets only what it names.
    const RenderEnvironment& e = Environment();
    values.m_skyboxMaterial = e.skybox;
    values.m_ambientMode = e.ambientMode;
    values.m_ambientSkyColor = e.ambientSkyColor;
    values.m_ambientEquatorColor = e.ambientEquatorColor;
    values.m_ambientGroundColor = e.ambientGroundColor;
    values.m_ambientIntensity = e.ambientIntensity;
    values.m_fog = e.fog;
    values.m_fogColor = e.fogColor;
    values.m_fogMode = e.fogMode;
    values.m_fogDensity = e.fogDensity;
    values.m_fogStartDistance = e.fogStartDistance;
    values.m_fogEndDistance = e.fogEndDistance;
    // ctx may already hold errors from earlier reads, so success means that the count did not
    // grow: 3 before and 3 after passes.
    size_t before = ctx.Errors().size();
    info->ReadFields(&values, render, ctx, {"type"});
    if (ctx.Errors().size() != before) return false;
    values.Apply();
    return true;
}

}  // namespace engine
