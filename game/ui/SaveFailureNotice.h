#pragma once
// The on-screen word that progress cannot be saved (a full disk, a read-only data folder). A failed save
// keeps the old file and the record in memory, and a later good save writes everything; but until then the
// player would lose progress on quitting without knowing, so they are told once per run.
//
// SaveFailureNotice sits on a long-lived object (the game manager's) and checks each frame whether the latest
// save failed; the first time it did in this process, it instantiates m_bannerTemplate at the scene root.
// SaveFailureBanner, on that template's root, fades the banner in, and fades it out and destroys it after
// m_showSeconds of unscaled time or when it is tapped. Main thread only.
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/PointerEvents.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class SaveFailureNotice final : public engine::Component {
  public:
    engine::AssetRef<engine::Template> m_bannerTemplate;
    static void Reflect(engine::TypeBuilder<SaveFailureNotice>& t);

    /// The once-per-run decision: true the first time it is called with a failed latest save in this
    /// process, false ever after (whatever the component instance).
    static bool ShouldShow(bool latestSaveFailed);
    /// Whether the notice was shown in this process.
    static bool ShownThisRun() { return s_shownThisRun; }
    /// Starts a new run in the same process (tests).
    static void ResetRun() { s_shownThisRun = false; }

  protected:
    void OnUpdate() override;

  private:
    static bool s_shownThisRun;
};

class SaveFailureBanner final : public engine::Component, public engine::IPointerClickHandler {
  public:
    /// Seconds of unscaled time the banner stays, fades included.
    float m_showSeconds = 6.0f;
    float m_fadeSeconds = 0.25f;
    /// Faded in and out; the banner shows at full alpha without one.
    engine::Ref<engine::CanvasGroup> m_group;
    static void Reflect(engine::TypeBuilder<SaveFailureBanner>& t);

    /// Starts the fade-out now (idempotent).
    void Close();
    bool IsClosing() const { return m_closeAt <= m_elapsed; }
    void OnPointerClick(engine::PointerEventData& e) override;

  protected:
    void OnCreate() override;
    void OnUpdate() override;

  private:
    void ApplyAlpha();
    float m_elapsed = 0;
    float m_closeAt = 0;
};

}  // namespace game
