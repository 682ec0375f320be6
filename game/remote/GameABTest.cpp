/*
 * Runs each remote key through MapValue in table order and mirrors the result into m_values.
 */
#include "game/remote/GameABTest.h"

ENGINE_REGISTER_COMPONENT(game::GameABTest);

namespace game {

void GameABTest::ApplyValues() {
    for (const GameRemoteVarKey& k : GameRemoteVarKeys::All) {
        int32_t* target = m_targets.*(k.target);
        // Without a target, value refers to m_values itself and the copy below changes nothing.
        int32_t& value = target ? *target : m_values.*(k.value);
        MapValue(k.key, value);
        m_values.*(k.value) = value;
    }
}

}  // namespace game
