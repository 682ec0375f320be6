#pragma once
// The boot scene's loader: waits, then loads the main scene in the background behind a loading bar. The
// bar fills with the load (eased over m_maxSmoothLoadingTime when m_smooth) and the main scene activates as
// soon as the load is done.
#include <memory>

#include "engine/content/Reflection.h"
#include "engine/core/Runtime.h"
#include "engine/ui/UiImage.h"
#include "kit/time/Timer.h"

namespace kit {

class BootUp : public engine::Component {
  public:
    float m_delayLoadScene = 5.0f;
    bool m_loadAsync = true;
    /// Image whose fill amount shows the progress; optional.
    engine::Ref<engine::UiImage> m_loadingBar;
    bool m_smooth = true;
    float m_maxSmoothLoadingTime = 2.0f;

    Timer m_delayTimer;
    Timer m_loadingTimer;
    std::shared_ptr<engine::SceneLoad> m_asyncOperation;

    static constexpr int kMainSceneIndex = 1;

    static void Reflect(engine::TypeBuilder<BootUp>& t) {
        t.Field("m_delayLoadScene", &BootUp::m_delayLoadScene)
            .Field("m_loadAsync", &BootUp::m_loadAsync)
            .Field("m_loadingBar", &BootUp::m_loadingBar)
            .Field("m_smooth", &BootUp::m_smooth)
            .Field("m_maxSmoothLoadingTime", &BootUp::m_maxSmoothLoadingTime);
    }

  protected:
    void OnStart() override;
    void OnUpdate() override;
};

}  // namespace kit
