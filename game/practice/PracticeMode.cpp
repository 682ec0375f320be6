/*
 * Runs a practice session as a small state machine in which ShowScreen is the one place that
 * changes m_state. Play draws an order and enters BeginStage, OnUpdate runs the clock, and
 * EndStage banks a score and moves to the next stage or to Finish, which turns the scores into
 * saved experience. m_stageObject holds the one stage that is built, preview or played, so
 * ClearStage has to run before another takes its place. Scores pile up in m_stageScores from Play
 * until the next Play, which lets the finish screen still read them.
 */
#include "game/practice/PracticeMode.h"

#include "kit/locale/UILocalizedText.h"

#include "kit/locale/LocalizationSystem.h"

#include <cmath>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiEvent.h"
#include "game/GameManager.h"
#include "game/practice/PracticeScore.h"
#include "game/practice/PracticeStage.h"
#include "game/practice/PracticeTarget.h"
#include "game/save/SaveDataManager.h"
#include "kit/ui/UIFadingText.h"
#include "kit/ui/UIScreenPoint.h"

namespace game {

namespace {
// A table text in capitals, formatted; the given format where the table has none.
template <class... Args>
std::string Localized(const char* key, const char* fallback, const Args&... args) {
    // A lookup that gives back the key itself counts as a missing entry. Capitals are applied
    // before formatting, so the arguments keep their own case.
    std::string format = kit::LocalizationSystem::GetString(key);
    if (format == key) format = fallback;
    return engine::Format(kit::UILocalizedText::ToUpper(std::move(format)), args...);
}
}  // namespace

ENGINE_REGISTER_COMPONENT(game::PracticeMode);
ENGINE_REGISTER_METHOD(game::PracticeMode, Play);
ENGINE_REGISTER_METHOD(game::PracticeMode, PlayAgain);
ENGINE_REGISTER_METHOD(game::PracticeMode, Exit);
// The numbers repeat PracticeState's values in the header and have to change together with them.
ENGINE_REGISTER_ENUM(game::PracticeState, {{"Start", 0}, {"Playing", 1}, {"Finished", 2}});

namespace {
// The main scene's build index, where Exit returns while a game is running.
constexpr int kMainScene = 1;

void SetText(const engine::Ref<engine::Text>& text, std::string value) {
    if (engine::Text* t = text.Get()) t->SetText(std::move(value));
}

// Rounds to the nearest whole number, halves away from zero: 23.5 gives 24.
int Percent(float value) {
    return static_cast<int>(std::lround(value));
}
}  // namespace

// Covers the configured members only; run state such as m_order, m_stageScores and the timer is
// not reflected.
void PracticeMode::Reflect(engine::TypeBuilder<PracticeMode>& t) {
    t.Field("m_stages", &PracticeMode::m_stages)
        .Field("m_stageAnchor", &PracticeMode::m_stageAnchor)
        .Field("m_blade", &PracticeMode::m_blade)
        .Field("m_experiencePerPercent", &PracticeMode::m_experiencePerPercent)
        .Field("m_experiencePerLevel", &PracticeMode::m_experiencePerLevel)
        .Field("m_startScreen", &PracticeMode::m_startScreen)
        .Field("m_gameScreen", &PracticeMode::m_gameScreen)
        .Field("m_finishScreen", &PracticeMode::m_finishScreen)
        .Field("m_startLevelText", &PracticeMode::m_startLevelText)
        .Field("m_startExperienceText", &PracticeMode::m_startExperienceText)
        .Field("m_startLevelBar", &PracticeMode::m_startLevelBar)
        .Field("m_stageText", &PracticeMode::m_stageText)
        .Field("m_stageTitleText", &PracticeMode::m_stageTitleText)
        .Field("m_scoreText", &PracticeMode::m_scoreText)
        .Field("m_timeText", &PracticeMode::m_timeText)
        .Field("m_timeBar", &PracticeMode::m_timeBar)
        .Field("m_cutPopupTemplate", &PracticeMode::m_cutPopupTemplate)
        .Field("m_popupParent", &PracticeMode::m_popupParent)
        .Field("m_finishScoreText", &PracticeMode::m_finishScoreText)
        .Field("m_finishExperienceText", &PracticeMode::m_finishExperienceText)
        .Field("m_finishLevelText", &PracticeMode::m_finishLevelText)
        .Field("m_finishProgressText", &PracticeMode::m_finishProgressText)
        .Field("m_finishLevelBar", &PracticeMode::m_finishLevelBar)
        .Field("m_levelUpBadge", &PracticeMode::m_levelUpBadge);
}

// Defined here because the header only forward-declares SaveDataManager, and destroying m_ownSave
// needs the complete type.
PracticeMode::~PracticeMode() = default;

bool PracticeMode::Open() {
    engine::Runtime* runtime = engine::Runtime::TryCurrent();
    if (!runtime || !runtime->Scenes().LoadScene(kSceneId)) {
        engine::LogError("Cannot open the practice: scene '{0}' cannot be loaded", kSceneId);
        return false;
    }
    return true;
}

// The manager is looked up on every call, so its record wins whenever one exists. The practice's
// own record is loaded on first need and then reused, so experience added by Finish is what
// ShowStart reads later.
SaveDataManager& PracticeMode::Saves() {
    if (GameManager* gm = GameManager::Instance()) return gm->SaveData();
    if (!m_ownSave) {
        m_ownSave = std::make_unique<SaveDataManager>();
        m_ownSave->Create();
        bool isNewInstall = false;
        m_ownSave->Load(isNewInstall);
    }
    return *m_ownSave;
}

// Also finds the preview behind the start screen, so a non-null result does not mean that a stage
// is being played.
PracticeStage* PracticeMode::CurrentStage() const {
    engine::GameObject* stage = m_stageObject.Get();
    return stage ? stage->GetComponent<PracticeStage>() : nullptr;
}

// Scores of 80, 50 and 0 give about 43.3; the empty check avoids dividing by zero before any stage
// has finished.
float PracticeMode::RunScore() const {
    if (m_stageScores.empty()) return 0;
    float sum = 0;
    for (float s : m_stageScores) sum += s;
    return sum / static_cast<float>(m_stageScores.size());
}

// Shows the progress within the current level: 950 experience at 400 per level reads "150 / 400
// XP". A per-level value of zero or less skips the modulo and reads "0 / 0 XP"; negative
// experience counts as 0.
std::string PracticeMode::ProgressText(int64_t experience) const {
    int64_t into = m_experiencePerLevel > 0 ? std::max<int64_t>(0, experience) % m_experiencePerLevel : 0;
    return engine::Format("{0} / {1} XP", into, std::max<int64_t>(0, m_experiencePerLevel));
}

void PracticeMode::OnStart() {
    ShowStart();
}

void PracticeMode::ShowScreen(PracticeState state) {
    m_state = state;
    if (auto* s = m_startScreen.Get()) s->SetActive(state == PracticeState::Start);
    if (auto* s = m_gameScreen.Get()) s->SetActive(state == PracticeState::Playing);
    if (auto* s = m_finishScreen.Get()) s->SetActive(state == PracticeState::Finished);
    // Outside play a tap on a button must not swing the sword.
    if (auto* blade = m_blade.Get()) blade->SetActive(state == PracticeState::Playing);
}

void PracticeMode::ShowStart() {
    ClearStage();
    ShowScreen(PracticeState::Start);
    // The first stage turns behind the start screen as a preview; the blade is away, so nothing is cut.
    if (!m_stages.empty())
        m_stageObject.Reset(
            engine::Instantiate(m_stages.front(), m_stageAnchor ? &m_stageAnchor->GetTransform() : nullptr));
    // The preview is held in m_stageObject like a played stage, so the ClearStage in BeginStage
    // removes it once play starts.
    int64_t xp = Saves().Data().m_practiceExperience;
    PracticeLevel level = PracticeLevel::Of(xp, m_experiencePerLevel);
    SetText(m_startLevelText, Localized("level_number", "LEVEL {0}", level.level));
    SetText(m_startExperienceText, ProgressText(xp));
    if (auto* bar = m_startLevelBar.Get()) bar->SetValueImmediate(level.progress);
}

void PracticeMode::Play() {
    if (m_state == PracticeState::Playing) return;
    if (m_stages.empty()) {
        engine::LogError("Practice '{0}' has no stages", GetGameObject().Name());
        return;
    }
    m_order.resize(m_stages.size());
    for (size_t i = 0; i < m_order.size(); ++i) m_order[i] = static_cast<int>(i);
    // Fisher-Yates shuffle from the back: with four stages, slot 3 swaps with one of slots 0 to 3,
    // then slot 2 with one of 0 to 2. It relies on Range leaving out its upper bound, as index i
    // lies outside the part being shuffled.
    for (size_t i = m_order.size(); i > 1; --i)
        std::swap(m_order[i - 1],
                  m_order[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(i)))]);
    m_stageScores.clear();
    m_lastGained = 0;
    // The screen must change before the first stage begins: if no stage can be built, BeginStage
    // runs straight through to Finish, and a later switch would cover the finish screen.
    ShowScreen(PracticeState::Playing);
    BeginStage(0);
}

void PracticeMode::ClearStage() {
    m_cutConnection.Disconnect();
    if (engine::GameObject* stage = m_stageObject.Get()) engine::Destroy(*stage);
    m_stageObject.Reset();
    m_stageTimer.Stop();
}

// index is a position in m_order, which in turn gives the template's index in m_stages; it must be
// below m_order.size().
void PracticeMode::BeginStage(int index) {
    ClearStage();
    m_stageIndex = index;
    const auto& tmpl = m_stages[static_cast<size_t>(m_order[static_cast<size_t>(index)])];
    engine::GameObject* root =
        engine::Instantiate(tmpl, m_stageAnchor ? &m_stageAnchor->GetTransform() : nullptr);
    PracticeStage* stage = root ? root->GetComponent<PracticeStage>() : nullptr;
    if (!stage) {
        // A broken stage scores nothing but does not stop the run.
        engine::LogError("Practice stage '{0}' cannot be built or has no PracticeStage", tmpl.Id());
        if (root) engine::Destroy(*root);
        // The zero keeps one score per stage, so a broken stage lowers the run's mean instead of
        // dropping out of it.
        m_stageScores.push_back(0);
        if (index + 1 < static_cast<int>(m_order.size()))
            BeginStage(index + 1);
        else
            Finish();
        return;
    }
    m_stageObject.Reset(root);
    stage->Begin();
    m_cutConnection =
        stage->OnCut.Connect([this](int, float gained, engine::Vec3 world) { ShowCut(gained, world); });
    // A negative duration counts as 0.
    m_stageTimer.Start(std::max(0.0f, stage->m_duration));
    SetText(m_stageText, Localized("practice_stage", "STAGE {0}/{1}", index + 1, m_order.size()));
    SetText(m_stageTitleText, stage->m_title);
    SetText(m_scoreText, "0%");
}

void PracticeMode::EndStage() {
    PracticeStage* stage = CurrentStage();
    if (m_state != PracticeState::Playing || !stage) return;
    // The score has to be read before BeginStage or Finish, since both clear the stage that holds
    // it.
    m_stageScores.push_back(stage->Score());
    if (m_stageIndex + 1 < static_cast<int>(m_order.size()))
        BeginStage(m_stageIndex + 1);
    else
        Finish();
}

void PracticeMode::OnUpdate() {
    if (m_state != PracticeState::Playing) return;
    m_stageTimer.UpdateUnscaled();
    // Rounded up for display, so 0.2 seconds left still shows 1 and 0 appears only when the time
    // is used up.
    float left = std::max(0.0f, m_stageTimer.Duration() - m_stageTimer.TimeSpent());
    SetText(m_timeText, engine::Format("{0}", static_cast<int>(std::ceil(left))));
    if (auto* bar = m_timeBar.Get()) bar->SetValueImmediate(1.0f - m_stageTimer.Progress());
    if (PracticeStage* stage = CurrentStage())
        SetText(m_scoreText, engine::Format("{0}%", Percent(stage->Score())));
    // Comes last because it may swap the stage and restart the timer; the texts above still belong
    // to the stage that is ending.
    if (m_stageTimer.Elapsed()) EndStage();
}

// Shows nothing for a cut that gained nothing or a point that cannot be projected to the screen.
void PracticeMode::ShowCut(float gained, engine::Vec3 world) {
    engine::Vec3 screen;
    if (m_cutPopupTemplate.Empty() || gained <= 0 || !kit::WorldToScreenThroughMainCamera(world, screen))
        return;
    engine::GameObject* popup =
        engine::Instantiate(m_cutPopupTemplate, m_popupParent ? &m_popupParent->GetTransform() : nullptr);
    auto* text = popup ? popup->GetComponentInChildren<kit::UIFadingText>(true) : nullptr;
    if (!text) {
        // Without a UIFadingText the instance has no use here, so it is removed rather than left
        // on screen.
        if (popup) engine::Destroy(*popup);
        return;
    }
    // A small gain still shows as at least 1: 0.3 rounds to 0 and reads "+1%".
    text->Create(engine::Format("+{0}%", std::max(1, Percent(gained))), engine::Vec3(screen.x, screen.y, 0),
                 0, true);
}

void PracticeMode::Finish() {
    ClearStage();
    // Experience is earned on the sum, not on the mean shown as the score: stages of 80, 50 and 70
    // pass on 200, while the screen reads 67%.
    float sum = 0;
    for (float s : m_stageScores) sum += s;
    m_lastGained = PracticeExperience(sum, m_experiencePerPercent);

    SaveDataManager& saves = Saves();
    // before is kept so that the level and bar position from before the run can be compared with
    // the new ones after the record has changed.
    int64_t before = std::max<int64_t>(0, saves.Data().m_practiceExperience);
    int64_t after = AddExperience(before, m_lastGained);
    saves.Data().m_practiceExperience = after;
    saves.Save();

    ShowScreen(PracticeState::Finished);
    PracticeLevel was = PracticeLevel::Of(before, m_experiencePerLevel);
    PracticeLevel now = PracticeLevel::Of(after, m_experiencePerLevel);
    SetText(m_finishScoreText, engine::Format("{0}%", Percent(RunScore())));
    SetText(m_finishExperienceText, engine::Format("+{0} XP", m_lastGained));
    SetText(m_finishLevelText, Localized("level_number", "LEVEL {0}", now.level));
    SetText(m_finishProgressText, ProgressText(after));
    bool levelUp = now.level > was.level;
    if (auto* badge = m_levelUpBadge.Get()) badge->SetActive(levelUp);
    // The bar glides from where the run began (empty after a level-up) to where it ends.
    if (auto* bar = m_finishLevelBar.Get()) {
        bar->SetValueImmediate(levelUp ? 0.0f : was.progress);
        bar->SetTargetValue(now.progress);
    }
    // Raised last, when the record has been saved and the state is already Finished, so listeners
    // see the completed run.
    OnFinished.Emit(m_lastGained);
}

void PracticeMode::PlayAgain() {
    ShowStart();
}

void PracticeMode::Exit() {
    // The stage is cleared first, which also stops its timer and cut popups before the main scene
    // is requested.
    if (GameManager::Instance()) {
        ClearStage();
        engine::Runtime::Current().Scenes().LoadScene(kMainScene);
        return;
    }
    ShowStart();
}

}  // namespace game
