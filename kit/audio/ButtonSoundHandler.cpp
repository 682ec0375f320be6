/*
 * Sends press and release to BaseAudioManager2D as two separate one-shots. The instance is fetched
 * on each event, so with no manager alive the element stays silent.
 */
#include "kit/audio/ButtonSoundHandler.h"

#include "kit/audio/BaseAudioManager2D.h"
#include "kit/audio/BaseSoundNames.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::ButtonSoundHandler);

void ButtonSoundHandler::OnPointerDown(engine::PointerEventData&) {
    if (BaseAudioManager2D* audio = BaseAudioManager2D::InstanceBase())
        audio->PlaySound(BaseSoundNames::ButtonClick);
}

void ButtonSoundHandler::OnPointerUp(engine::PointerEventData&) {
    if (BaseAudioManager2D* audio = BaseAudioManager2D::InstanceBase())
        audio->PlaySound(BaseSoundNames::ButtonClickRelease);
}

}  // namespace kit
