#pragma once
// Hides whatever draws its object (mesh, sprite, UI image, UI text) on its first frame, for objects that only
// carry colliders or markers in play.
#include "engine/content/Reflection.h"

namespace kit {

class DisableMeshRenderer : public engine::Component {
  protected:
    void OnStart() override;
};

}  // namespace kit
