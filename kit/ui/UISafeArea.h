#pragma once
// The manager's optional child rectangle fitted to the screen's safe area (notches, rounded corners).
// It leaves the fitting to the engine's SafeArea, which it adds to its object when content did not.
#include "engine/content/Reflection.h"

namespace kit {

class UISafeArea : public engine::Component {
  protected:
    void OnCreate() override;
};

}  // namespace kit
