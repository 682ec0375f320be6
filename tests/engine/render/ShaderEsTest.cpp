// Every built-in shader and every shader in the content folder must also compile as GLSL ES 3.00 (phones).
// Mesa offers ES 3 contexts offscreen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/RenderDevice.h"

namespace {

// An offscreen OpenGL ES 3 context for the test's lifetime; `ok` is false (and the test skips) without one.
class EsContext {
  public:
    // Each failure leaves ctx null and puts its cause in reason, which the tests print when they
    // skip.
    EsContext() {
        // SDL picks its video driver while the subsystem starts, so the hint has to come first.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            reason = std::string("no SDL video: ") + SDL_GetError();
            return;
        }
        // Records that this object started the subsystem, so the destructor stops it only after a
        // successful start.
        video = true;
        // SDL reads these attributes when it creates the window and the context, so they must be
        // set before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        window = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        ctx = window ? SDL_GL_CreateContext(window) : nullptr;
        if (!ctx) reason = "no OpenGL ES 3 context on this machine";
    }
    // Tears down in reverse order of creation, since the context belongs to the window and the
    // window to the video subsystem.
    ~EsContext() {
        if (ctx) SDL_GL_DeleteContext(ctx);
        if (window) SDL_DestroyWindow(window);
        // Later tests ask for desktop contexts again.
        SDL_GL_ResetAttributes();
        if (video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    bool ok() const { return ctx != nullptr; }
    std::string reason;

  private:
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_GLContext ctx = nullptr;
};

TEST(ShaderEsTest, BuiltinShadersCompileAsGlslEs300) {
    // Declared before the device, so it is destroyed after it and the device can still release its
    // GL objects.
    EsContext es;
    if (!es.ok()) GTEST_SKIP() << es.reason;
    auto dev = engine::CreateGLDevice();
    ASSERT_TRUE(dev);
    // Without this check a desktop context could compile the shaders in another dialect and the
    // test would prove nothing.
    EXPECT_STREQ(dev->Name(), "OpenGL ES 3");
    for (const std::string& name : engine::detail::BuiltinShaderNames()) {
        std::string error;
        auto h = dev->CreateShader(name, engine::detail::BuiltinShaderSource(name), &error);
        EXPECT_TRUE(h) << name << ": " << error;
    }
}

TEST(ShaderEsTest, ContentShadersCompileAsGlslEs300) {
    EsContext es;
    if (!es.ok()) GTEST_SKIP() << es.reason;
    auto dev = engine::CreateGLDevice();
    ASSERT_TRUE(dev);
    std::filesystem::path dir = std::filesystem::path(SLICEWAY_CONTENT_DIR) / "shaders";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    // Counts the files so that a folder without any .glsl file fails instead of passing unnoticed.
    int compiled = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        if (entry.path().extension() != ".glsl") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // The shader is named after the file without folder or extension, so water.glsl would
        // become "water".
        auto h = dev->CreateShader(entry.path().stem().string(), text.str(), &error);
        EXPECT_TRUE(h) << entry.path() << ": " << error;
        ++compiled;
    }
    EXPECT_GT(compiled, 0);
}

}  // namespace
