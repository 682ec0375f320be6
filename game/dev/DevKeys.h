#pragma once
// Development keys of the main scene, until the win and lose screens exist: F5 wins the current level,
// F6 loses it, F7 continues after the result (the next level after a win, a retry after a loss).
#include "engine/content/Reflection.h"

namespace game {

class DevKeys : public engine::Component {
  public:
    static void Reflect(engine::TypeBuilder<DevKeys>&) {}

  protected:
    void OnUpdate() override;
};

}  // namespace game
