#pragma once
// Internal: an OpenGL context on an EGL pbuffer, for offscreen rendering where SDL's offscreen driver
// cannot give one. Keeps EGL types out of the header.
#include <memory>
#include <string>

namespace engine::detail {

class EglContext {
  public:
    virtual ~EglContext() = default;
    virtual bool MakeCurrent() = 0;
};

/// A desktop OpenGL 3.3 core context on a small pbuffer (the renderer draws into its own targets).
std::unique_ptr<EglContext> CreateEglPbufferContext(std::string* error);

}  // namespace engine::detail
