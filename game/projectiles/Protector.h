#pragma once
// A shield or other blocking part. A blade that strikes it is knocked away and loses pointer input for a
// moment (the collision handler with it); anything that strikes it makes it spark, clang and shake.
#include "engine/anim/Animator.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace game {

class Protector : public engine::Component {
  public:
    bool m_knockbackSword = true;
    bool m_disableInput = true;
    engine::AssetRef<engine::Template> m_objToSpawnOnSwordHit;
    /// The one on the same object when unset.
    engine::Ref<engine::Animator> l_animator;

    /// `other` (the blade's collider object, or a projectile) struck it at `contactPos`.
    void HandleCollision(engine::GameObject& other, engine::Vec3 contactPos);

    static void Reflect(engine::TypeBuilder<Protector>& t) {
        t.Field("m_knockbackSword", &Protector::m_knockbackSword)
            .Field("m_disableInput", &Protector::m_disableInput)
            .Field("m_objToSpawnOnSwordHit", &Protector::m_objToSpawnOnSwordHit)
            .Field("l_animator", &Protector::l_animator);
    }

  protected:
    void OnCreate() override;
};

}  // namespace game
