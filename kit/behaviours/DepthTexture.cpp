#include "kit/behaviours/DepthTexture.h"

#include "engine/core/Log.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::DepthTexture);

void DepthTexture::OnStart() {
    if (!cam) cam.Reset(GetComponent<engine::Camera>());
    if (!cam) {
        engine::LogWarning("DepthTexture on {0} has no camera", GetGameObject().Name());
        return;
    }
    // The renderer keeps no separate depth texture per camera yet; say so once instead of pretending.
    static bool s_told = false;
    if (!s_told) {
        s_told = true;
        engine::LogWarning("DepthTexture on {0}: cameras have no depth texture mode; nothing to switch on",
                           GetGameObject().Name());
    }
}

}  // namespace kit
