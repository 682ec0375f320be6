#pragma once
// The slicing practice: a start screen with the player's practice level, then every stage of m_stages once,
// in an order drawn from the engine's seeded random source, each played for its duration with the game's
// sword, then a finish screen with the run's score and the experience it earned. Experience is kept in the
// save record (the running game manager's when there is one, else the practice's own copy of the file).
//
// Nothing of the game refers to this: it lives in its own scene (kSceneId), reached with --mode practice or
// through Open(). Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/Signal.h"
#include "engine/ui/Text.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIFillImage.h"

namespace game {

class PracticeStage;
class SaveDataManager;

enum class PracticeState : int32_t { Start = 0, Playing = 1, Finished = 2 };

class PracticeMode : public engine::Component {
  public:
    /// The practice's scene.
    static constexpr const char* kSceneId = "scenes/practice";
    /// Starts the practice from anywhere (the HUD's menu face): its scene replaces the active one at the end
    /// of the frame. False, logged, when there is no runtime or the scene is unknown.
    static bool Open();

    std::vector<engine::AssetRef<engine::Template>> m_stages;
    /// Where stages are built.
    engine::Ref<engine::GameObject> m_stageAnchor;
    /// The sword; active only while a stage is played.
    engine::Ref<engine::GameObject> m_blade;
    float m_experiencePerPercent = 1.0f;
    int64_t m_experiencePerLevel = 400;

    engine::Ref<engine::GameObject> m_startScreen, m_gameScreen, m_finishScreen;
    engine::Ref<engine::Text> m_startLevelText, m_startExperienceText;
    engine::Ref<kit::UIFillImage> m_startLevelBar;
    engine::Ref<engine::Text> m_stageText, m_stageTitleText, m_scoreText, m_timeText;
    engine::Ref<kit::UIFillImage> m_timeBar;
    /// A UIFadingText template shown over an object as it is cut ("+24%"), under m_popupParent.
    engine::AssetRef<engine::Template> m_cutPopupTemplate;
    engine::Ref<engine::GameObject> m_popupParent;
    engine::Ref<engine::Text> m_finishScoreText, m_finishExperienceText, m_finishLevelText,
        m_finishProgressText;
    engine::Ref<kit::UIFillImage> m_finishLevelBar;
    engine::Ref<engine::GameObject> m_levelUpBadge;

    static void Reflect(engine::TypeBuilder<PracticeMode>& t);

    /// Start screen: begins a run. Ignored while one is being played.
    void Play();
    /// Finish screen: back to the start screen.
    void PlayAgain();
    /// Finish screen: back to the game's main scene when a game is running, else to the start screen.
    void Exit();
    /// Ends the current stage now (its time is up).
    void EndStage();

    PracticeState State() const { return m_state; }
    /// Template indices in the order this run plays them.
    const std::vector<int>& Order() const { return m_order; }
    int StageIndex() const { return m_stageIndex; }
    PracticeStage* CurrentStage() const;
    /// Scores of the stages finished in this run, 0..100 each.
    const std::vector<float>& StageScores() const { return m_stageScores; }
    /// Mean of the finished stages, 0..100.
    float RunScore() const;
    int64_t LastExperienceGained() const { return m_lastGained; }
    /// The record experience is read from and saved to.
    SaveDataManager& Saves();

    /// Raised when a run ends, with the experience it earned.
    engine::Signal<int64_t> OnFinished;

    ~PracticeMode() override;

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    void ShowScreen(PracticeState state);
    void ShowStart();
    void BeginStage(int index);
    void Finish();
    void ShowCut(float gained, engine::Vec3 world);
    void ClearStage();
    std::string ProgressText(int64_t experience) const;

    PracticeState m_state = PracticeState::Start;
    std::vector<int> m_order;
    int m_stageIndex = -1;
    engine::Ref<engine::GameObject> m_stageObject;
    kit::Timer m_stageTimer;
    std::vector<float> m_stageScores;
    int64_t m_lastGained = 0;
    engine::Connection m_cutConnection;
    std::unique_ptr<SaveDataManager> m_ownSave;
};

}  // namespace game
