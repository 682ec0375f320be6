#pragma once
// Lets a normally switched-off camera render a few frames into a texture on request (a preview, a shot
// for a share card), then switches it off again.
#include <cstdint>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/render/Texture.h"

namespace engine {
class Camera;
}

namespace kit {

class CameraScreenshotMaker : public engine::Component {
  public:
    /// Frames a request renders into its texture.
    static constexpr int32_t kFrames = 5;

    /// The camera renders into `renderTexture` for the next kFrames renderings, then is switched off and
    /// renders to no texture again. A null texture is logged and ignored.
    void TakeScreenshot(engine::RenderTexturePtr renderTexture);
    int32_t FramesLeft() const { return m_nClear; }

    static void Reflect(engine::TypeBuilder<CameraScreenshotMaker>&) {}

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    void OnPostRender();

    engine::Ref<engine::Camera> m_camera;
    int32_t m_nClear = 0;
    engine::Connection m_postRender;
};

}  // namespace kit
