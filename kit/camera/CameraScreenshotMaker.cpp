/*
 * A request switches the camera on, and the camera's own post-render signal counts the frames down
 * and switches it off again.
 */
#include "kit/camera/CameraScreenshotMaker.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::CameraScreenshotMaker);

void CameraScreenshotMaker::OnCreate() {
    engine::Camera* camera = GetComponent<engine::Camera>();
    m_camera.Reset(camera);
    if (!camera) return;
    camera->SetEnabled(false);
    // The handler captures this, which is why OnDestroy disconnects it.
    m_postRender = camera->onPostRender.Connect([this](engine::Camera&) { OnPostRender(); });
}

void CameraScreenshotMaker::OnDestroy() {
    m_postRender.Disconnect();
}

void CameraScreenshotMaker::TakeScreenshot(engine::RenderTexturePtr renderTexture) {
    engine::Camera* camera = m_camera.Get();
    if (!camera || !renderTexture) {
        engine::LogError("A screenshot needs a camera and a render texture");
        return;
    }
    camera->m_targetTexture = std::move(renderTexture);
    camera->SetEnabled(true);
    // A request made during a countdown swaps the texture and starts the full count again.
    m_nClear = kFrames;
}

void CameraScreenshotMaker::OnPostRender() {
    if (m_nClear <= 0) return;
    // From 5 the count runs 4, 3, 2, 1, 0, so the fifth rendering releases the texture.
    if (--m_nClear > 0) return;
    if (engine::Camera* camera = m_camera.Get()) {
        camera->m_targetTexture = nullptr;
        camera->SetEnabled(false);
    }
}

}  // namespace kit
