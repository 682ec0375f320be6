/*
 * SetFakeParent records the object's pose relative to the parent, and OnUpdate rebuilds it each
 * frame from the parent's current pose.
 */
#include "kit/behaviours/FakeChild.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::FakeChild);

void FakeChild::OnCreate() {
    if (m_fakeParent) SetFakeParent(m_fakeParent.Get());
}

void FakeChild::SetFakeParent(engine::GameObject* parent) {
    m_fakeParent.Reset(parent);
    if (!parent) return;
    engine::Transform& self = GetTransform();
    engine::Transform& p = parent->GetTransform();
    m_positionOffset = self.InverseTransformDirection(self.Position() - p.Position());
    m_rotationOffset = glm::inverse(p.Rotation()) * self.Rotation();
}

void FakeChild::OnUpdate() {
    engine::GameObject* parent = m_fakeParent.Get();
    if (!parent) return;
    engine::Transform& self = GetTransform();
    engine::Transform& p = parent->GetTransform();
    // Rotation has to be set before the offset is applied: the offset is stored in the object's
    // own axes, so Translate needs the new rotation to point it the right way.
    self.SetPositionAndRotation(p.Position(), p.Rotation() * m_rotationOffset);
    self.Translate(m_positionOffset, engine::Space::Self);
}

}  // namespace kit
