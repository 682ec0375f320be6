#pragma once
// F3 draws every collider as a wire-frame over the game (a development aid).
#include "engine/core/Runtime.h"
#include "engine/core/Signal.h"

namespace app {

class ColliderOverlay final : public engine::EngineModule {
  public:
    ColliderOverlay();
    void BeginFrame() override;
    bool Visible() const { return m_visible; }

  private:
    bool m_visible = false;
    engine::Connection m_connection;
};

}  // namespace app
