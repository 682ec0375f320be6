#pragma once
// A developer key: F9 saves what the camera on this object shows as "<n>.png" in "Capture/" below the data
// folder. Numbers continue after the highest one already in the folder, so no run overwrites an earlier
// capture. A camera that renders to the screen is rendered once into a texture of the screen's size.
#include <cstdint>
#include <filesystem>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace kit {

class CaptureCamera : public engine::Component {
  public:
    /// The number the next capture is written under (at least; a higher file in the folder wins).
    int32_t FileCounter = 0;

    /// Renders and writes one picture now; false (logged) without a camera, a GPU picture or a writable
    /// folder. The counter moves on only when the file was written.
    bool Capture();

    /// "Capture" below the data folder.
    static std::filesystem::path Folder();
    /// The larger of `counter` and one past the highest "<n>.png" in `folder` (0 for a missing folder).
    static int32_t NextFileNumber(const std::filesystem::path& folder, int32_t counter);

    static void Reflect(engine::TypeBuilder<CaptureCamera>& t) {
        t.Field("FileCounter", &CaptureCamera::FileCounter);
    }

  protected:
    void OnLateUpdate() override;
};

}  // namespace kit
