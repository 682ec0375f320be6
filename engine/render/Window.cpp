/*
 * Opens an SDL window with an OpenGL 3.3 core context, or an offscreen context, and passes SDL
 * events on to the runtime and input. Create tries SDL first, and only offscreen mode falls back
 * to an EGL pbuffer. After that, a null m_window or a set m_offscreen turns the window operations
 * into no-ops, and size queries answer with the stored size. The destructor releases whatever
 * Create managed to build, so failure paths simply drop the object.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/gl/EglContext.h"

namespace engine {

std::unique_ptr<Window> Window::Create(const RenderOptions& o, std::string* error) {
    std::unique_ptr<Window> w(new Window());
    w->m_offscreen = o.backend == RenderBackend::Offscreen;
    w->m_offscreenSize = {std::max(1, o.width), std::max(1, o.height)};

    // Touches come as finger events; SDL's mouse copies of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // SDL reads this hint when video starts, so it has to be set before SDL_InitSubSystem; if
    // video is already running, the current driver stays.
    if (w->m_offscreen && !SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");

    std::string sdlError;
    // Video that was already running is not owned here, and the destructor leaves it running.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            w->m_ownsVideo = true;
        else
            sdlError = SDL_GetError();
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        // These attributes must be set before SDL_CreateWindow, because they take part in choosing
        // the window's pixel format.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (w->m_offscreen)
            flags |= SDL_WINDOW_HIDDEN;
        else
            flags |= SDL_WINDOW_RESIZABLE | (o.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        // Offscreen frames go to the renderer's own target, never to the window: its surface stays 1x1
        // instead of holding a full-size front, back and depth buffer nobody reads.
        int width = w->m_offscreen ? 1 : std::max(1, o.width);
        int height = w->m_offscreen ? 1 : std::max(1, o.height);
        w->m_window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                       height, flags);
        if (w->m_window) {
            w->m_glContext = SDL_GL_CreateContext(w->m_window);
            if (!w->m_glContext) {
                // Saved before the window is destroyed, as later SDL calls may replace the error
                // text. Clearing m_window keeps the destructor from destroying it twice.
                sdlError = SDL_GetError();
                SDL_DestroyWindow(w->m_window);
                w->m_window = nullptr;
            }
        } else {
            sdlError = SDL_GetError();
        }
    }
    if (w->m_glContext) {
        if (!w->m_offscreen) {
            // Adaptive vsync first, then plain vsync; without either EndFrame sleeps to pace.
            w->m_vsync = o.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
            if (!o.vsync) SDL_GL_SetSwapInterval(0);
        }
        w->m_fullscreen = o.fullscreen && !w->m_offscreen;
        return w;
    }
    if (!w->m_offscreen) {
        if (error) *error = "cannot open a window with OpenGL 3.3: " + sdlError;
        return nullptr;
    }
    std::string eglError;
    // Reached only offscreen and without an SDL context; m_window is null by now.
    w->m_egl = detail::CreateEglPbufferContext(&eglError);
    if (!w->m_egl) {
        if (error) *error = "no offscreen OpenGL context (SDL: " + sdlError + "; EGL: " + eglError + ")";
        return nullptr;
    }
    LogInfo("Offscreen rendering through an EGL pbuffer");
    return w;
}

// Contexts go before the window they were made for, and the video subsystem goes last.
Window::~Window() {
    m_egl.reset();
    if (m_glContext) SDL_GL_DeleteContext(m_glContext);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

IVec2 Window::DrawableSize() const {
    // The hidden offscreen window is 1x1, so the requested size is reported instead.
    if (m_offscreen || !m_window) return m_offscreenSize;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    return {std::max(1, w), std::max(1, h)};
}

// Window size and drawable size are passed separately because on high-DPI displays they differ,
// for example 800x600 units and 1600x1200 pixels.
void Window::PumpEvents() {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    IVec2 windowSize = m_offscreenSize;
    if (m_window && !m_offscreen) SDL_GetWindowSize(m_window, &windowSize.x, &windowSize.y);
    IVec2 drawable = DrawableSize();
    Runtime* runtime = Runtime::TryCurrent();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            case SDL_QUIT:
                if (runtime) runtime->Quit(0);
                break;
            case SDL_WINDOWEVENT:
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && runtime) runtime->NotifyFocus(true);
                if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && runtime) runtime->NotifyFocus(false);
                // Refreshes both sizes inside the loop, so events queued after a resize are paired
                // with the new ones.
                if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && m_window && !m_offscreen) {
                    SDL_GetWindowSize(m_window, &windowSize.x, &windowSize.y);
                    drawable = DrawableSize();
                }
                break;
            case SDL_KEYDOWN:
                // Key repeats are skipped, or holding F11 would keep toggling. The key still
                // reaches Input afterwards.
                if (ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat) SetFullscreen(!m_fullscreen);
                Input::QueueSdlEvent(ev, windowSize, drawable);
                break;
            default:
                Input::QueueSdlEvent(ev, windowSize, drawable);
                break;
        }
    }
}

void Window::Swap() {
    if (m_window && !m_offscreen) SDL_GL_SwapWindow(m_window);
}

void Window::SetFullscreen(bool fullscreen) {
    if (!m_window || m_offscreen) return;
    // m_fullscreen changes only on success, so the next F11 toggles from the mode actually in
    // effect.
    if (SDL_SetWindowFullscreen(m_window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        m_fullscreen = fullscreen;
    else
        LogWarning("Cannot switch fullscreen: {0}", SDL_GetError());
}

void Window::SetSize(int width, int height) {
    // Stored in windowed mode too, but there DrawableSize asks SDL instead.
    m_offscreenSize = {std::max(1, width), std::max(1, height)};
    if (m_window && !m_offscreen) SDL_SetWindowSize(m_window, m_offscreenSize.x, m_offscreenSize.y);
}

}  // namespace engine
