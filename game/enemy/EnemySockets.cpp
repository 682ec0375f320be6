/*
 * Recursive depth-first search by name that tests a node before its children, so the first match
 * ends the walk.
 */
#include "game/enemy/EnemySockets.h"

#include "engine/core/GameObject.h"

namespace game {

engine::Transform* FindSocket(engine::Transform& root, std::string_view name) {
    if (root.GetGameObject().Name() == name) return &root;
    for (engine::Transform* child : root.Children())
        if (engine::Transform* found = FindSocket(*child, name)) return found;
    return nullptr;
}

}  // namespace game
