/*
 * Keeps one shared list of the enabled camera targets, which they join and leave themselves, so
 * readers need no scene search.
 */
#include "game/level/CameraTarget.h"

#include <algorithm>

namespace game {

ENGINE_REGISTER_COMPONENT(game::CameraTarget);

namespace {
std::vector<CameraTarget*>& Targets() {
    static std::vector<CameraTarget*> s_live;
    return s_live;
}
}  // namespace

const std::vector<CameraTarget*>& CameraTarget::Live() {
    return Targets();
}

void CameraTarget::OnEnable() {
    Targets().push_back(this);
}

void CameraTarget::OnDisable() {
    std::erase(Targets(), this);
}

// Erasing a target that OnDisable already took out does nothing.
void CameraTarget::OnDestroy() {
    std::erase(Targets(), this);
}

}  // namespace game
