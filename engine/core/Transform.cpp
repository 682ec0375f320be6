/*
 * Keeps each object's local position, rotation and scale, and computes world values from them on
 * demand. Setters change local values and mark the subtree dirty; readers go through UpdateWorld,
 * which refreshes a dirty transform after its ancestors and caches the matrix and rotation. World
 * setters convert their input into the parent's space first. The parent and child links are
 * changed together with the scene's root list, so an object in a scene is listed either under its
 * parent or among the roots.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

// Does not stop at children that are already dirty, because their change stamps must move too.
// UpdateWorld relies on this reaching the whole subtree: a clean transform is returned without
// looking at its ancestors.
void Transform::MarkDirty() {
    m_dirty = true;
    ++m_changeStamp;
    for (Transform* c : m_children) c->MarkDirty();
}

namespace {
// True when world values below `parent` equal the local ones: the general path's inverse would give back
// exactly its input. Compared by bits: a cheap test, and anything it misses takes the general path.
bool IsIdentityParent(const Transform& parent) {
    static const Mat4 identity(1);
    // Quaternions (1, 0, 0, 0) and (-1, 0, 0, 0) describe the same matrix, so the matrix test
    // alone would not prove that the rotation passes through unchanged.
    return std::memcmp(&parent.LocalToWorldMatrix(), &identity, sizeof(Mat4)) == 0 &&
           parent.Rotation() == Quat(1, 0, 0, 0);
}
}  // namespace

void Transform::UpdateWorld() const {
    if (!m_dirty) return;
    if (!m_parent) {
        m_world = TRS(m_localPosition, m_localRotation, m_localScale);
        m_worldRotation = m_localRotation;
    } else if (m_localRotation == Quat(1, 0, 0, 0)) {
        // Unrotated children (trails, offsets, scaled parts) are most of a hierarchy: the parent's columns
        // scaled and a moved origin give what the full product gives, without building the local matrix.
        const Mat4& p = m_parent->LocalToWorldMatrix();
        // Example: under an unrotated parent at x = 10 with scale 2, a child at x = 1 with scale 3
        // gets its origin at 2 * 1 + 10 = 12 and an x column of length 2 * 3 = 6.
        const Vec3 t = m_localPosition, s = m_localScale;
        m_world[0] = p[0] * s.x;
        m_world[1] = p[1] * s.y;
        m_world[2] = p[2] * s.z;
        m_world[3] = p[0] * t.x + p[1] * t.y + p[2] * t.z + p[3];
        m_worldRotation = glm::normalize(m_parent->Rotation());
    } else {
        m_world = m_parent->LocalToWorldMatrix() * TRS(m_localPosition, m_localRotation, m_localScale);
        m_worldRotation = glm::normalize(m_parent->Rotation() * m_localRotation);
    }
    m_dirty = false;
}

void Transform::SetLocalPosition(Vec3 p) {
    m_localPosition = p;
    MarkDirty();
}
void Transform::SetLocalRotation(Quat r) {
    m_localRotation = glm::normalize(r);
    MarkDirty();
}
void Transform::SetLocalScale(Vec3 s) {
    m_localScale = s;
    MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vec3 p, Quat r) {
    m_localPosition = p;
    m_localRotation = glm::normalize(r);
    MarkDirty();
}
Vec3 Transform::LocalEulerAngles() const {
    return ToEuler(m_localRotation);
}
void Transform::SetLocalEulerAngles(Vec3 d) {
    SetLocalRotation(Euler(d));
}

Vec3 Transform::Position() const {
    UpdateWorld();
    return Vec3(m_world[3]);
}
Quat Transform::Rotation() const {
    UpdateWorld();
    return m_worldRotation;
}
Vec3 Transform::LossyScale() const {
    // A componentwise product up the chain that takes no account of rotations in between: scale
    // (2, 1, 1) above (3, 1, 1) gives (6, 1, 1).
    Vec3 s = m_localScale;
    for (Transform* p = m_parent; p; p = p->m_parent) s *= p->m_localScale;
    return s;
}
// Physics writes every moving body back through these each step: a parent that leaves its children where
// they are (a level root at the origin) needs no inverse, and the pair marks the hierarchy dirty once.
void Transform::SetPosition(Vec3 p) {
    m_localPosition = m_parent && !IsIdentityParent(*m_parent) ? m_parent->InverseTransformPoint(p) : p;
    MarkDirty();
}
void Transform::SetRotation(Quat r) {
    r = glm::normalize(r);
    // Normalised again either way, so both paths give the same bits.
    m_localRotation = m_parent && !IsIdentityParent(*m_parent)
                          ? glm::normalize(glm::inverse(m_parent->Rotation()) * r)
                          : (m_parent ? glm::normalize(r) : r);
    MarkDirty();
}
void Transform::SetPositionAndRotation(Vec3 p, Quat r) {
    r = glm::normalize(r);
    if (!m_parent) {
        m_localPosition = p;
        m_localRotation = r;
    } else if (IsIdentityParent(*m_parent)) {
        m_localPosition = p;
        m_localRotation = glm::normalize(r);
    } else {
        // Both conversions read the parent alone, so the new position cannot disturb the rotation,
        // and one MarkDirty covers the two.
        m_localPosition = m_parent->InverseTransformPoint(p);
        m_localRotation = glm::normalize(glm::inverse(m_parent->Rotation()) * r);
    }
    MarkDirty();
}
Vec3 Transform::EulerAngles() const {
    return ToEuler(Rotation());
}
void Transform::SetEulerAngles(Vec3 d) {
    SetRotation(Euler(d));
}

void Transform::Translate(Vec3 delta, Space space) {
    // The delta is rotated but not scaled: moving by 1 along an own axis covers 1 world unit even
    // on an object of scale 2.
    if (space == Space::Self) delta = Rotation() * delta;
    SetPosition(Position() + delta);
}
void Transform::Rotate(Vec3 euler, Space space) {
    Quat q = Euler(euler);
    // Multiplying on the right turns about the object's own axes, so the local rotation is enough.
    // Multiplying on the left turns about the world axes and needs the world rotation.
    if (space == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * Rotation());
}
void Transform::Rotate(Vec3 axis, float degrees, Space space) {
    Quat q = AngleAxis(degrees, axis);
    if (space == Space::Self)
        SetLocalRotation(m_localRotation * q);
    else
        SetRotation(q * Rotation());
}
void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = AngleAxis(degrees, axis);
    // Turns the offset from `point`, then the object itself by the same amount. At (3, 0, 0), half
    // a turn about the y axis through (1, 0, 0) takes the offset (2, 0, 0) to (-2, 0, 0), so the
    // object lands at (-1, 0, 0).
    Vec3 p = point + q * (Position() - point);
    SetPosition(p);
    SetRotation(q * Rotation());
}
void Transform::LookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - Position();
    // A target closer than about 1e-6 units gives no usable direction, so the rotation is kept.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, up));
}

const Mat4& Transform::LocalToWorldMatrix() const {
    UpdateWorld();
    return m_world;
}
Mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}
Vec3 Transform::TransformPoint(Vec3 p) const {
    return Vec3(LocalToWorldMatrix() * Vec4(p, 1));
}
Vec3 Transform::InverseTransformPoint(Vec3 p) const {
    // Inverse TRS without a general matrix inverse: undo translation, rotation, then scale.
    Vec3 local = glm::inverse(Rotation()) * (p - Position());
    Vec3 s = LossyScale();
    // An axis scaled to zero has no inverse and gives 0 instead of infinity or NaN: an offset of
    // (4, 3, 5) under scale (2, 1, 0) becomes (2, 3, 0).
    auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
    return {safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)};
}
Vec3 Transform::TransformVector(Vec3 v) const {
    // w = 0 drops the translation column, so rotation and scale apply but position does not.
    return Vec3(LocalToWorldMatrix() * Vec4(v, 0));
}
Vec3 Transform::InverseTransformVector(Vec3 v) const {
    Vec3 local = glm::inverse(Rotation()) * v;
    Vec3 s = LossyScale();
    auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
    return {safeDiv(local.x, s.x), safeDiv(local.y, s.y), safeDiv(local.z, s.z)};
}

Transform& Transform::Root() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[index];
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    // Starts at this transform, so it counts as its own child; SetParent relies on that to refuse
    // an object as its own parent.
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == &ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // World values are read before any link changes, since afterwards they would be computed
    // through the new parent.
    Vec3 worldPos = Position();
    Quat worldRot = Rotation();
    Vec3 worldScale = LossyScale();
    GameObject& self = *m_owner;
    Scene* oldScene = self.GetScene();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else if (oldScene) {
        oldScene->RemoveRoot(self);
    }
    m_parent = parent;
    // An object that loses its parent stays in its scene and becomes a root there; one given a
    // parent follows it into the parent's scene.
    Scene* newScene = parent ? parent->m_owner->GetScene() : oldScene;
    if (parent)
        parent->m_children.push_back(this);
    else if (newScene)
        newScene->AddRoot(self);
    if (newScene && oldScene && newScene != oldScene) oldScene->MoveObjectTo(self, *newScene);
    if (worldPositionStays) {
        // Solves for local values that reproduce the saved world ones under the new parent: world
        // scale 6 below a parent of scale 2 becomes local scale 3. Without worldPositionStays the
        // local values are kept and the object may move in the world.
        m_localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        m_localRotation = parent ? glm::normalize(glm::inverse(parent->Rotation()) * worldRot) : worldRot;
        Vec3 ps = parent ? parent->LossyScale() : Vec3(1);
        auto safeDiv = [](float a, float b) { return std::fabs(b) < 1e-12f ? 0.0f : a / b; };
        m_localScale = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                        safeDiv(worldScale.z, ps.z)};
    }
    MarkDirty();
    // The new parent may be inactive, which changes whether this object is active in the
    // hierarchy; a root has nothing above it, so true is passed.
    if (newScene) newScene->OnActiveChanged(self, parent ? parent->m_owner->ActiveInHierarchy() : true);
}

// Searches the parent's children or, for a root, the scene's root list. An object with neither
// parent nor scene gets 0.
int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (m_parent) {
        list = &m_parent->m_children;
    } else if (Scene* s = m_owner->GetScene()) {
        auto& roots = s->RootObjects();
        for (size_t i = 0; i < roots.size(); ++i)
            if (roots[i] == m_owner) return static_cast<int>(i);
        return 0;
    }
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), this);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (m_parent) {
        auto& v = m_parent->m_children;
        // Removing first makes `index` the final position: in A, B, C, moving A to 1 leaves B, C
        // and then gives B, A, C. The clamp has to follow the removal, as the shorter list sets
        // the highest valid position. World values do not depend on sibling order, so nothing is
        // marked dirty.
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        index = std::clamp(index, 0, static_cast<int>(v.size()));
        v.insert(v.begin() + index, this);
    } else if (Scene* s = m_owner->GetScene()) {
        s->RemoveRoot(*m_owner);
        s->AddRoot(*m_owner, index);
    }
}
void Transform::SetAsLastSibling() {
    // Far beyond a real child count; under a parent it is clamped to the last position.
    SetSiblingIndex(1 << 30);
}
void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Walks one path part at a time: "../Arm//Hand" goes to the parent, to its first child named Arm,
// skips the empty part, then looks for Hand. It does not go back to try a second Arm. An empty
// path returns this transform, and a leading slash is skipped, so the search stays relative.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const Transform* next = nullptr;
        if (part == "..") {
            next = cur->m_parent;
        } else {
            for (Transform* c : cur->m_children)
                if (c->m_owner->Name() == part) {
                    next = c;
                    break;
                }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

// Collects names from this object upwards, then joins them in reverse: Hand below Arm below
// `ancestor` gives "Arm/Hand". The ancestor's own name is left out, so asking for the path from
// itself gives an empty string and true. If `ancestor` is not above this object, `path` is left
// untouched. Find may reach another object with the result when siblings share a name or a name
// contains a slash.
bool Transform::PathFrom(const Transform& ancestor, std::string& path) const {
    std::vector<const std::string*> parts;
    const Transform* t = this;
    while (t && t != &ancestor) {
        parts.push_back(&t->m_owner->Name());
        t = t->m_parent;
    }
    if (!t) return false;
    path.clear();
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += **it;
    }
    return true;
}

}  // namespace engine
