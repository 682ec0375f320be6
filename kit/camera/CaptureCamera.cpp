/*
 * On the key press, Capture renders the camera once outside the normal frame, reads the pixels
 * back, makes them opaque and writes them as a PNG. A camera that already has a target texture is
 * rendered into that one; otherwise a temporary texture is lent to it for the single rendering.
 * The file number comes from a scan of the folder made just before writing.
 */
#include "kit/camera/CaptureCamera.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/DataFolder.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::CaptureCamera);

std::filesystem::path CaptureCamera::Folder() {
    return engine::DataFolder::Path() / "Capture";
}

int32_t CaptureCamera::NextFileNumber(const std::filesystem::path& folder, int32_t counter) {
    int32_t next = std::max(counter, 0);
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the number found so far is returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        if (p.extension() != ".png") continue;
        std::string stem = p.stem().string();
        int32_t n = 0;
        auto [rest, err] = std::from_chars(stem.data(), stem.data() + stem.size(), n);
        // Only plain numbers count: "7.png", not "7a.png" or "-1.png".
        if (err != std::errc() || rest != stem.data() + stem.size() || n < 0) continue;
        // With a counter of 5 and files 3.png and 7.png the result is 8. The largest int32_t is
        // skipped because adding one would overflow.
        if (n < std::numeric_limits<int32_t>::max()) next = std::max(next, n + 1);
    }
    return next;
}

void CaptureCamera::OnLateUpdate() {
    if (!engine::Input::GetKeyDown("F9")) return;
    engine::LogInfo("Capture");
    Capture();
}

bool CaptureCamera::Capture() {
    engine::Camera* camera = GetComponent<engine::Camera>();
    engine::Renderer* renderer = engine::Renderer::Current();
    if (!camera || !renderer || !renderer->HasGpu()) {
        engine::LogError("Capture needs a camera on its object and GPU rendering (--offscreen or a window)");
        return false;
    }
    // This shared pointer keeps the texture alive for ReadPixels after the camera has let go of
    // it.
    engine::RenderTexturePtr target = camera->m_targetTexture;
    const bool borrowed = !target;
    if (borrowed) {
        engine::IVec2 size = renderer->ScreenSize();
        target = std::make_shared<engine::RenderTexture>(size.x, size.y, true);
        camera->m_targetTexture = target;
    }
    renderer->RenderCamera(*camera);
    // The camera gets its screen target back before anything below can fail and return early.
    if (borrowed) camera->m_targetTexture = nullptr;
    engine::Image picture;
    if (!renderer->ReadPixels(*target, picture) || picture.Empty()) {
        engine::LogError("Capture: reading the camera's picture failed");
        return false;
    }
    // Blending leaves partial alpha behind; a capture is what the camera shows, opaque.
    for (engine::Rgba8& p : picture.Pixels()) p.a = 255;
    std::filesystem::path folder = Folder();
    // The scan's result is stored even if the write then fails; only the step past it waits for
    // success.
    FileCounter = NextFileNumber(folder, FileCounter);
    std::filesystem::path file = folder / (std::to_string(FileCounter) + ".png");
    if (!picture.WritePng(file)) {
        engine::LogError("Capture: cannot write {0}", file.string());
        return false;
    }
    engine::LogInfo("Capture written to {0}", file.string());
    ++FileCounter;
    return true;
}

}  // namespace kit
