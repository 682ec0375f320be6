/*
 * Picks the first of an object's components that implements the rewarded button interface, found
 * by dynamic_cast.
 */
#include "kit/skins/SkinUi.h"

#include "engine/core/Log.h"

namespace kit {

IRewardedAdButton* FindRewardedButton(engine::GameObject* obj) {
    if (!obj) return nullptr;
    for (auto& c : obj->Components())
        if (auto* b = dynamic_cast<IRewardedAdButton*>(c.get())) return b;
    engine::LogError("{0}: no rewarded button on the object", obj->Name());
    return nullptr;
}

}  // namespace kit
