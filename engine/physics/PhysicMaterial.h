#pragma once
// Surface properties of a collider: friction and bounciness, and how two surfaces combine them.
//
// Content: content/physics/<name>.json
//   {"type": "physics_material", "m_dynamicFriction": 0.3, "m_staticFriction": 0.3, "m_bounciness": 0.1,
//    "m_frictionCombine": "Average", "m_bounceCombine": "Maximum"}
// A collider without a material uses the default one (friction 0.6, bounciness 0, both averaged).
#include <memory>
#include <string>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"

namespace engine {

/// How the values of two touching surfaces make one. When the two sides ask for different modes the one
/// listed later wins (Maximum over Multiply over Minimum over Average).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

struct PhysicMaterial {
    float m_dynamicFriction = 0.6f;  ///< while sliding; also the single friction value the solver uses
    float m_staticFriction = 0.6f;   ///< kept for content; the solver has one coefficient
    float m_bounciness = 0.0f;       ///< 0 (no bounce) to 1 (no energy lost)
    PhysicMaterialCombine m_frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine m_bounceCombine = PhysicMaterialCombine::Average;

    static void Reflect(TypeBuilder<PhysicMaterial>& t) {
        t.Field("m_dynamicFriction", &PhysicMaterial::m_dynamicFriction)
            .Field("m_staticFriction", &PhysicMaterial::m_staticFriction)
            .Field("m_bounciness", &PhysicMaterial::m_bounciness)
            .Field("m_frictionCombine", &PhysicMaterial::m_frictionCombine)
            .Field("m_bounceCombine", &PhysicMaterial::m_bounceCombine);
    }

    static const PhysicMaterial& Default();
    /// Combines one property of two surfaces.
    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
};

/// Loads "type": "physics_material" files; values out of range are load errors.
template <>
struct AssetLoader<PhysicMaterial> {
    static std::shared_ptr<PhysicMaterial> Load(const std::string& id, LoadContext& ctx);
};

}  // namespace engine
