/*
 * Gives the renderer an OpenGL 3.3 core context through EGL when there is no window.
 * CreateEglPbufferContext opens a display, picks a config, adds a small surface if the config
 * supports one, then creates the context and makes it current on the calling thread. The handles
 * gather in one EglPbuffer as they are made, so a failure at a later step releases what came
 * before through its destructor. Callers see just the EglContext interface and may call
 * MakeCurrent again later.
 */
#include "engine/render/gl/EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace engine::detail {

namespace {

class EglPbuffer final : public EglContext {
  public:
    // These three start at EGL's "none" values, which is how the destructor tells which steps of
    // creation were reached.
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
    // Releases the current context before destroying it, because EGL delays destruction of a
    // context or surface that is still current. The display goes last, since the other calls need
    // it.
    ~EglPbuffer() override {
        if (display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
        if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
        eglTerminate(display);
    }
    bool MakeCurrent() override { return eglMakeCurrent(display, surface, surface, context) == EGL_TRUE; }
};

// Returns a display that is already initialised, or EGL_NO_DISPLAY. A surfaceless display that
// exists but fails to initialise also falls through to the default one.
EGLDisplay OpenDisplay() {
    // Prefer a display that needs no window system (surfaceless Mesa), then the default one.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
        EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    }
    EGLDisplay d = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<EglContext> CreateEglPbufferContext(std::string* error) {
    auto ctx = std::make_unique<EglPbuffer>();
    auto fail = [&](const char* what) -> std::unique_ptr<EglContext> {
        if (error) *error = what;
        return nullptr;
    };
    ctx->display = OpenDisplay();
    if (ctx->display == EGL_NO_DISPLAY) return fail("no EGL display");
    // The bound API decides what kind of context eglCreateContext makes, and EGL starts out with
    // OpenGL ES, so this has to come before the context is created.
    if (!eglBindAPI(EGL_OPENGL_API)) return fail("EGL has no desktop OpenGL");
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_ALPHA_SIZE,
                                    8,
                                    EGL_DEPTH_SIZE,
                                    24,
                                    EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    // A successful call can still match nothing, so the count is tested too. In the fallback
    // branch surface stays EGL_NO_SURFACE, and MakeCurrent then binds the context without one.
    if (!eglChooseConfig(ctx->display, configAttribs, &config, 1, &count) || count == 0) {
        // Surfaceless displays may offer no pbuffer configs; a context without a surface still works.
        const EGLint anyAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
        if (!eglChooseConfig(ctx->display, anyAttribs, &config, 1, &count) || count == 0)
            return fail("no EGL config for OpenGL");
    } else {
        const EGLint pbufferAttribs[] = {EGL_WIDTH, 16, EGL_HEIGHT, 16, EGL_NONE};
        ctx->surface = eglCreatePbufferSurface(ctx->display, config, pbufferAttribs);
    }
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
    ctx->context = eglCreateContext(ctx->display, config, EGL_NO_CONTEXT, contextAttribs);
    if (ctx->context == EGL_NO_CONTEXT) return fail("cannot create an EGL OpenGL 3.3 core context");
    if (!ctx->MakeCurrent()) return fail("cannot make the EGL context current");
    return ctx;
}

}  // namespace engine::detail
