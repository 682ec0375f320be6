/*
 * Ties the window's switches, link buttons and close button to the live save data. Opening loads
 * the stored settings into the controls and takes the pause; a flipped switch writes straight into
 * the data in memory and raises m_settingsChanged; disabling the window saves that data if the
 * flag is up and gives the pause back. Link rewards take their own path and are saved on the spot.
 * Without a game manager the window still opens, with default settings.
 */
#include "game/ui/UISettings.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/GameManager.h"
#include "game/audio/AudioManager.h"
#include "kit/ui/UIManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::UISettings);
ENGINE_REGISTER_METHOD(game::UISettings, OnClickedClose);

namespace {
// Null while no game manager exists, so callers check. They ask again on each use instead of
// keeping the pointer.
SaveDataManager* Save() {
    GameManager* gm = GameManager::Instance();
    return gm ? &gm->SaveData() : nullptr;
}

void ShowOverlay(engine::GameObject* overlay, bool on) {
    if (!overlay) return;
    if (auto* image = overlay->GetComponent<engine::UiImage>())
        image->SetColor(engine::Color(1, 1, 1, on ? 0.0f : 1.0f));
}
}  // namespace

void UISettings::Reflect(engine::TypeBuilder<UISettings>& t) {
    t.Base<kit::UIWindow>()
        .Field("m_toggleVibration", &UISettings::m_toggleVibration)
        .Field("m_toggleSFX", &UISettings::m_toggleSFX)
        .Field("m_toggleMusic", &UISettings::m_toggleMusic)
        .Field("m_objVibration", &UISettings::m_objVibration)
        .Field("m_objSFX", &UISettings::m_objSFX)
        .Field("m_objMusic", &UISettings::m_objMusic)
        .Field("m_buttonClose", &UISettings::m_buttonClose)
        .Field("m_socialMediaMenuButtons", &UISettings::m_socialMediaMenuButtons)
        .Field("m_socialMediaButtonParents", &UISettings::m_socialMediaButtonParents)
        .Field("m_linkRewards", &UISettings::m_linkRewards)
        .Field("m_linkRewardObjs", &UISettings::m_linkRewardObjs);
}

void UISettings::OnCreate() {
    UIWindow::OnCreate();
    OutOfBoundsReaction = kit::WndOutOfBoundsReaction::Disable;
    if (auto* t = m_toggleVibration.Get())
        t->onValueChanged.AddListener([this](bool on) { OnVibrationChanged(on); });
    if (auto* t = m_toggleSFX.Get()) t->onValueChanged.AddListener([this](bool on) { OnSFXChanged(on); });
    if (auto* t = m_toggleMusic.Get()) t->onValueChanged.AddListener([this](bool on) { OnMusicChanged(on); });
    if (auto* b = m_buttonClose.Get()) b->onClick.AddListener([this] { OnClickedClose(); });
    // The index is captured by value, so each button keeps its own after the loop ends. It selects
    // the panel, the reward and the marker at the same position in three separate lists.
    for (size_t i = 0; i < m_socialMediaMenuButtons.size(); ++i)
        if (auto* b = m_socialMediaMenuButtons[i].Get())
            b->onClick.AddListener([this, i] { OnClickedLinkMenu(static_cast<int>(i)); });
    RefreshLinkMarkers();
}

// A marker shows only while its reward can still be earned. With three markers and two entries in
// m_linkRewards, marker 2 stays hidden. This runs from OnCreate; later OnClickedLinkMenu hides a
// marker as it grants the reward.
void UISettings::RefreshLinkMarkers() {
    SaveDataManager* save = Save();
    for (size_t i = 0; i < m_linkRewardObjs.size(); ++i)
        if (auto* o = m_linkRewardObjs[i].Get())
            o->SetActive(save && !save->Data().HasReceivedLinkReward(static_cast<int>(i)) &&
                         i < m_linkRewards.size());
}

void UISettings::OnEnable() {
    UIWindow::OnEnable();
    m_settingsChanged = false;
    SaveDataManager* save = Save();
    Settings settings = save ? save->Data().m_settings : Settings{};
    // Set without notifying: the listeners from OnCreate would otherwise play the toggle sound and
    // mark the settings as changed on each opening.
    if (auto* t = m_toggleVibration.Get()) t->SetIsOnWithoutNotify(settings.vibration);
    if (auto* t = m_toggleSFX.Get()) t->SetIsOnWithoutNotify(settings.sfxOn);
    if (auto* t = m_toggleMusic.Get()) t->SetIsOnWithoutNotify(settings.musicOn);
    ShowOverlay(m_objVibration.Get(), settings.vibration);
    ShowOverlay(m_objSFX.Get(), settings.sfxOn);
    ShowOverlay(m_objMusic.Get(), settings.musicOn);
    for (auto& p : m_socialMediaButtonParents)
        if (auto* o = p.Get()) o->SetActive(false);
    m_pause.Take();
}

void UISettings::OnDisable() {
    UIWindow::OnDisable();
    // The listeners have already changed the data in memory, so one write covers any number of
    // flips.
    if (m_settingsChanged)
        if (SaveDataManager* save = Save()) save->Save();
    m_pause.Release();
}

void UISettings::OnDestroy() {
    m_pause.Release();
}

// The setting is a reference into the live save data, so assigning it is the whole update; writing
// it out waits for OnDisable.
void UISettings::Changed(bool& setting, bool on, engine::GameObject* overlay) {
    PlayUISound("toggle");
    setting = on;
    m_settingsChanged = true;
    ShowOverlay(overlay, on);
}

void UISettings::OnVibrationChanged(bool on) {
    SaveDataManager* save = Save();
    if (save) Changed(save->Data().m_settings.vibration, on, m_objVibration.Get());
}

void UISettings::OnSFXChanged(bool on) {
    SaveDataManager* save = Save();
    // The click sound of this very toggle follows the new value.
    if (save) Changed(save->Data().m_settings.sfxOn, on, m_objSFX.Get());
}

void UISettings::OnMusicChanged(bool on) {
    SaveDataManager* save = Save();
    if (save) Changed(save->Data().m_settings.musicOn, on, m_objMusic.Get());
    // Heard in this frame, not only when the audio manager next looks at the setting.
    if (auto* audio = AudioManager::Instance()) audio->SetMusicEnabled(on);
}

void UISettings::OnClickedLinkMenu(int index) {
    PlayUISound("button_click");
    // Flips the chosen panel and closes the others: with index 1 of three, panels 0 and 2 are
    // hidden and panel 1 opens, or closes if it was open.
    for (size_t i = 0; i < m_socialMediaButtonParents.size(); ++i)
        if (auto* o = m_socialMediaButtonParents[i].Get())
            o->SetActive(static_cast<int>(i) == index ? !o->ActiveSelf() : false);
    SaveDataManager* save = Save();
    // A menu without an entry in m_linkRewards still works its panel and merely grants nothing.
    if (!save || index < 0 || index >= static_cast<int>(m_linkRewards.size())) return;
    if (save->Data().HasReceivedLinkReward(index)) return;
    // Marked before the grant, so any save made from the grant onwards includes the mark.
    save->Data().SetReceivedLinkReward(index);
    save->GiveReward(m_linkRewards[static_cast<size_t>(index)], "link_reward", 0);
    // Saved at once: a reward granted but not written would be granted again after a crash or kill.
    save->Save();
    if (static_cast<size_t>(index) < m_linkRewardObjs.size())
        if (auto* o = m_linkRewardObjs[static_cast<size_t>(index)].Get()) o->SetActive(false);
}

void UISettings::OnClickedClose() {
    PlayUISound("button_click");
    if (kit::UIManager* ui = kit::UIManager::InstanceBase())
        ui->DeactivateUIElement(this);
    else
        StartClose(FinalAction::DisableSelf);
}

}  // namespace game
