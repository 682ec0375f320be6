// Every built-in shader must also compile as GLSL ES 3.00 (phones). Mesa offers ES 3 contexts offscreen.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/render/BuiltinShaders.h"
#include "engine/render/RenderDevice.h"

namespace {

TEST(ShaderEsTest, BuiltinShadersCompileAsGlslEs300) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_Window* w = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
    if (!ctx) {
        if (w) SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        GTEST_SKIP() << "no OpenGL ES 3 context on this machine";
    }
    {
        auto dev = engine::CreateGLDevice();
        ASSERT_TRUE(dev);
        EXPECT_STREQ(dev->Name(), "OpenGL ES 3");
        for (const std::string& name : engine::detail::BuiltinShaderNames()) {
            std::string error;
            auto h = dev->CreateShader(name, engine::detail::BuiltinShaderSource(name), &error);
            EXPECT_TRUE(h) << name << ": " << error;
        }
    }
    SDL_GL_DeleteContext(ctx);
    SDL_DestroyWindow(w);
    // Later tests ask for desktop contexts again.
    SDL_GL_ResetAttributes();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
