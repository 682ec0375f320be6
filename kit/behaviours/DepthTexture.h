#pragma once
// Asks a camera for a depth texture on its first frame (for post effects that read depth).
#include "engine/content/Reflection.h"
#include "engine/render/Camera.h"

namespace kit {

class DepthTexture : public engine::Component {
  public:
    /// Default: the camera on this object.
    engine::Ref<engine::Camera> cam;

    static void Reflect(engine::TypeBuilder<DepthTexture>& t) { t.Field("cam", &DepthTexture::cam); }

  protected:
    void OnStart() override;
};

}  // namespace kit
