#pragma once
// Follows another transform as if it were parented to it, without being in its hierarchy.
#include "engine/content/Reflection.h"

namespace kit {

class FakeChild : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_fakeParent;
    /// Offset from the parent in this object's own axes (rotation only, scale is ignored).
    engine::Vec3 m_positionOffset{0};
    engine::Quat m_rotationOffset{1, 0, 0, 0};

    /// Keeps the current pose relative to `parent` from now on; null stops following.
    void SetFakeParent(engine::GameObject* parent);

    static void Reflect(engine::TypeBuilder<FakeChild>& t) {
        t.Field("m_fakeParent", &FakeChild::m_fakeParent);
    }

  protected:
    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace kit
