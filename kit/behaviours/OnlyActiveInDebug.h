#pragma once
// Markers for objects that exist only while authoring: the shipped game removes them as soon as they exist.
#include "engine/content/Reflection.h"

namespace kit {

class OnlyActiveInDebug : public engine::Component {
  protected:
    void OnCreate() override;
};

class OnlyActiveInEditor : public engine::Component {
  protected:
    void OnCreate() override;
};

}  // namespace kit
