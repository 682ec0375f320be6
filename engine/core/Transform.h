#pragma once
// Position, rotation and scale of a scene object, and its place in the hierarchy.
// World values are cached and recomputed lazily after a change of the object or of any ancestor.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

class GameObject;

enum class Space { Self, World };

class Transform {
  public:
    explicit Transform(GameObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return *m_owner; }

    Vec3 LocalPosition() const { return m_localPosition; }
    Quat LocalRotation() const { return m_localRotation; }
    Vec3 LocalScale() const { return m_localScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    void SetLocalPositionAndRotation(Vec3 p, Quat r);
    Vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(Vec3 degrees);

    Vec3 Position() const;
    Quat Rotation() const;
    /// World scale, ignoring skew from rotated non-uniform parents.
    Vec3 LossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);
    Vec3 EulerAngles() const;
    void SetEulerAngles(Vec3 degrees);

    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 Right() const { return Rotation() * kRight; }
    void SetForward(Vec3 f) { SetRotation(LookRotation(f, kUp)); }

    void Translate(Vec3 delta, Space space = Space::Self);
    void Rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void Rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void RotateAround(Vec3 point, Vec3 axis, float degrees);
    void LookAt(Vec3 worldTarget, Vec3 worldUp = kUp);

    const Mat4& LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    /// Rotation only.
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(Rotation()) * d; }
    /// Rotation and scale.
    Vec3 TransformVector(Vec3 v) const;
    Vec3 InverseTransformVector(Vec3 v) const;

    // Hierarchy
    Transform* Parent() const { return m_parent; }
    Transform& Root();
    /// Re-parents. With worldPositionStays the world pose is kept, else the local values are kept.
    /// A parent in another scene moves this object to that scene.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& Children() const { return m_children; }
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    /// Descendant by a '/'-separated path of names; "" gives this transform.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    /// Path from `ancestor` ("" for itself), or empty optional-like "" with ok=false when not below it.
    bool PathFrom(const Transform& ancestor, std::string& path) const;

    /// Increases whenever the world matrix of this transform may have changed. Systems that mirror
    /// transforms (physics, rendering) compare it with the value they last saw.
    uint64_t ChangeStamp() const { return m_changeStamp; }

  private:
    friend class GameObject;
    friend class Scene;
    friend class TemplateBuilder;
    void MarkDirty();
    void UpdateWorld() const;

    GameObject* m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    Vec3 m_localPosition{0};
    Quat m_localRotation{1, 0, 0, 0};
    Vec3 m_localScale{1};
    mutable Mat4 m_world{1};
    mutable Quat m_worldRotation{1, 0, 0, 0};
    mutable bool m_dirty = true;
    uint64_t m_changeStamp = 1;
};

}  // namespace engine
