/*
 * Keeps the in-level display in step with the game and turns input into play. Most of the display
 * is recomputed in every step from the save data, the level manager and the player, while events
 * and clicks mainly set flags, timers and counters that the next step acts on. The menu face and
 * the in-game elements are opposites, switched together with the weapon strip in one method.
 * Creation binds buttons and hooks into the player and the sword; destruction has to undo those
 * hooks, since they refer back to this HUD. The small components at the end refresh single icons,
 * counters and hints.
 */
#include "game/ui/HUD.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "game/level/LevelManager.h"
#include "game/player/Player.h"
#include "game/sword/Sword.h"
#include "game/ui/GameUIManager.h"
#include "kit/ads/IRewardedAdButton.h"
#include "kit/events/Events.h"
#include "kit/locale/LocalizationSystem.h"
#include "kit/locale/UILocalizedText.h"
#include "kit/skins/UISkinUnlock.h"
#include "kit/spline/Spline3DMovement.h"
#include "kit/ui/CurrencyDisplayManager.h"
#include "kit/ui/NumberFormat.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::HUD);
ENGINE_REGISTER_COMPONENT(game::UICoinDisplay);
ENGINE_REGISTER_COMPONENT(game::UIKeyDisplay);
ENGINE_REGISTER_COMPONENT(game::UILevelSkinIcon);
ENGINE_REGISTER_COMPONENT(game::HintSkinSelection);
ENGINE_REGISTER_COMPONENT(game::HUDElementEnabler);
ENGINE_REGISTER_METHOD(game::HUD, OnClickedNothing);
ENGINE_REGISTER_METHOD(game::HUD, OnNothingDown);
ENGINE_REGISTER_METHOD(game::HUD, OnNothingUp);
ENGINE_REGISTER_METHOD(game::HUD, OnClickedRestart);
ENGINE_REGISTER_METHOD(game::HUD, OnClickedSettings);
ENGINE_REGISTER_METHOD(game::HUD, OnClickedGenericSkinSelection);

namespace {
constexpr auto kPermanent = kit::UILifeTime::Permanent;
const uint32_t kSubscriptions[] = {
    kit::EventId<kit::Event_LevelFailed>(),
    kit::EventId<kit::Event_LevelCompleted>(),
    kit::EventId<kit::LoadingSceneContentEvent>(),
};

void SetScale(engine::GameObject& go, float s) {
    go.GetTransform().SetLocalScale({s, s, s});
}

// Null while there is no game manager; each caller picks its own fallback.
SaveData* Save() {
    GameManager* gm = GameManager::Instance();
    return gm ? &gm->SaveData().Data() : nullptr;
}

// Returns null when the template is empty or does not resolve. Without a spawn point the effect
// appears at the parent's position.
engine::GameObject* SpawnEffect(const engine::AssetRef<engine::Template>& tmpl, engine::RectTransform* at,
                                engine::Transform& parent) {
    const engine::Template* t = tmpl.Empty() ? nullptr : tmpl.Get().get();
    if (!t) return nullptr;
    engine::Vec3 position = at ? at->GetTransform().Position() : parent.Position();
    engine::GameObject& go = engine::Instantiate(*t, parent.Position(), parent.Rotation(), &parent);
    // The effect is created with the parent's position and rotation, then moved to the spawn point
    // in world space.
    go.GetTransform().SetPosition(position);
    return &go;
}
}  // namespace

void HUD::Reflect(engine::TypeBuilder<HUD>& t) {
    t.Field("m_settingsTemplate", &HUD::m_settingsTemplate)
        .Field("m_genericSkinSelectionTemplate", &HUD::m_genericSkinSelectionTemplate)
        .Field("m_weaponSelectionTemplate", &HUD::m_weaponSelectionTemplate)
        .Field("m_parentOfAll", &HUD::m_parentOfAll)
        .Field("m_textsCurrentLevel", &HUD::m_textsCurrentLevel)
        .Field("m_formatsCurrentLevel", &HUD::m_formatsCurrentLevel)
        .Field("m_formatKeysCurrentLevel", &HUD::m_formatKeysCurrentLevel)
        .Field("m_fillImageCurrentLevel", &HUD::m_fillImageCurrentLevel)
        .Field("m_levelBarHighlights", &HUD::m_levelBarHighlights)
        .Field("m_iconsLevel", &HUD::m_iconsLevel)
        .Field("m_levelBarHighlightColor", &HUD::m_levelBarHighlightColor)
        .Field("m_levelBarCurrentLevelColor", &HUD::m_levelBarCurrentLevelColor)
        .Field("m_buttonRestart", &HUD::m_buttonRestart)
        .Field("m_buttonSettings", &HUD::m_buttonSettings)
        .Field("m_buttonGenericSkinSelection", &HUD::m_buttonGenericSkinSelection)
        .Field("m_buttonRVSkipLevel", &HUD::m_buttonRVSkipLevel)
        .Field("m_menuElements", &HUD::m_menuElements)
        .Field("m_menuObjs", &HUD::m_menuObjs)
        .Field("m_ingameElements", &HUD::m_ingameElements)
        .Field("m_menuToggleDuration", &HUD::m_menuToggleDuration)
        .Field("m_speedParticle", &HUD::m_speedParticle)
        .Field("m_speedParticleThreshold", &HUD::m_speedParticleThreshold)
        .Field("m_levelProgressImage", &HUD::m_levelProgressImage)
        .Field("m_levelProgressLerpSpeed", &HUD::m_levelProgressLerpSpeed)
        .Field("m_timeDisableKeyDisplay", &HUD::m_timeDisableKeyDisplay)
        .Field("m_keyDisplay", &HUD::m_keyDisplay)
        .Field("m_dropCollectSpawnPoint", &HUD::m_dropCollectSpawnPoint)
        .Field("m_getHitParticleSpawnPoint", &HUD::m_getHitParticleSpawnPoint)
        .Field("m_startTutSword", &HUD::m_startTutSword)
        .Field("m_startTutKunai", &HUD::m_startTutKunai);
}

// The press has three sources. With the UI hidden the raw pointer counts; with the old detection
// the pointer counts unless the press began on UI; otherwise the flag set by OnNothingDown and
// OnNothingUp decides. Without a HUD nothing is pressed.
bool HUD::IsPressingMouse() {
    GameUIManager* ui = GameUIManager::Instance();
    HUD* hud = ui ? ui->GetHUD() : nullptr;
    if (!hud) return false;
    if (GameUIManager::UIHidden) return engine::Input::GetPointer();
    if (GameManager::Data().m_oldMousePressDetection) {
        // A tap on Shop must open the shop, not swing the blade and start the ride under it.
        hud->TrackPress();
        return engine::Input::GetPointer() && !hud->m_pressOnUI;
    }
    return hud->m_isPressingMouse;
}

// A press goes to play when it hits no graphic, or hits one of the HUD's own graphics that is not
// part of a button. A graphic outside the HUD, such as that of a window, keeps the press, and so
// does any button. Without a HUD every press goes through.
bool HUD::PressReachesPlay(engine::Vec2 screen) {
    GameUIManager* ui = GameUIManager::Instance();
    HUD* hud = ui ? ui->GetHUD() : nullptr;
    if (!hud) return true;
    engine::Graphic* hit = engine::EventSystem::RaycastTop(screen);
    if (!hit) return true;
    engine::GameObject& go = hit->GetGameObject();
    return !go.GetComponentInParent<engine::Button>() && go.GetTransform().IsChildOf(hud->GetTransform());
}

void HUD::TrackPress() {
    // Read by the sword and by this HUD, in either order within a frame: the press is judged once.
    int64_t frame = engine::Time::FrameCount();
    // The second caller in a frame returns here and reads the verdict already stored.
    if (frame == m_pressTrackedFrame) return;
    m_pressTrackedFrame = frame;
    // The verdict is made when the pointer goes down and kept until it is up. A press that starts
    // on a button and slides off it therefore stays a UI press and never becomes a swing.
    if (engine::Input::GetPointerDown())
        m_pressOnUI = !PressReachesPlay(engine::Input::PointerPosition());
    else if (!engine::Input::GetPointer())
        m_pressOnUI = false;
}

kit::IRewardedAdButton* HUD::SkipButton() const {
    engine::GameObject* go = m_buttonRVSkipLevel.Get();
    return go ? go->GetComponent<kit::IRewardedAdButton>() : nullptr;
}

void HUD::OnCreate() {
    // A screen without a window behind a button would offer a dead button: hide those until they exist.
    auto bind = [](engine::Button* b, const TemplateRef* tmpl, auto fn) {
        if (!b) return;
        // A null template pointer means that the button needs no window, as for restart, so it is
        // left visible. Only a template that is passed and empty hides its button.
        if (tmpl && tmpl->Empty()) b->GetGameObject().SetActive(false);
        b->onClick.AddListener(fn);
    };
    bind(m_buttonRestart.Get(), nullptr, [this] { OnClickedRestart(); });
    bind(m_buttonSettings.Get(), &m_settingsTemplate, [this] { OnClickedSettings(); });
    bind(m_buttonGenericSkinSelection.Get(), &m_genericSkinSelectionTemplate,
         [this] { OnClickedGenericSkinSelection(); });
    if (kit::IRewardedAdButton* skip = SkipButton()) skip->Create([this] { OnRVSkipLevelReward(); }, {}, {});
    // The bar starts empty, and UpdateLevelBar then eases it towards the current level.
    if (auto* img = m_levelProgressImage.Get()) img->SetFillAmount(0);
    // The callback captures this HUD, so the connection is kept for OnDestroy to cut.
    m_hitConnection = Player::OnPlayerGetHit().Connect([this] { OnPlayerGetHit(); });
    // The sword asks through a static hook, which OnDestroy clears again.
    Sword::s_isPressingMouse = [] { return HUD::IsPressingMouse(); };
}

void HUD::OnDestroy() {
    // OnStart adds the listeners, so a HUD destroyed before it started has none to remove.
    if (m_listening)
        for (uint32_t id : kSubscriptions) kit::EventManager::RemoveListener(this, id);
    m_listening = false;
    m_hitConnection.Disconnect();
    m_gameplayStartConnection.Disconnect();
    m_rideStartConnection.Disconnect();
    Sword::s_isPressingMouse = nullptr;
}

void HUD::OnStart() {
    for (uint32_t id : kSubscriptions) kit::EventManager::AddListener(this, id);
    m_listening = true;
    // Auto-started play leaves the player standing: the menu face stays, with its buttons, until he rides.
    m_gameplayStartConnection = LevelManager::OnGameplayStart().Connect([this] {
        if (!LevelStartsByItself()) SetMenuEnabled(false);
    });
    // Riding off puts the menu away in every case, including the auto-started level that the
    // callback above leaves alone.
    m_rideStartConnection = Player::OnRideStart().Connect([this] { SetMenuEnabled(false); });
    if (auto* keys = m_keyDisplay.Get()) keys->GetGameObject().SetActive(false);
    // As the first setup, this call sets the scales directly, without tweens.
    SetMenuEnabled(true);
    // One step right away fills texts, icons and visibility before the first update.
    Step();
    // The shop exists from the start, so the hint can ask it before the player first opens it.
    GameUIManager* ui = GameUIManager::Instance();
    if (ui && !m_genericSkinSelectionTemplate.Empty())
        ui->PrepareHiddenUIElement(m_genericSkinSelectionTemplate,
                                   kit::LayerValue(kit::UILayer::PopupWindow));
}

bool HUD::LevelStartsByItself() {
    if (!GameManager::Data().m_autoStartGameplay) return false;
    // Only the weapon strip holds an auto-started ride, and the menu face waits with it. Before a level
    // has loaded, the loaded level decides.
    const LevelManager* level = LevelManager::Instance();
    // With auto-start configured, a level that offers weapons gives false, because the player has
    // to choose first; no level at all gives true.
    return !level || level->m_weaponOptions.empty();
}

// Stricter than LevelStartsByItself: a level must be loaded and have its tap-to-start flag set as
// well.
bool HUD::LevelRidesByItself() {
    const LevelManager* level = LevelManager::Instance();
    return level && level->m_tapToStart && LevelStartsByItself();
}

// Two values steer this method: `show` is what the menu face really does, and `on` is what was
// asked for. They differ only for a level that rides by itself, where the request is on but the
// face stays down. The in-game elements follow the opposite of `show`.
void HUD::SetMenuEnabled(bool on) {
    // A level that rides off by itself never waits on the menu face: bringing it up would only flash it.
    bool skip = on && LevelRidesByItself();
    bool show = on && !skip;
    // Asking for the state already in place must not restart the tweens. The first setup passes
    // regardless, because the objects have not been brought into line with the flag yet.
    if (show == m_menuEnabled && !m_isFirstMenuSetup) {
        // A new level loaded under the menu face still offers its own weapons.
        if (on) UpdateWeaponStrip(true);
        return;
    }
    m_menuEnabled = show;
    for (auto& ref : m_menuElements) {
        engine::GameObject* go = ref.Get();
        if (!go) continue;
        auto* animator = go->GetComponent<engine::Animator>();
        if (animator) animator->SetEnabled(show);
        // A tween still running from the last toggle would keep writing the scale against the new
        // one.
        engine::Tweens::Kill(*go);
        // The first setup and a self-riding level jump straight to the final scale; other changes
        // are animated.
        if (m_isFirstMenuSetup || skip) {
            SetScale(*go, show ? 1.0f : 0.0f);
        } else {
            engine::TweenScale(*go, show ? 1.0f : 0.0f, m_menuToggleDuration)
                .SetEase(show ? engine::Ease::OutBack : engine::Ease::InBack)
                .SetUpdate(true);
        }
    }
    m_isFirstMenuSetup = false;
    for (auto& ref : m_ingameElements)
        if (engine::GameObject* go = ref.Get()) SetScale(*go, show ? 0.0f : 1.0f);
    for (auto& ref : m_menuObjs)
        if (engine::GameObject* go = ref.Get()) go->SetActive(show);
    // The strip gets `on`, not `show`: a self-riding level offers no weapons, so this call removes
    // any old strip and settles the weapon tutorial.
    UpdateWeaponStrip(on);
}

// Any strip this HUD holds is removed before another is added, so there is at most one, and it is
// built anew for the weapons of the level now loaded.
void HUD::UpdateWeaponStrip(bool on) {
    GameUIManager* ui = GameUIManager::Instance();
    auto removeStrip = [&] {
        if (ui && m_weaponSelection) ui->RemoveUIElement(m_weaponSelection.Get());
        // The reference is dropped even when there is no UI manager to remove the element.
        m_weaponSelection.Reset();
    };
    if (on) {
        LevelManager* level = LevelManager::Instance();
        if (level && !level->m_weaponOptions.empty()) {
            removeStrip();
            if (ui && !m_weaponSelectionTemplate.Empty())
                m_weaponSelection.Reset(ui->AddUIElement(m_weaponSelectionTemplate, kPermanent, false,
                                                         kit::LayerValue(kit::UILayer::WeaponSelection)));
        } else {
            removeStrip();
            // With no weapons to choose from, the tutorial step has nothing to teach. Left active,
            // it would make OnClickedNothing return early and block the start of play.
            if (GameManager* gm = GameManager::Instance()) gm->CompleteTutorialIfActive("weapon_selection");
        }
    } else {
        removeStrip();
    }
}

void HUD::OnUpdate() {
    Step();
}

void HUD::Step() {
    // Called here too, so that the press is judged in the frame it begins even if nothing else
    // asks for it.
    TrackPress();
    m_timerDisableKeyDisplay.UpdateUnscaled();
    m_dropParticleTimer.UpdateUnscaled();
    const GameManagerData& data = GameManager::Data();

    // Collected drops are queued and shown one at a time: the next delay starts only once the
    // timer has been stopped again. Three drops in one frame thus give three effects, roughly one
    // delay apart, instead of three on top of each other.
    if (m_dropParticleQueueCount > 0 && m_dropParticleTimer.State() == kit::TimerState::Disabled) {
        m_dropParticleTimer.Start(data.m_dropUIParticleDelay);
        --m_dropParticleQueueCount;
    }
    if (m_dropParticleTimer.Elapsed()) {
        m_dropParticleTimer.Stop();
        SpawnEffect(data.m_droppedObjectCollectParticle, m_dropCollectSpawnPoint.Get(), GetTransform());
    }
    if (m_timerDisableKeyDisplay.Elapsed()) {
        m_timerDisableKeyDisplay.Stop();
        if (auto* keys = m_keyDisplay.Get()) keys->GetGameObject().SetActive(false);
    }

    SaveData* save = Save();
    // The fallback is one more than the saved level count. It also serves premium levels and the
    // time before a save exists.
    int levelNumber = (save ? save->m_levelCount : 0) + 1;
    // A premium level is played between regular ones and goes by the next regular number.
    if (GameManager* gm = GameManager::Instance(); gm && save && !gm->IsInPremiumLevel())
        levelNumber = LevelNumber(gm->SceneContents().CurrentSceneIndex(), gm->SceneContents().SceneCount(),
                                  save->m_levelCount);
    for (size_t i = 0; i < m_textsCurrentLevel.size(); ++i) {
        engine::Text* text = m_textsCurrentLevel[i].Get();
        if (!text) continue;
        // Texts are matched to formats by index; a text without a format shows the bare number.
        std::string format = i < m_formatsCurrentLevel.size() ? m_formatsCurrentLevel[i] : "{0}";
        // A localisation key for the same index, if not empty, replaces the plain format with its
        // upper-case translation.
        if (i < m_formatKeysCurrentLevel.size() && !m_formatKeysCurrentLevel[i].empty()) {
            format = kit::UILocalizedText::ToUpper(
                kit::LocalizationSystem::GetString(m_formatKeysCurrentLevel[i]));
        }
        text->SetText(engine::Format(format, levelNumber));
    }

    LevelManager* level = LevelManager::Instance();
    const Player* player = level ? level->m_player.Get() : nullptr;
    const kit::Spline3DMovement* move = player ? player->m_splineMovement.Get() : nullptr;
    if (auto* fill = m_fillImageCurrentLevel.Get(); fill && level)
        fill->SetFillAmount(move ? move->m_progress : 0);
    if (auto* particle = m_speedParticle.Get()) {
        // Play and Stop are called only when the state changes, so a running particle is not
        // restarted in every step.
        bool fast = level && level->IsGameplay() && move && move->m_speed >= m_speedParticleThreshold;
        if (fast && !particle->IsPlaying())
            particle->Play();
        else if (!fast && particle->IsPlaying())
            particle->Stop();
    }

    if (engine::GameObject* skip = m_buttonRVSkipLevel.Get()) skip->SetActive(m_hasFailedLevel);
    // Retries a skip that was earned while the level could not yet accept it.
    TryApplySkipLevel();
    UpdateLevelBar();

    // Without save data this is false, so the sword tutorial is the default.
    bool knife = save && save->m_equippedWeaponType == WeaponType::ThrowingKnife;
    if (auto* o = m_startTutSword.Get()) o->SetActive(!knife);
    if (auto* o = m_startTutKunai.Get()) o->SetActive(knife);

    GameUIManager* ui = GameUIManager::Instance();
    bool ended = level && (level->m_state == LevelState::Lost || level->m_state == LevelState::Win);
    // Worked out anew in each step, so the HUD comes back by itself once the weapon strip closes
    // or the level's state changes.
    bool hidden = ended || (ui && ui->IsInWeaponSelection()) || GameUIManager::UIHidden;
    if (auto* all = m_parentOfAll.Get()) all->SetActive(!hidden);
}

// Finds how many full passes through the level list came before this level, so numbers keep rising
// when the list repeats. With 10 levels, index 2 and 12 wins, (12 - 2) / 10 gives pass 1 and
// number 13.
int HUD::LevelNumber(int levelIndex, int levelCount, int levelsWon) {
    if (levelIndex < 0 || levelCount <= 0) return std::max(0, levelsWon) + 1;
    // Rounding to the nearest pass tolerates a win count that is not in step with the index: index
    // 9 with 10 wins gives 0.1, so pass 0 and number 10. Index 0 with 9 wins gives 0.9, so pass 1
    // and number 11.
    long pass = std::lround(static_cast<double>(levelsWon - levelIndex) / levelCount);
    // An index ahead of the wins can round to a negative pass, which counts as 0: index 8 with no
    // wins gives 9.
    return static_cast<int>(std::max(0L, pass)) * levelCount + levelIndex + 1;
}

void HUD::UpdateLevelBar() {
    GameManager* gm = GameManager::Instance();
    SaveData* save = Save();
    if (!gm || !save) return;
    kit::SceneContentManager& scm = gm->SceneContents();
    int i = scm.CurrentSceneIndex();
    int n = static_cast<int>(m_levelBarHighlights.size());
    // Outside the regular list there is no place on the bar, so it keeps what it last showed. This
    // check also guards the division by `n` below.
    if (i < 0 || n == 0 || gm->IsInPremiumLevel()) return;
    // The bar shows the levels in pages of `n` slots. At index 7 with 5 slots, `c` is 2, the page
    // covers levels 5 to 9, and slots 0 to 2 light up.
    int c = i % n;
    const GameManagerData& data = GameManager::Data();
    for (int k = 0; k < n; ++k) {
        int levelIndex = i - c + k;
        engine::UiImage* slot = m_levelBarHighlights[static_cast<size_t>(k)].Get();
        if (!slot) continue;
        // A slot past the end of the list would light up with the template's colour.
        if (levelIndex >= scm.SceneCount()) {
            slot->GetGameObject().SetActive(false);
            continue;
        }
        // Slots up to the current one are shown, and the current one gets its own colour.
        slot->GetGameObject().SetActive(k <= c);
        slot->SetColor(k == c ? m_levelBarCurrentLevelColor : m_levelBarHighlightColor);
        if (m_iconsLevel.empty() || static_cast<size_t>(k) >= m_iconsLevel.size()) continue;
        engine::UiImage* icon = m_iconsLevel[static_cast<size_t>(k)].Get();
        if (!icon) continue;
        const auto& ref = scm.m_sceneContents[static_cast<size_t>(levelIndex)];
        // Reading a level's template is costly for something done in every step, so the icon is
        // remembered under the content's id. A failed read is remembered as -1 and is not tried
        // again.
        auto cached = std::find_if(m_levelIconCache.begin(), m_levelIconCache.end(),
                                   [&](const auto& e) { return e.first == ref.Id(); });
        if (cached == m_levelIconCache.end()) {
            int value = -1;
            if (auto tmpl = ref.Get()) {
                // The level's fields are read into a temporary component, which avoids building
                // the whole level just to learn its icon.
                LevelManager probe;
                if (tmpl->ReadComponent(probe)) value = static_cast<int>(probe.m_levelIcon);
            }
            m_levelIconCache.emplace_back(ref.Id(), value);
            cached = m_levelIconCache.end() - 1;
        }
        int iconIndex = cached->second;
        // Both the -1 of a failed read and an index past the configured icons hide the icon.
        bool show = iconIndex >= 0 && iconIndex < static_cast<int>(data.m_levelIcons.size());
        icon->GetGameObject().SetActive(show);
        if (show) {
            if (auto sprite =
                    engine::Assets::Load<engine::Sprite>(data.m_levelIcons[static_cast<size_t>(iconIndex)]))
                icon->SetSprite(sprite);
        }
    }
    if (auto* bar = m_levelProgressImage.Get()) {
        // The target counts the current level as filled: slot 2 of 5 gives 3 / 5 = 0.6.
        float target = static_cast<float>(c + 1) / static_cast<float>(n);
        // The clamp stops a long frame from overshooting: speed 5 with a frame of 0.5 s gives 2.5,
        // cut to 1, which lands on the target.
        float t = std::clamp(m_levelProgressLerpSpeed * engine::Time::DeltaTime(), 0.0f, 1.0f);
        bar->SetFillAmount(bar->FillAmount() + (target - bar->FillAmount()) * t);
    }
}

// The request stays pending until the level manager accepts the skip. Only then does the menu go
// away and the flag clear, so a skip applies once.
void HUD::TryApplySkipLevel() {
    if (!m_pendingSkipLevel) return;
    LevelManager* level = LevelManager::Instance();
    if (level && level->SkipLevel()) {
        SetMenuEnabled(false);
        m_pendingSkipLevel = false;
    }
}

void HUD::OnEvent(const kit::BaseEvent& e) {
    if (e.As<kit::Event_LevelFailed>()) {
        m_hasFailedLevel = true;
    } else if (auto* loading = e.As<kit::LoadingSceneContentEvent>()) {
        // The event also arrives without a newly loaded level; the menu must not come up for that.
        if (!loading->newSceneLoaded) return;
        SetMenuEnabled(true);
        // Reloading the same level keeps the failure, so the skip button remains on offer after a
        // restart. Moving to another level withdraws it.
        if (loading->prevSceneIndex != loading->newSceneIndex) m_hasFailedLevel = false;
    } else if (e.As<kit::Event_LevelCompleted>()) {
        for (auto& ref : m_ingameElements)
            if (engine::GameObject* go = ref.Get()) SetScale(*go, 0);
    }
}

void HUD::OnDropCollected() {
    if (auto* audio = AudioManager::Instance()) audio->PlaySound("drop_collect");
    GameManager::Vibrate(GameManager::Data().m_vibrationDropCollected);
    // Only counted here; Step spawns the effects one after another.
    ++m_dropParticleQueueCount;
}

void HUD::OnKeyCollected() {
    if (auto* keys = m_keyDisplay.Get()) keys->GetGameObject().SetActive(true);
    // Step hides the display again when this timer elapses.
    m_timerDisableKeyDisplay.Start(m_timeDisableKeyDisplay);
}

void HUD::OnPlayerGetHit() {
    SpawnEffect(GameManager::Data().m_playerGetHitParticle, m_getHitParticleSpawnPoint.Get(), GetTransform());
}

void HUD::OnClickedRestart() {
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    engine::LogInfo("level restart: {0}", gm->SceneContents().CurrentSceneIndex());
    gm->RestartLevel();
}

void HUD::OnClickedSettings() {
    if (GameUIManager* ui = GameUIManager::Instance())
        ui->ActivateUniqueUIElement(m_settingsTemplate, kPermanent, false,
                                    kit::LayerValue(kit::UILayer::PopupWindow));
}

void HUD::OnClickedGenericSkinSelection() {
    if (GameUIManager* ui = GameUIManager::Instance()) {
        kit::UIElement* shop = ui->ActivateUniqueUIElement(m_genericSkinSelectionTemplate, kPermanent, false,
                                                           kit::LayerValue(kit::UILayer::PopupWindow));
        // The shop refreshes its cards each time it is shown, not only when first made.
        if (auto* skins = dynamic_cast<kit::UISkinUnlock*>(shop)) skins->Enable();
    }
    // Completing the tutorial does not depend on the shop having opened.
    if (GameManager* gm = GameManager::Instance()) gm->CompleteTutorialIfActive("shop");
}

void HUD::OnRVSkipLevelReward() {
    // Set before the first attempt, so that if the level refuses now, Step keeps trying.
    m_pendingSkipLevel = true;
    TryApplySkipLevel();
}

// One tap can do two things: it asks the level to start and, if the level is then in gameplay,
// also throws a knife. The state is tested after the request because StartGameplay may leave the
// level waiting.
void HUD::OnClickedNothing() {
    GameManager* gm = GameManager::Instance();
    int tutorial = -1;
    // While the weapon tutorial is active, a tap beside the strip must not start play without a
    // choice.
    if (gm && gm->IsTutorialActive("weapon_selection", tutorial)) return;
    LevelManager* level = LevelManager::Instance();
    if (!level) return;
    level->StartGameplay();
    if (level->IsGameplay())
        if (Player* player = level->m_player.Get()) player->ThrowKnife();
}

// Held until OnNothingUp. IsPressingMouse reads this flag only while the UI is shown and the old
// press detection is off.
void HUD::OnNothingDown() {
    m_isPressingMouse = true;
}

void HUD::OnNothingUp() {
    m_isPressingMouse = false;
}

// Companions
// -------------------------------------------------------------------------------------------------

void UICoinDisplay::Refresh() {
    kit::CurrencyDisplayManager* coins = GameManager::CoinDisplay();
    // Without a coin display manager the text shows 0.
    if (auto* text = m_textCoins.Get())
        text->SetText(kit::FormatLongNumber(coins ? coins->CurrentValue() : 0));
    if (coins)
        if (auto* end = m_flyerEndPoint.Get()) coins->m_flyerSpawnerData.endTransform.Reset(end);
}

// Lights the first `value` icons: with three icons, 2 lights the first two. A value above the
// number of icons lights them all, and 0 or less lights none.
void UIKeyDisplay::Show(int64_t value) {
    for (size_t i = 0; i < m_keyObjs.size(); ++i)
        if (auto* o = m_keyObjs[i].Get()) o->SetActive(static_cast<int64_t>(i) < value);
}

void UIKeyDisplay::OnUpdate() {
    kit::CurrencyDisplayManager* keys = GameManager::KeyDisplay();
    int64_t v = keys ? keys->TargetValue() : 0;
    LevelManager* level = LevelManager::Instance();
    // Keys picked up in the running level are added on top during gameplay: a target of 1 with 2
    // collected shows 3.
    if (level && level->IsGameplay()) v += level->m_collectedKeys;
    Show(v);
    if (keys)
        if (auto* end = m_flyerEndPoint.Get()) keys->m_flyerSpawnerData.endTransform.Reset(end);
}

// Each icon covers `step` levels and the list wraps round. With step 5, 3 icons and level index
// 12, 12 / 5 gives row 2, and the next one is (2 + 1) % 3 = 0. Invalid input gives -1, which the
// caller treats as no icon.
int UILevelSkinIcon::IconIndex(int levelIndex, int step, int count, bool showNext) {
    if (step <= 0 || count <= 0 || levelIndex < 0) return -1;
    return (levelIndex / step + (showNext ? 1 : 0)) % count;
}

void UILevelSkinIcon::OnCreate() {
    m_image.Reset(GetComponent<engine::UiImage>());
}

void UILevelSkinIcon::OnUpdate() {
    engine::UiImage* image = m_image.Get();
    GameManager* gm = GameManager::Instance();
    if (!image) return;
    const GameManagerData& data = GameManager::Data();
    int level = gm ? gm->SceneContents().CurrentSceneIndex() : -1;
    int row =
        IconIndex(level, data.m_levelSkinStep, static_cast<int>(data.m_levelSkinIcons.size()), m_showNext);
    // The image is switched off when there is no row, which also covers a missing game manager.
    image->SetEnabled(row >= 0);
    if (row < 0) return;
    if (auto sprite = engine::Assets::Load<engine::Sprite>(data.m_levelSkinIcons[static_cast<size_t>(row)]))
        image->SetSprite(sprite);
}

void HintSkinSelection::Refresh() {
    // An unset hook counts as no, so the hint stays hidden until something can answer.
    if (auto* o = m_objToEnable.Get()) o->SetActive(s_canUnlockRandom && s_canUnlockRandom());
}

// Either bound is enough on its own. A negative minimum or a maximum of 0 or less switches that
// bound off. Minimum 5 with maximum 2 shows the objects up to 2 completed levels and again from 5,
// and hides them at 3 and 4.
bool HUDElementEnabler::ShouldShow(int completed, int minCompleted, int maxCompleted) {
    return (minCompleted >= 0 && completed >= minCompleted) ||
           (maxCompleted > 0 && completed <= maxCompleted);
}

void HUDElementEnabler::Refresh() {
    SaveData* save = Save();
    // Without a save the player counts as having completed no level.
    bool show = ShouldShow(save ? save->m_numCompletedLevels : 0, m_minLevelsCompleted, m_maxLevelsCompleted);
    for (auto& ref : m_objsToEnable)
        if (auto* o = ref.Get()) o->SetActive(show);
}

}  // namespace game
