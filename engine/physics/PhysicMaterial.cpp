/*
 * Combines the surface values of two touching colliders and reads physics materials from JSON
 * through reflection. The asset loader and the validator share one reader, which fills the fields
 * and then checks their ranges. On failure the loader returns null, so a partly filled material is
 * not handed out.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>

namespace engine {

ENGINE_REGISTER_ENUM(engine::PhysicMaterialCombine,
                     {{"Average", 0}, {"Minimum", 1}, {"Multiply", 2}, {"Maximum", 3}});

const PhysicMaterial& PhysicMaterial::Default() {
    static const PhysicMaterial material;
    return material;
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    // The larger enum value wins, whichever side it is on: Average (0) against Multiply (2) with
    // 0.6 and 0.5 multiplies, giving 0.3.
    switch (std::max(modeA, modeB)) {
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
        case PhysicMaterialCombine::Average:
        default:
            return 0.5f * (a + b);
    }
}

namespace {

bool ReadMaterial(const std::string& id, PhysicMaterial& out, LoadContext& ctx) {
    Json json;
    if (!Assets::ReadJson(id, json, ctx)) return false;
    if (!json.is_object()) {
        ctx.Error("expected an object");
        return false;
    }
    if (json.contains("type") && json["type"] != "physics_material") {
        auto s = ctx.Push("type");
        ctx.Error("expected type \"physics_material\"");
        return false;
    }
    // The field table is built on the first read and reused by later ones.
    static const TypeInfo info = [] {
        TypeInfo i;
        i.name = "physics_material";
        detail::ReflectInto<PhysicMaterial>(i);
        return i;
    }();
    bool ok = info.ReadFields(&out, json, ctx, {"type"});
    // NaN and infinity fail as well as negatives. `unit` adds the upper bound, so 1.2 is an error
    // for bounciness but valid for friction.
    auto check = [&](const char* field, float v, bool unit) {
        if (std::isfinite(v) && v >= 0 && (!unit || v <= 1)) return true;
        auto s = ctx.Push(field);
        ctx.Error(unit ? "expected a value from 0 to 1" : "expected a value of 0 or more");
        return false;
    };
    // Using &= runs each check even after a failure, so one load reports every field that is out
    // of range.
    ok &= check("m_dynamicFriction", out.m_dynamicFriction, false);
    ok &= check("m_staticFriction", out.m_staticFriction, false);
    ok &= check("m_bounciness", out.m_bounciness, true);
    return ok;
}

const bool s_validator [[maybe_unused]] = [] {
    Assets::RegisterValidator("physics_material", [](const std::string& id, LoadContext& ctx) {
        PhysicMaterial m;
        ReadMaterial(id, m, ctx);
    });
    return true;
}();

}  // namespace

std::shared_ptr<PhysicMaterial> AssetLoader<PhysicMaterial>::Load(const std::string& id, LoadContext& ctx) {
    auto material = std::make_shared<PhysicMaterial>();
    return ReadMaterial(id, *material, ctx) ? material : nullptr;
}

}  // namespace engine
