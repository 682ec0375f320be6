#pragma once
// The render module: window or offscreen context, the per-frame draw of every camera, 2D overlays,
// screenshots and read-back. One per runtime; main thread only.
//
//   engine::RenderOptions o;  o.backend = engine::RenderBackend::Offscreen;  o.width = 1280;  o.height = 720;
//   runtime.AddModule(engine::CreateRenderModule(o));
//   ...
//   engine::Renderer::Current()->SaveScreenshot("demo.png");
//
// Frame: BeginFrame pumps window events into Input; Render draws every enabled camera of the persistent and
// the active scene by ascending depth, then the overlays; EndFrame presents and paces to the target rate.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/Signal.h"
#include "engine/math/Math.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Texture.h"

namespace engine {

class Camera;
class Material;
class RenderDevice;
class Window;

enum class RenderBackend {
    Windowed,   ///< SDL window with an OpenGL 3.3 core context
    Offscreen,  ///< real OpenGL rendering without a window (SDL offscreen driver, else an EGL pbuffer)
    Null,       ///< no GL at all: draws are recorded, pixels read back as empty (headless, unit tests)
};

struct RenderOptions {
    RenderBackend backend = RenderBackend::Windowed;
    int width = 1280;  ///< drawable pixels
    int height = 720;
    std::string title;  ///< window title: the app passes the game's
    bool vsync = true;
    bool fullscreen = false;
    /// Side of the directional light's shadow map in texels; 0 turns shadows off.
    int shadowMapSize = 2048;
    /// false: cameras draw nothing (their post-render hooks still run); overlays are still built. For runs
    /// nobody looks at, where posing and collecting the world is most of a frame.
    bool drawCameras = true;
};

/// Counters of the last rendered frame.
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int materialChanges = 0;
    int visibleRenderers = 0;
    int culledRenderers = 0;
    int64_t triangles = 0;
};

class Renderer final : public EngineModule {
  public:
    ~Renderer() override;

    /// The live render module, or null.
    static Renderer* Current();

    /// The back end actually in use (a failed Windowed/Offscreen set-up falls back to Null, logged).
    RenderBackend Backend() const { return m_backend; }
    bool HasGpu() const;
    /// Drawable size of the screen in pixels.
    IVec2 ScreenSize() const;

    void BeginFrame() override;
    void Render() override;
    void EndFrame() override;

    /// Renders one camera now, into its target texture or the screen (manual rendering).
    void RenderCamera(Camera& camera);

    /// Draws `list` after every camera of this frame, in ascending `order` (equal orders in submission
    /// order); discarded after the frame.
    void SubmitOverlay(DrawList2D list, int order = 0);
    /// An empty list drawn like a submitted one. The renderer owns it and reuses its buffers next frame, so
    /// filling it every frame does not allocate once it has grown. Valid until the end of this frame's
    /// Render.
    DrawList2D& AddOverlay(int order = 0);
    /// Called during Render after the cameras, before submitted overlays are drawn: a place to build
    /// overlays that depend on the final camera state.
    Signal<Renderer&> buildOverlays;

    /// Copies `source` into `destination` (null: the screen) through `material`'s shader, or a plain copy
    /// when `material` is null. The source is bound as the material's main texture.
    void Blit(const Texture& source, RenderTexture* destination, const Material* material = nullptr);
    /// Pixel rectangles drawn with `material` into `destination` (null: the screen), orthographic, at
    /// `depth`.
    void DrawScreenRects(RenderTexture* destination, const Material& material, const std::vector<Rect>& rects,
                         float depth = 0.1f);

    /// The last rendered frame as an image; empty without a GPU.
    Image ReadScreen();
    /// Pixels of a render texture; false without a GPU or for a texture never rendered.
    bool ReadPixels(const RenderTexture& texture, Image& out);
    /// Writes the last rendered frame as PNG. False (logged) without a GPU or when writing fails.
    bool SaveScreenshot(const std::filesystem::path& path);

    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const;
    /// Resizes the drawable (offscreen and null back ends) or the window.
    void SetScreenSize(int width, int height);

    const RenderStats& LastFrameStats() const { return m_stats; }
    RenderDevice& Device() { return *m_device; }
    const RenderOptions& Options() const { return m_options; }

  private:
    friend std::unique_ptr<Renderer> CreateRenderModule(const RenderOptions& options);
    friend std::unique_ptr<Renderer> CreateRenderModuleWithDevice(std::unique_ptr<RenderDevice> device,
                                                                  IVec2 screenSize);
    struct Impl;
    Renderer();

    RenderOptions m_options;
    RenderBackend m_backend = RenderBackend::Null;
    std::unique_ptr<Window> m_window;
    std::unique_ptr<RenderDevice> m_device;
    std::unique_ptr<Impl> m_impl;
    RenderStats m_stats;
};

/// Creates the render module for the given options (window, context, input pump, renderer).
std::unique_ptr<Renderer> CreateRenderModule(const RenderOptions& options);
/// Creates the render module over a given back end (benchmarks and tests use a recording device).
std::unique_ptr<Renderer> CreateRenderModuleWithDevice(std::unique_ptr<RenderDevice> device,
                                                       IVec2 screenSize);

}  // namespace engine
