#pragma once
// Internal to the render module: the SDL window (or hidden offscreen surface) with its GL context, and the
// event pump that feeds Input, focus and quit into the runtime.
#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/Renderer.h"

struct SDL_Window;

namespace engine {

namespace detail {
class EglContext;
}

class Window {
  public:
    /// Creates a window (Windowed) or a context without one (Offscreen: SDL's offscreen driver, else an EGL
    /// pbuffer). Null with `error` set when no GL 3.3 context can be made.
    static std::unique_ptr<Window> Create(const RenderOptions& options, std::string* error);
    ~Window();

    /// Pixels the renderer should fill: the window's drawable, or the requested offscreen size.
    IVec2 DrawableSize() const;
    bool IsOffscreen() const { return m_offscreen; }
    /// Reads pending SDL events into Input; F11 toggles fullscreen, focus and quit go to the runtime.
    void PumpEvents();
    void Swap();
    /// True when swapping waits for the display's refresh.
    bool HasVsync() const { return m_vsync; }
    void SetFullscreen(bool fullscreen);
    bool IsFullscreen() const { return m_fullscreen; }
    void SetSize(int width, int height);

  private:
    Window() = default;
    ::SDL_Window* m_window = nullptr;
    void* m_glContext = nullptr;
    std::unique_ptr<detail::EglContext> m_egl;
    bool m_offscreen = false;
    bool m_vsync = false;
    bool m_fullscreen = false;
    bool m_ownsVideo = false;
    IVec2 m_offscreenSize{1280, 720};
};

}  // namespace engine
