/*
 * Builds a canvas overlay in code and keeps it in step with the game while it is visible. SetShown
 * builds it on first use and toggles its root; OnUpdate polls the input, counts frames and
 * refreshes the texts. The sliders write straight into the SwordData that CurrentSwordData finds
 * at that moment, and about twice a second they are set from it again. The level buttons only
 * change m_funnel, m_level and m_premium, and nothing is loaded until Play hands the three to
 * GameManager::SwitchLevel.
 */
#include "game/dev/DevPanel.h"

#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "game/GameManager.h"
#include "game/ads/GameAdTimeManager.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/sword/Sword.h"
#include "kit/dev/DevelopmentRun.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::DevPanel);

namespace {
using engine::Vec2;

// Rows from the top of the panel, in the canvas's reference units.
constexpr float kRow = 74;
constexpr float kWidth = 560;

// Anchor and pivot sit at the parent's top left corner, and y is negated because it grows upward
// there: a topLeft of {20, 104} becomes the anchored position (20, -104).
engine::RectTransform& Rect(engine::Transform& parent, const char* name, Vec2 topLeft, Vec2 size) {
    engine::GameObject& go = engine::GameObject::Create(name, parent);
    auto& rt = go.AddComponent<engine::RectTransform>();
    rt.SetAnchors({0, 1}, {0, 1});
    rt.SetPivot({0, 1});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition({topLeft.x, -topLeft.y});
    return rt;
}

engine::Text& Label(engine::Transform& parent, const std::string& text, Vec2 topLeft, Vec2 size,
                    float fontSize = 30) {
    auto& t = Rect(parent, "Label", topLeft, size).GetGameObject().AddComponent<engine::Text>();
    t.SetText(text);
    t.m_fontSize = fontSize;
    t.m_alignment = engine::TextAnchor::MiddleLeft;
    t.m_wrap = false;
    return t;
}

engine::Button& MakeButton(engine::Transform& parent, const char* text, Vec2 topLeft, Vec2 size,
                           std::function<void()> onClick) {
    engine::RectTransform& rt = Rect(parent, text, topLeft, size);
    rt.GetGameObject().AddComponent<engine::UiImage>().SetColor({0.24f, 0.55f, 0.91f, 1});
    auto& label = Label(rt.GetTransform(), text, {0, 0}, size, 28);
    label.m_alignment = engine::TextAnchor::MiddleCenter;
    // The label covers the whole button; as a raycast target it would lie between the press and
    // the button's image.
    label.m_raycastTarget = false;
    auto& b = rt.GetGameObject().AddComponent<engine::Button>();
    b.onClick.AddListener(std::move(onClick));
    return b;
}
}  // namespace

bool DevPanel::IsShown() const {
    const engine::GameObject* root = m_root.Get();
    return root && root->ActiveSelf();
}

// Hiding a panel that was never built does nothing, and hiding does not take back the development
// mark.
void DevPanel::SetShown(bool shown) {
    if (shown && !m_root) Build();
    if (engine::GameObject* root = m_root.Get()) root->SetActive(shown);
    // Whatever is tuned here is no longer a player's run.
    if (shown) kit::DevelopmentRun::Set(true);
}

// Falls back to the first entry while there is no level, player or sword; null means there is no
// sword data at all. The index is clamped: with three entries, 5 gives the last and -1 the first.
// The pointer leads into the manager's own array, so fetch it anew for each use.
SwordData* DevPanel::CurrentSwordData() const {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->m_data.m_swordDataArray.empty()) return nullptr;
    int index = 0;
    if (LevelManager* level = LevelManager::Instance())
        if (Player* p = level->m_player.Get())
            if (Sword* s = p->m_sword.Get()) index = s->m_swordDataIndex;
    auto& swords = gm->m_data.m_swordDataArray;
    return &swords[static_cast<size_t>(std::clamp(index, 0, static_cast<int>(swords.size()) - 1))];
}

// y is a cursor running down from the top, and each block advances it past itself. With a row of
// 74 the sliders start at 104, the level text at 558, the level buttons at 632, Play at 706 and
// the remote variables' title at 790.
void DevPanel::Build() {
    engine::GameObject& root = engine::GameObject::Create("DevPanel", GetTransform());
    m_root.Reset(&root);
    root.AddComponent<engine::RectTransform>();
    root.AddComponent<engine::Canvas>().m_sortingOrder = 1000;  // over every window
    auto& scaler = root.AddComponent<engine::CanvasScaler>();
    scaler.m_referenceResolution = {1080, 1920};
    scaler.m_matchWidthOrHeight = 0.5f;

    engine::GameObject& panelGo = engine::GameObject::Create("Panel", root.GetTransform());
    auto& panel = panelGo.AddComponent<engine::RectTransform>();
    // Anchored to both ends of the left edge, so a height delta of 0 fills the canvas; the width
    // is 560 + 40 = 600.
    panel.SetAnchors({0, 0}, {0, 1});
    panel.SetPivot({0, 0.5f});
    panel.SetSizeDelta({kWidth + 40, 0});
    panelGo.AddComponent<engine::UiImage>().SetColor({0.05f, 0.07f, 0.12f, 0.88f});
    engine::Transform& p = panel.GetTransform();

    float y = 30;
    Label(p, "Developer", {20, y}, {300, kRow}, 40);
    m_fpsText.Reset(&Label(p, "-- fps", {340, y}, {220, kRow}));
    y += kRow;

    m_tunables = {
        {"Smoothing", &SwordData::m_smoothTime, 0.01f, 0.3f, {}, {}},
        {"Speed near", &SwordData::m_lerpSpeedNear, 1, 40, {}, {}},
        {"Speed far", &SwordData::m_lerpSpeedFar, 1, 40, {}, {}},
        {"Sensitivity", &SwordData::m_sensitivity, 0.2f, 3, {}, {}},
        {"Roll smoothing", &SwordData::m_angleSmoothTime, 0.01f, 0.3f, {}, {}},
        {"Roll speed", &SwordData::m_angleLerpSpeed, 1, 40, {}, {}},
    };
    for (size_t i = 0; i < m_tunables.size(); ++i) {
        Tunable& t = m_tunables[i];
        t.text.Reset(&Label(p, t.label, {20, y}, {kWidth, kRow * 0.5f}, 26));
        engine::RectTransform& track = Rect(p, "Slider", {20, y + kRow * 0.5f}, {kWidth, kRow * 0.4f});
        track.GetGameObject().AddComponent<engine::UiImage>().SetColor({0.2f, 0.22f, 0.3f, 1});
        engine::GameObject& fillGo = engine::GameObject::Create("Fill", track.GetTransform());
        auto& fill = fillGo.AddComponent<engine::RectTransform>();
        fill.SetAnchors({0, 0}, {0, 1});
        fill.SetSizeDelta({0, 0});
        auto& fillImage = fillGo.AddComponent<engine::UiImage>();
        fillImage.SetColor({0.96f, 0.78f, 0.25f, 1});
        // Presses on the filled part have to reach the track, which carries the slider.
        fillImage.m_raycastTarget = false;
        auto& slider = track.GetGameObject().AddComponent<engine::Slider>();
        slider.m_minValue = t.min;
        slider.m_maxValue = t.max;
        slider.m_fillRect.Reset(&fill);
        t.slider.Reset(&slider);
        if (SwordData* d = CurrentSwordData()) slider.SetValueWithoutNotify(d->*t.field);
        // Captures the index and looks the sword up on each change, so a drag edits the sword now
        // in use and not the one found while building.
        slider.onValueChanged.AddListener([this, i](float v) {
            if (SwordData* d = CurrentSwordData()) d->*(m_tunables[i].field) = v;
        });
        y += kRow;
    }

    y += 10;
    m_levelText.Reset(&Label(p, "", {20, y}, {kWidth, kRow}));
    y += kRow;
    // Four buttons and three gaps of 10 share 560, so each is 132.5 wide and the last ends at 580,
    // level with the Play button below.
    float w = (kWidth - 30) / 4;
    MakeButton(p, "Funnel", {20, y}, {w, kRow - 10}, [this] {
        GameManager* gm = GameManager::Instance();
        // Wraps from the last funnel to 0; the count test also keeps the modulo from dividing by
        // zero.
        m_funnel = gm && gm->FunnelCount() > 0 ? (m_funnel + 1) % gm->FunnelCount() : 0;
        m_level = 0;
        ShowLevelChoice();
    });
    MakeButton(p, "Level -", {30 + w, y}, {w, kRow - 10}, [this] {
        m_level = std::max(0, m_level - 1);
        ShowLevelChoice();
    });
    MakeButton(p, "Level +", {40 + 2 * w, y}, {w, kRow - 10}, [this] {
        ++m_level;
        ShowLevelChoice();
    });
    MakeButton(p, "Premium", {50 + 3 * w, y}, {w, kRow - 10}, [this] {
        m_premium = !m_premium;
        m_level = 0;
        ShowLevelChoice();
    });
    y += kRow;
    MakeButton(p, "Play", {20, y}, {kWidth, kRow - 10}, [this] {
        if (GameManager* gm = GameManager::Instance()) gm->SwitchLevel(m_funnel, m_level, m_premium);
    });
    y += kRow + 10;
    Label(p, "Remote variables", {20, y}, {kWidth, kRow * 0.6f}, 30);
    y += kRow * 0.6f;
    m_remoteText.Reset(&Label(p, "", {20, y}, {kWidth, kRow * 3}, 24));
    m_remoteText->m_alignment = engine::TextAnchor::UpperLeft;
    m_remoteText->m_wrap = true;

    // The picker starts from the level now running; a negative scene index becomes 0.
    if (GameManager* gm = GameManager::Instance()) {
        m_funnel = gm->CurrentFunnel();
        m_premium = gm->IsInPremiumLevel();
        m_level = std::max(0, gm->SceneContents().CurrentSceneIndex());
    }
    ShowLevelChoice();
    ShowRemoteVariables();
}

void DevPanel::ShowLevelChoice() {
    engine::Text* text = m_levelText.Get();
    if (!text) return;
    text->SetText(m_premium ? engine::Format("Premium level {0}", m_level)
                            : engine::Format("Funnel {0} · level {1}", m_funnel, m_level));
}

void DevPanel::ShowRemoteVariables() {
    engine::Text* text = m_remoteText.Get();
    GameManager* gm = GameManager::Instance();
    if (!text || !gm) return;
    const GameAdTimeManager& ads = gm->AdTimes();
    text->SetText(
        engine::Format("level_funnel {0}\nad_inter {1}\nmin_level_interstitial {2}\ninterstitial_timer {3} s",
                       gm->m_data.m_remoteVars.level_funnel, ads.ad_inter, ads.min_level_interstitial,
                       ads.interstitial_timer));
}

void DevPanel::OnUpdate() {
    // F1, or four fingers touching the screen together.
    int fingers = engine::Input::FingerCount();
    // Only the step up to four counts: going from 2 to 4 toggles, while 4 to 5 or holding does
    // not. m_lastFingers is stored before the early return below, so this works while hidden too.
    bool fourFingers = fingers >= 4 && m_lastFingers < 4;
    m_lastFingers = fingers;
    if (engine::Input::GetKeyDown("F1") || fourFingers) SetShown(!IsShown());
    if (!IsShown()) return;
    // Unscaled time, so slow motion does not bend the reading: 30 frames in 0.5 s show as 60 fps.
    m_fpsSeconds += engine::Time::UnscaledDeltaTime();
    ++m_fpsFrames;
    if (m_fpsSeconds >= 0.5f) {
        if (engine::Text* t = m_fpsText.Get())
            t->SetText(engine::Format("{0:0} fps", static_cast<float>(m_fpsFrames) / m_fpsSeconds));
        m_fpsSeconds = 0;
        m_fpsFrames = 0;
        ShowRemoteVariables();
        // Values changed elsewhere (a level with another sword) show through.
        if (SwordData* d = CurrentSwordData())
            for (Tunable& t : m_tunables)
                if (engine::Slider* s = t.slider.Get()) s->SetValueWithoutNotify(d->*t.field);
    }
    // Done every frame, so that the number follows a drag at once and not at the next half-second
    // refresh.
    for (Tunable& t : m_tunables)
        if (engine::Slider* s = t.slider.Get(); s && t.text)
            t.text->SetText(engine::Format("{0}  {1:0.00}", t.label, s->Value()));
}

}  // namespace game
