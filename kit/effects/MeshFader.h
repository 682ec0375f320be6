#pragma once
// Fades a piece of debris out once it has come to rest, then removes it: when its body sleeps, the
// renderer's alpha falls linearly from opaque to clear over kFadeDuration seconds of scaled time (its
// materials become private alpha-blended copies for that), and the object is destroyed. An object without
// a body counts as at rest. Main thread only.
#include "engine/content/Reflection.h"

namespace kit {

class MeshFader : public engine::Component {
  public:
    static constexpr float kFadeDuration = 2.0f;

    /// The fade has started.
    bool fadeOut = false;

    static void Reflect(engine::TypeBuilder<MeshFader>& t) { t.Field("fadeOut", &MeshFader::fadeOut); }

  protected:
    void OnUpdate() override;

  private:
    engine::Routine Fade();
};

}  // namespace kit
