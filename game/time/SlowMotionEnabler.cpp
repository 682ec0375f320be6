/*
 * Answers whether an enabled enabler at or below a level's root is near the player and faced by
 * the camera, and of which kind. Enabling puts a component in one shared list, and disabling or
 * destroying takes it out. The query scans that list first and walks the level's tree only when
 * two or more qualify, because the list is in order of enabling and not in tree order. Both passes
 * use the same distance and angle test, so they agree on who qualifies.
 */
#include "game/time/SlowMotionEnabler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Transform.h"
#include "game/GameManager.h"
#include "game/config/GameManagerData.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::SlowMotionEnabler);

namespace {
engine::Vec3 Horizontal(engine::Vec3 v) {
    return engine::SafeNormalize(engine::Vec3(v.x, 0.0f, v.z));
}
std::vector<SlowMotionEnabler*>& Live() {
    static std::vector<SlowMotionEnabler*> s_live;
    return s_live;
}
// The walk starts at `t` itself, so the root counts as its own member, and it ends at the topmost
// parent.
bool IsAtOrBelow(const engine::Transform& t, const engine::Transform& root) {
    for (const engine::Transform* p = &t; p; p = p->Parent())
        if (p == &root) return true;
    return false;
}
}  // namespace

void SlowMotionEnabler::OnEnable() {
    Live().push_back(this);
}

void SlowMotionEnabler::OnDisable() {
    std::erase(Live(), this);
}

// Erasing a pointer that is not in the list does nothing, so this may run after OnDisable. A
// pointer left behind would dangle in the next query.
void SlowMotionEnabler::OnDestroy() {
    std::erase(Live(), this);
}

float SlowMotionEnabler::GetRange() const {
    return GetRange(GameManager::Data().m_slowMotionMaxDistanceToObj);
}

float SlowMotionEnabler::GetRange(float defaultRange) const {
    return m_range < engine::kFloatEpsilon ? defaultRange : m_range;
}

bool SlowMotionEnabler::IsNearAndFaced(engine::Vec3 playerPosition, engine::Vec3 cameraPosition,
                                       engine::Vec3 cameraForward, float defaultRange,
                                       float maxAngleDegrees) const {
    engine::Vec3 position = GetTransform().Position();
    engine::Vec3 toPlayer = playerPosition - position;
    float range = GetRange(defaultRange);
    // Comparing squares saves a root. The limit itself is outside: at range 10 and distance 10,
    // 100 >= 100 returns false.
    if (glm::dot(toPlayer, toPlayer) >= range * range) return false;
    engine::Vec3 toObject = Horizontal(position - cameraPosition);
    engine::Vec3 forward = Horizontal(cameraForward);
    float angle = 0.0f;
    if (toObject != engine::Vec3(0) && forward != engine::Vec3(0))
        angle = glm::degrees(std::acos(std::clamp(glm::dot(toObject, forward), -1.0f, 1.0f)));
    // The clamp above matters here: rounding can push the dot product just past 1, acos would then
    // give NaN, and this comparison would reject an object straight ahead.
    return angle < maxAngleDegrees;
}

bool SlowMotionEnabler::FirstInPlayerRange(const engine::GameObject& root, engine::Vec3 playerPosition,
                                           const engine::Transform* camera, const GameManagerData& data,
                                           int32_t& index) {
    if (!data.m_slowMotionNearObjsEnabled || !camera) return false;
    engine::Vec3 cameraPosition = camera->Position(), cameraForward = camera->Forward();
    auto qualifies = [&](const SlowMotionEnabler* enabler) {
        return enabler->IsNearAndFaced(playerPosition, cameraPosition, cameraForward,
                                       data.m_slowMotionMaxDistanceToObj, data.m_slowMotionMaxAngleToObject);
    };
    // Most frames no enabler is near; the list of enabled ones answers those without walking the level.
    const SlowMotionEnabler* only = nullptr;
    int near = 0;
    for (const SlowMotionEnabler* enabler : Live()) {
        // The list spans everything enabled, so enablers outside `root` are dropped before the
        // costlier test.
        if (!IsAtOrBelow(enabler->GetTransform(), root.GetTransform()) || !qualifies(enabler)) continue;
        only = enabler;
        ++near;
    }
    if (near == 0) return false;
    if (near == 1) {
        index = static_cast<int32_t>(only->m_type);
        return true;
    }
    // Several at once: the first in tree order decides, as it always has (main thread only).
    static std::vector<SlowMotionEnabler*> s_enablers;
    // The static buffer keeps its capacity between calls; clearing it drops the pointers of the
    // last query.
    s_enablers.clear();
    root.GetComponentsInChildren(s_enablers);
    for (const SlowMotionEnabler* enabler : s_enablers) {
        // The tree walk can also return switched-off components, which the live list leaves out.
        if (!enabler->Enabled()) continue;
        if (enabler->IsNearAndFaced(playerPosition, cameraPosition, cameraForward,
                                    data.m_slowMotionMaxDistanceToObj, data.m_slowMotionMaxAngleToObject)) {
            index = static_cast<int32_t>(enabler->m_type);
            return true;
        }
    }
    return false;
}

}  // namespace game
