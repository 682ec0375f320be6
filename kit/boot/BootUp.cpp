#include "kit/boot/BootUp.h"

#include <algorithm>

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::BootUp);

void BootUp::OnStart() {
    m_delayTimer.Start(m_delayLoadScene, true);
    if (engine::UiImage* bar = m_loadingBar.Get()) bar->SetFillAmount(0.0f);
}

void BootUp::OnUpdate() {
    m_delayTimer.UpdateRealTime();
    m_loadingTimer.UpdateRealTime();
    auto& scenes = engine::Runtime::Current().Scenes();
    if (m_delayTimer.Elapsed()) {
        m_delayTimer.Stop();
        if (m_loadAsync) {
            m_asyncOperation = scenes.LoadSceneAsync(kMainSceneIndex);
            // Activation waits until the bar has shown the load as done.
            if (m_asyncOperation) m_asyncOperation->allowSceneActivation = false;
        } else {
            scenes.LoadScene(kMainSceneIndex);
        }
        m_loadingTimer.Start(m_maxSmoothLoadingTime, true);
    }
    if (!m_asyncOperation) return;
    engine::UiImage* bar = m_loadingBar.Get();
    if (bar) {
        float fill = std::max(bar->FillAmount(), m_asyncOperation->Progress());
        if (m_smooth) fill *= m_loadingTimer.Progress();
        bar->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));
    }
    // A background load reports 0.9 once everything is read and only activation is left. The smoothing
    // only paces the bar while the load runs: holding a finished load back would make every launch wait.
    if (m_asyncOperation->Progress() >= 0.9f) {
        m_asyncOperation->allowSceneActivation = true;
        if (bar) bar->SetFillAmount(1.0f);
    }
}

}  // namespace kit
