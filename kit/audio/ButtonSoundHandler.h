#pragma once
// Gives a UI element press and release clicks through the audio manager.
#include "engine/content/Reflection.h"
#include "engine/ui/PointerEvents.h"

namespace kit {

class ButtonSoundHandler : public engine::Component,
                           public engine::IPointerDownHandler,
                           public engine::IPointerUpHandler {
  public:
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
};

}  // namespace kit
