/*
 * Checks the audio manager from three sides: direct calls for effects, loops and music, events
 * sent over the bus, and the sound table it reads its clips from. Each test gets a content folder
 * with short silent clips and a table, and Make() builds a manager on it. Effects are separate
 * sources that disappear when their clip ends, whereas loops and music keep one source that is
 * reused. Because the clock only moves with Frames(), a test can place itself just before or just
 * after the end of a clip.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "kit/audio/AudioFixture.h"
#include "kit/audio/BaseAudioManager2D.h"
#include "kit/audio/ButtonSoundHandler.h"
#include "kit/events/Events.h"

using namespace engine;
using kit::BaseAudioManager2D;

namespace {

// Puts the permission to play effects in the hands of the test; music is expected to ignore it.
class TestAudioManager : public BaseAudioManager2D {
  public:
    bool allowed = true;
    bool IsAllowedToPlaySounds() override { return allowed; }
};

class BaseAudioManagerTest : public kittest::AudioTest {
  protected:
    void SetUp() override {
        // Has to come first: it creates the folders and the content root that Clip() and Table()
        // write into.
        AudioTest::SetUp();
        for (const char* n :
             {"open_window", "close_window_or_messagebox", "open_messagebox_info", "open_messagebox_error",
              "skin_unlock", "skin_equip", "button_click", "button_click_release", "hum"})
            Clip(n, 0.1f);
        // Music lasts 2 s, far longer than the 0.1 s effects, so a test can run half a second and
        // still be inside the first pass of the track.
        Clip("music_a", 2.0f);
        Clip("music_b", 2.0f);
        std::string entries;
        for (const char* n :
             {"open_window", "close_window_or_messagebox", "open_messagebox_info", "open_messagebox_error",
              "skin_unlock", "skin_equip", "button_click", "button_click_release", "music_a", "music_b"})
            entries += std::string(R"({"m_ID": ")") + n + R"(", "m_clip": "sounds/)" + n + R"("},)";
        // Written last and without a trailing comma, which closes the JSON array properly. Its
        // volume of 0.25 lets tests tell that the value in the table reaches the source.
        entries += R"({"m_ID": "hum", "m_clip": "sounds/hum", "m_volume": 0.25})";
        Table("table", R"({"type": "SoundTable", "m_dataArray": [)" + entries + "]}");
    }
    TestAudioManager& Make(const std::string& table = "audio/table") {
        GameObject& go = GameObject::Create("Audio");
        go.SetActive(false);  // fields first, then the creation hook
        auto& m = go.AddComponent<TestAudioManager>();
        m.m_soundTable.Set(table);
        go.SetActive(true);
        return m;
    }
    // Relies on new voices being added at the end of the list. Gives an empty string when there is
    // no voice or the newest one has already been destroyed.
    static std::string NewestClip(const BaseAudioManager2D& m) {
        auto& list = m.OneShotSources();
        return list.empty() || !list.back() ? "" : list.back()->m_clip->Name();
    }
};

TEST_F(BaseAudioManagerTest, PlaySoundGating) {
    auto& m = Make();
    struct Case {
        const char* what;
        bool allowed;
        const char* name;
        size_t voices;
    };
    Case cases[] = {
        {"effects off", false, "hum", 0},
        {"empty name", true, "", 0},
        {"unknown name", true, "nope", 0},
        {"known name", true, "hum", 1},
    };
    // The cases share one manager and no frame passes between them, so the counts add up. The
    // silent ones therefore come first and the single voice last.
    for (const Case& c : cases) {
        m.allowed = c.allowed;
        m.PlaySound(c.name);
        EXPECT_EQ(m.OneShotSources().size(), c.voices) << c.what;
    }
    AudioSource* voice = m.OneShotSources().back().Get();
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->m_clip->Name(), "sounds/hum");
    EXPECT_FLOAT_EQ(voice->m_volume, 0.25f);
    EXPECT_TRUE(voice->IsPlaying());
    EXPECT_EQ(&voice->GetGameObject(), &m.GetGameObject());

    Ref<AudioSource> ref(voice);
    Frames(5);  // 0.083 s of a 0.1 s clip
    EXPECT_EQ(m.OneShotSources().size(), 1u);
    // Seven frames make 0.117 s, past the clip's 0.1 s. The manager drops the voice from its list
    // now, and the component itself is gone a frame later.
    Frames(2);
    EXPECT_TRUE(m.OneShotSources().empty());
    Frames(1);
    EXPECT_FALSE(ref);  // the finished source is gone from the object
}

// Each call gets its own voice even for the same clip, and none is cut off to make room. After 1 +
// 10 frames, 0.183 s, all of them have ended and been removed.
TEST_F(BaseAudioManagerTest, OneShotsOverlapWithoutLimit) {
    auto& m = Make();
    for (int i = 0; i < 150; ++i) m.PlaySound("hum");
    EXPECT_EQ(m.OneShotSources().size(), 150u);
    Frames(1);
    EXPECT_EQ(m.OneShotSources().size(), 150u);
    Frames(10);
    EXPECT_TRUE(m.OneShotSources().empty());
}

TEST_F(BaseAudioManagerTest, LoopingSoundReusesItsSource) {
    auto& m = Make();
    m.StartLoopSound("hum");
    AudioSource* first = m.LoopSource("hum");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->m_loop);
    EXPECT_FLOAT_EQ(first->m_volume, 0.25f);
    Frames(30);  // far past the clip's length: still playing and never cleaned up
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_TRUE(m.OneShotSources().empty());

    m.StartLoopSound("hum");  // already playing: not restarted
    EXPECT_EQ(m.LoopSource("hum"), first);
    m.StopLoopSound("hum");
    EXPECT_FALSE(first->IsPlaying());
    // Stopping keeps the source, so starting again has to give the same pointer. Otherwise every
    // stop and start would leave one more component on the object.
    m.StartLoopSound("hum");
    EXPECT_EQ(m.LoopSource("hum"), first);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_EQ(m.GetGameObject().GetComponents<AudioSource>().size(), 2u);  // music + the one loop

    m.allowed = false;
    // Stopping works while effects are switched off, but the start that follows is refused, so the
    // loop ends up silent.
    m.StopLoopSound("hum");
    m.StartLoopSound("hum");
    EXPECT_FALSE(first->IsPlaying());
    // An empty or unknown name is ignored without creating a source.
    m.StartLoopSound("");
    m.StopLoopSound("nope");
    EXPECT_EQ(m.LoopSource("nope"), nullptr);
}

TEST_F(BaseAudioManagerTest, MusicKeepsTheSameTrackSwitchesOthersAndStopsForUnknownNames) {
    auto& m = Make();
    m.allowed = false;  // music does not ask
    AudioSource* music = m.MusicSource();
    ASSERT_TRUE(music);
    m.PlayMusic("music_a");
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_TRUE(music->m_loop);
    Frames(30);
    float before = music->Time();
    // Asking for the track that is already playing leaves its position alone, so a screen can
    // request its music again without an audible jump.
    m.PlayMusic("music_a");
    EXPECT_FLOAT_EQ(music->Time(), before);  // not restarted

    m.PlayMusic("music_b");
    EXPECT_EQ(music->m_clip->Name(), "sounds/music_b");
    EXPECT_FLOAT_EQ(music->Time(), 0.0f);
    // A name without a clip stops the music instead of leaving the old track on. The track is
    // started again in each round so that there is something to stop.
    for (const char* stopper : {"nope", ""}) {
        m.PlayMusic("music_a");
        ASSERT_TRUE(music->IsPlaying());
        m.PlayMusic(stopper);
        EXPECT_FALSE(music->IsPlaying()) << stopper;
    }
}

TEST_F(BaseAudioManagerTest, MusicPausesDuringAdvertisementsAndResumesAfter) {
    auto& m = Make();
    m.allowed = false;
    AudioSource* music = m.MusicSource();
    for (bool rewarded : {true, false}) {
        m.PlayMusic("music_a");
        // Moves the track off position 0, so that resuming where it paused can be told apart from
        // starting over.
        Frames(6);
        if (rewarded)
            kit::EventManager::ProcessEventNow(kit::RewardedAdShownEvent());
        else
            kit::EventManager::ProcessEventNow(kit::UnrewardedAdShownEvent());
        EXPECT_EQ(music->State(), AudioState::Paused);
        float at = music->Time();
        Frames(30);
        EXPECT_FLOAT_EQ(music->Time(), at);
        // The pause belongs to the advertisement, so a request for the same track must neither
        // restart the music nor lift the pause.
        m.PlayMusic("music_a");  // a paused track is not restarted either
        EXPECT_EQ(music->State(), AudioState::Paused);
        kit::EventManager::ProcessEventNow(kit::AdClosedEvent());
        EXPECT_TRUE(music->IsPlaying());
        EXPECT_FLOAT_EQ(music->Time(), at);
    }
}

TEST_F(BaseAudioManagerTest, SwitchedOffMusicStaysSilentThroughAdsAndNewTracks) {
    auto& m = Make();
    AudioSource* music = m.MusicSource();
    m.PlayMusic("music_a");
    m.SetMusicEnabled(false);
    EXPECT_FALSE(music->Enabled());
    EXPECT_EQ(music->State(), AudioState::Paused);

    // The end of an advertisement normally resumes the music; here the player's switch has to win
    // over it.
    kit::EventManager::ProcessEventNow(kit::RewardedAdShownEvent());
    kit::EventManager::ProcessEventNow(kit::AdClosedEvent());
    EXPECT_EQ(music->State(), AudioState::Paused);
    // The new track is taken over but held back, which is why switching the music on below plays
    // music_b and not the track that was on before.
    m.PlayMusic("music_b");
    EXPECT_EQ(music->State(), AudioState::Paused);

    m.SetMusicEnabled(true);
    EXPECT_TRUE(music->Enabled());
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->m_clip->Name(), "sounds/music_b");
}

TEST_F(BaseAudioManagerTest, MusicPausesWhileTheAppIsInTheBackground) {
    auto& m = Make();
    m.PlayMusic("music_a");
    runtime.NotifyFocus(false);
    EXPECT_EQ(m.MusicSource()->State(), AudioState::Paused);
    // A whole advertisement passes while the app is in the background. Its closing removes only
    // one of two reasons for the pause, so the music has to wait for the focus to return.
    kit::EventManager::ProcessEventNow(kit::RewardedAdShownEvent());
    kit::EventManager::ProcessEventNow(kit::AdClosedEvent());
    EXPECT_EQ(m.MusicSource()->State(), AudioState::Paused);  // still in the background
    runtime.NotifyFocus(true);
    EXPECT_TRUE(m.MusicSource()->IsPlaying());
}

TEST_F(BaseAudioManagerTest, BusReactions) {
    auto& m = Make();
    // The two flags are independent: soundsEnabled silences a window both when it opens and when
    // it closes.
    auto window = [](bool opening, bool sounds) {
        kit::UIWindowStateEvent e;
        e.isOpening = opening;
        e.soundsEnabled = sounds;
        e.windowName = "Settings";
        return e;
    };
    auto box = [](bool opening, bool error) {
        kit::MessageBoxEvent e;
        e.isOpening = opening;
        e.isError = error;
        return e;
    };
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* played;  // "" for nothing
    };
    // A message box makes a sound only on opening, with the error flag choosing the clip; its
    // closing and its click stay silent. Windows sound both ways unless their event turns sounds
    // off.
    Case cases[] = {
        {"info box", [&] { kit::EventManager::ProcessEventNow(box(true, false)); },
         "sounds/open_messagebox_info"},
        {"error box", [&] { kit::EventManager::ProcessEventNow(box(true, true)); },
         "sounds/open_messagebox_error"},
        {"box closing", [&] { kit::EventManager::ProcessEventNow(box(false, true)); }, ""},
        {"window opens", [&] { kit::EventManager::ProcessEventNow(window(true, true)); },
         "sounds/open_window"},
        {"window closes", [&] { kit::EventManager::ProcessEventNow(window(false, true)); },
         "sounds/close_window_or_messagebox"},
        {"silent window opens", [&] { kit::EventManager::ProcessEventNow(window(true, false)); }, ""},
        {"silent window closes", [&] { kit::EventManager::ProcessEventNow(window(false, false)); }, ""},
        {"skin unlocked", [&] { kit::EventManager::ProcessEventNow(kit::SkinUnlockedEvent()); },
         "sounds/skin_unlock"},
        {"skin equipped", [&] { kit::EventManager::ProcessEventNow(kit::SkinEquippedEvent()); },
         "sounds/skin_equip"},
        {"box clicked", [&] { kit::EventManager::ProcessEventNow(kit::UIMessageBoxClickedEvent()); }, ""},
    };
    for (const Case& c : cases) {
        // Ten frames are 0.167 s, longer than any effect here, so the voice found after sending
        // belongs to this case alone.
        Frames(10);  // earlier voices have finished
        ASSERT_TRUE(m.OneShotSources().empty()) << c.what;
        c.send();
        if (*c.played) {
            ASSERT_EQ(m.OneShotSources().size(), 1u) << c.what;
            EXPECT_EQ(NewestClip(m), c.played) << c.what;
        } else {
            EXPECT_TRUE(m.OneShotSources().empty()) << c.what;
        }
    }
    // Queued delivery reaches the manager too.
    kit::EventManager::Queue<kit::SkinEquippedEvent>();
    // Queue() only stores the event and Process() delivers it. The last case above played nothing
    // and left the list empty, so a skin_equip voice can only come from this event.
    kit::EventManager::Process(1.0f);
    EXPECT_EQ(NewestClip(m), "sounds/skin_equip");
}

TEST_F(BaseAudioManagerTest, DuplicateNamesKeepTheFirstEntryAndAreReported) {
    Table("dup", R"({"type": "SoundTable", "m_dataArray": [
        {"m_ID": "hum", "m_clip": "sounds/hum", "m_volume": 0.5},
        {"m_ID": "hum", "m_clip": "sounds/button_click", "m_volume": 1.0}]})");
    // Capturing has to begin before Make(), since the duplicate is reported while the manager is
    // being set up.
    LogCapture log;
    auto& m = Make("audio/dup");
    EXPECT_TRUE(log.Contains("duplicate sound name \"hum\" at entry 1; the first entry is kept"));
    const kit::SoundData* d = m.GetSoundData("hum");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->m_clip->Name(), "sounds/hum");
    EXPECT_FLOAT_EQ(d->m_volume, 0.5f);
    // Compares addresses, so the lookup has to return the first entry itself and not merely one
    // with equal values.
    EXPECT_EQ(m.m_soundTable->GetById("hum"), &m.m_soundTable->m_dataArray[0]);
    EXPECT_EQ(m.GetSoundData(""), nullptr);

    // The content checker reports it with the path of the repeated name.
    const Assets::Validator* check = Assets::FindValidator("SoundTable");
    ASSERT_TRUE(check);
    // The validator collects its findings in this context. Entries count from 0, so the second
    // "hum" is reported under index 1, the same number as in the log message.
    LoadContext ctx("audio/dup.json");
    (*check)("audio/dup", ctx);
    ASSERT_EQ(ctx.Errors().size(), 1u);
    EXPECT_EQ(ctx.Errors()[0].path, "/m_dataArray/1/m_ID");
}

TEST_F(BaseAudioManagerTest, MissingTableIsLoggedAndEverythingIsSilent) {
    LogCapture log;
    auto& m = Make("audio/none");
    EXPECT_TRUE(log.Contains("Sound table \"audio/none\" could not be loaded"));
    // Without a table every lookup comes back empty, so both calls have to do nothing rather than
    // fail; the music source still exists and can be asked for its state.
    m.PlaySound("hum");
    m.PlayMusic("music_a");
    EXPECT_TRUE(m.OneShotSources().empty());
    EXPECT_FALSE(m.MusicSource()->IsPlaying());
}

TEST_F(BaseAudioManagerTest, DestroyedManagerLeavesTheBusAndTheInstance) {
    auto& m = Make();
    EXPECT_EQ(BaseAudioManager2D::InstanceBase(), &m);
    m.PlayMusic("music_a");
    Destroy(m.GetGameObject());
    // Destruction is complete only after a frame, so the instance pointer is checked after it.
    Frames(1);
    EXPECT_EQ(BaseAudioManager2D::InstanceBase(), nullptr);
    kit::EventManager::ProcessEventNow(kit::SkinUnlockedEvent());  // nobody left to call
    kit::EventManager::ProcessEventNow(kit::AdClosedEvent());
}

// The handler is given no manager and has to find the current one itself, so Make() must come
// before the presses. No frame passes between press and release, which leaves both voices in the
// list at the end.
TEST_F(BaseAudioManagerTest, ButtonSoundHandlerClicksOnPressAndRelease) {
    auto& m = Make();
    GameObject& button = GameObject::Create("Button");
    auto& handler = button.AddComponent<kit::ButtonSoundHandler>();
    PointerEventData e;
    handler.OnPointerDown(e);
    EXPECT_EQ(NewestClip(m), "sounds/button_click");
    handler.OnPointerUp(e);
    EXPECT_EQ(NewestClip(m), "sounds/button_click_release");
    EXPECT_EQ(m.OneShotSources().size(), 2u);
}

}  // namespace
