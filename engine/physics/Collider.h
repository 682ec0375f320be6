#pragma once
// Base of every collider. A collider belongs to the nearest enabled Rigidbody on its object or above it;
// without one it is a kinematic object that follows its transform. Several colliders may share an object
// and a body. Adding, enabling or editing a collider takes effect by the next physics step or query.
#include <memory>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/PhysicsIds.h"
#include "engine/physics/ShapeDesc.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct WorldImpl;
}

class Collider : public Component {
  public:
    /// A trigger reports trigger enter/exit instead of contacts and pushes nothing.
    bool m_isTrigger = false;
    /// Asset id of a physics material; empty uses the default one.
    AssetRef<PhysicMaterial> m_material;

    static void Reflect(TypeBuilder<Collider>& t) {
        t.Field("m_isTrigger", &Collider::m_isTrigger).Field("m_material", &Collider::m_material);
    }

    /// A material made in code; wins over m_material while set.
    void SetSharedMaterial(std::shared_ptr<const PhysicMaterial> material) {
        m_sharedMaterial = std::move(material);
    }
    /// The material in use (never null).
    const PhysicMaterial& Material() const;

    /// The body this collider belongs to, or nullptr.
    Rigidbody* AttachedRigidbody() const;
    /// World-space bounds as of the last physics sync, grown by the thin collision margin; empty bounds at
    /// the object's position before the first sync.
    Bounds GetBounds() const;
    ColliderId Id() const { return m_id; }

    /// Fills `out` with this collider's shape. Called by the world before every step.
    virtual void Describe(ShapeDesc& out) const = 0;

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    friend struct physics_detail::WorldImpl;
    ColliderId m_id;
    PhysicsWorld* m_world = nullptr;
    std::shared_ptr<const PhysicMaterial> m_sharedMaterial;
};

}  // namespace engine
