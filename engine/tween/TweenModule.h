#pragma once
// Drives every tween once per frame. Install one per runtime:
//   runtime.AddModule(std::make_unique<engine::TweenModule>());
// It advances tweens in BeginFrame (after the frame's time is read), so per-frame hooks and the UI see the
// values of this frame. Destroying it drops every remaining tween without callbacks.
#include "engine/core/Runtime.h"

namespace engine {

class TweenModule final : public EngineModule {
  public:
    TweenModule();
    ~TweenModule() override;
    void BeginFrame() override;
};

}  // namespace engine
