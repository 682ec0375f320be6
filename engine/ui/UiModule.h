#pragma once
// Draws the canvases: each frame, while the renderer builds its overlays (after every camera), every root
// canvas is laid out and its draw list submitted in canvas order.
//
// Install the tween and UI modules together, after the render module:
//   engine::InstallUiModules(runtime);
#include "engine/core/Runtime.h"
#include "engine/core/Signal.h"

namespace engine {

class Renderer;

class UiModule final : public EngineModule {
  public:
    UiModule();
    void BeginFrame() override;
    /// Lays out and draws every root canvas into the renderer's overlays.
    static void BuildOverlays(Renderer& renderer);

  private:
    void Connect();
    Renderer* m_connectedTo = nullptr;
    Connection m_connection;
};

/// Adds a TweenModule (tweens advance at the start of each frame) and a UiModule to the runtime.
void InstallUiModules(Runtime& runtime);

}  // namespace engine
