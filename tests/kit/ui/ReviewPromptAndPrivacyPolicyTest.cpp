// The rating window and the consent window from their content templates, under a UI manager, with taps
// through their buttons. Frames of 1/60 s.
#include <gtest/gtest.h>

#include "engine/content/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/UrlOpener.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "kit/ads/AdManager.h"
#include "kit/ui/UIManager.h"
#include "kit/ui/UIPrivacyPolicy.h"
#include "kit/ui/UIReviewPrompt.h"
#include "tests/engine/services/ServicesFixture.h"
#include "tests/kit/ads/AdTestSupport.h"

namespace {

// Consent save kept in memory. The window reads and writes its answers through the interface,
// while the tests look at the fields directly. With every flag false at construction it stands for
// a first start, when nothing has been asked yet.
struct Storage final : kit::IPrivacyPolicySaveData {
    bool ads = false, analytics = false, seen = false;
    int saves = 0;
    bool HasUserConsentAdvertising() const override { return ads; }
    bool HasUserConsentAnalytics() const override { return analytics; }
    void SetHasUserConsentAdvertising(bool v) override { ads = v; }
    void SetHasUserConsentAnalytics(bool v) override { analytics = v; }
    bool HasSeenPrivacyPolicy() const override { return seen; }
    void SetHasSeenPrivacyPolicy(bool v) override { seen = v; }
    // Counts the call and reports success: the counter is raised before the comparison, so the
    // first save already gives 1 > 0.
    bool Save() override { return ++saves > 0; }
};

class WindowsTest : public svctest::DataFolderTest {
  public:
    // The runtime is the first member declared, so it exists before the rest of the fixture and
    // before the objects made in this body. It steps a fixed 1/60 s, which lets frame counts stand
    // for seconds: 30 frames are half a second.
    WindowsTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        kit::EventManager::Reset();
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR});
        // Links are recorded instead of opened, and returning true tells the caller that the
        // launch worked.
        engine::UrlOpener::SetLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
        auto& canvas = engine::GameObject::Create("Canvas");
        canvas.AddComponent<engine::Canvas>();
        ui = &canvas.AddComponent<kit::UIManager>();
        ui->m_privacyPolicyTemplate.Set("ui/windows/privacy_policy");
        ui->Init(&storage, nullptr, 5, 2, -1);  // consent rules do not apply: nothing opens by itself
        // Consent answers reach the fake SDK through this ad manager, where they can be read back
        // as "consent yes" or "consent no" in its call list.
        auto& ads = engine::GameObject::Create("Ads").AddComponent<kit::AdManager>();
        ads.UseSdk(&sdk);
        kit::EventManager::AddListener(&ratings, kit::EventId<kit::Event_ReviewPrompt>());
    }
    // This body runs while the members are still alive. The scene is cleared first because its
    // objects hold pointers to the storage and the SDK, and the launcher and the listener are
    // dropped because they point into this fixture.
    ~WindowsTest() override {
        runtime.ActiveScene().Clear();
        engine::UrlOpener::SetLauncher({});
        kit::EventManager::Reset();
    }
    // Queued events are handed out once, after the whole batch of frames and not in each of them.
    // A check on the received ratings therefore needs at least one call of this after the tap that
    // sends them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
        kit::EventManager::Process(1.0f);
    }
    struct Ratings final : kit::IEventListener {
        std::vector<int> got;
        void OnEvent(const kit::BaseEvent& e) override {
            // The cast result is used without a test, which holds because this listener is
            // registered for the rating event alone.
            got.push_back(e.As<kit::Event_ReviewPrompt>()->rating);
        }
    };
    // Opens the consent window on the given page and lets half a second pass. The result is null
    // if the template's window has another type. When both consents are already stored the window
    // goes away within these frames, so ask the manager whether it is still open.
    kit::UIPrivacyPolicy* Consent(bool force, kit::PrivacyPolicyState page) {
        auto* w = dynamic_cast<kit::UIPrivacyPolicy*>(ui->ShowPrivacyPolicy(force, page));
        Frames(30);
        return w;
    }
    // Presses the button directly, with no pointer position or hit test, so overlapping elements
    // play no part in these tests.
    static void Tap(engine::Ref<engine::Button>& b) { b->Press(); }

    engine::Runtime runtime;
    Storage storage;
    adtest::FakeSdk sdk;
    Ratings ratings;
    kit::UIManager* ui = nullptr;
    std::vector<std::string> opened;
};

// A rating goes to the store only if it is high enough and there is a link: 3 stars with a link
// opens nothing, 4 with a link opens it, and 5 with an empty link opens nothing. The rating itself
// is reported in all three cases.
TEST_F(WindowsTest, ReviewPromptAsksForStarsAndSendsHighRatingsToTheStore) {
    struct Case {
        int stars;
        const char* link;
        bool storeOpened;
    };
    for (const Case& c : {Case{3, "https://store.example/app", false},
                          Case{4, "https://store.example/app", true}, Case{5, "", false}}) {
        SCOPED_TRACE(c.stars);
        // The finished review is remembered in the preferences, so the key left by the previous
        // case, or by an earlier run, has to go before the prompt is shown again.
        engine::Preferences::DeleteKey(kit::UIReviewPrompt::m_playerPrefKeyReviewPrompt);
        opened.clear();
        ratings.got.clear();
        auto* prompt = ui->AddUIElementAs<kit::UIReviewPrompt>(
            engine::AssetRef<engine::Template>("ui/windows/review_prompt"), kit::UILifeTime::Permanent, false,
            10000);
        ASSERT_TRUE(prompt);
        // Becomes false once the prompt is destroyed. The raw pointer cannot tell, and must not be
        // used after that.
        engine::Ref<kit::UIReviewPrompt> ref(prompt);
        prompt->m_ratingURL_android = c.link;
        Frames(30);
        EXPECT_FALSE(prompt->m_confirmRateButton->Interactable()) << "no star chosen yet";
        // Stars count from one and buttons from zero, so 3 stars is the button at index 2.
        Tap(prompt->m_starButtons[static_cast<size_t>(c.stars - 1)]);
        Frames(1);
        EXPECT_TRUE(prompt->m_confirmRateButton->Interactable());
        // Choosing a star lights it and those before it: with 3 stars, indices 0 to 2 have the
        // clicked colour and the rest the default one.
        for (size_t i = 0; i < prompt->m_starButtons.size(); ++i)
            EXPECT_EQ(
                prompt->m_starButtons[i]->TargetGraphic()->GetColor(),
                static_cast<int>(i) < c.stars ? prompt->m_starClickedColor : prompt->m_starDefaultColor);
        Tap(prompt->m_confirmRateButton);
        Frames(1);
        EXPECT_TRUE(kit::UIReviewPrompt::HasDoneReview());
        EXPECT_EQ(ratings.got, std::vector<int>{c.stars});
        EXPECT_EQ(opened.size(), c.storeOpened ? 1u : 0u);
        Tap(prompt->m_closeButton);  // ignored during the thank-you
        Frames(1);
        // A second entry here would mean that the close button had also reported its own rating of
        // zero, as it does when nothing was chosen.
        EXPECT_EQ(ratings.got.size(), 1u);
        // 180 frames, or three seconds, which has to be longer than the prompt's own closing
        // delay.
        Frames(3 * 60);
        EXPECT_FALSE(ref) << "closed itself after its delay";
    }
}

// Leaving without a choice still sends an event, with rating 0, but does not mark the review as
// done, so the prompt may be offered another time.
TEST_F(WindowsTest, ReviewPromptClosedWithoutRatingReportsZeroAndMayComeAgain) {
    engine::Preferences::DeleteKey(kit::UIReviewPrompt::m_playerPrefKeyReviewPrompt);
    auto* prompt = ui->AddUIElementAs<kit::UIReviewPrompt>(
        engine::AssetRef<engine::Template>("ui/windows/review_prompt"), kit::UILifeTime::Permanent, false,
        10000);
    ASSERT_TRUE(prompt);
    Frames(30);
    Tap(prompt->m_closeButton);
    Frames(1);
    EXPECT_EQ(ratings.got, std::vector<int>{0});
    EXPECT_FALSE(kit::UIReviewPrompt::HasDoneReview());
}

TEST_F(WindowsTest, ConsentPagesAndAnswers) {
    using S = kit::PrivacyPolicyState;
    // First start: toggles off from the empty save; accepting with analytics only warns instead of closing.
    kit::UIPrivacyPolicy* w = Consent(false, S::Welcome);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->m_state, S::Welcome);
    EXPECT_EQ(w->m_linksParent->GetTransform().ChildCount(), 2) << "one link button per document";
    Tap(w->m_buttonsManageDataSettings[0]);
    EXPECT_EQ(w->m_state, S::DataSettingsManager);
    EXPECT_FALSE(w->m_toggleAcceptAnalytics->IsOn());
    // The toggle alone stores nothing; the answer is written to the save when the accept button is
    // pressed.
    w->m_toggleAcceptAnalytics->SetIsOn(true);
    Tap(w->m_buttonsAccept[0]);
    Frames(30);
    EXPECT_TRUE(storage.analytics);
    EXPECT_FALSE(storage.ads);
    // Analytics without advertising still sends a no to the ad SDK.
    EXPECT_EQ(sdk.calls.back(), "consent no");
    EXPECT_EQ(w->m_state, S::DataSettingsWarning);
    EXPECT_TRUE(ui->IsPrivacyPolicyWindowActive());

    // Keep my choice: completed with advertising refused.
    Tap(w->m_buttonsClose[0]);
    Frames(30);
    EXPECT_FALSE(ui->IsPrivacyPolicyWindowActive());
    EXPECT_TRUE(storage.seen);

    // From the banner: the data-settings page, then accept all closes with both given.
    w = Consent(true, S::DataSettingsManager);
    // A forced opening goes straight to the requested page, although the policy has been seen by
    // now.
    EXPECT_EQ(w->m_state, S::DataSettingsManager);
    Tap(w->m_buttonsAcceptAll[2]);
    Frames(30);
    EXPECT_TRUE(storage.analytics && storage.ads);
    EXPECT_EQ(sdk.calls.back(), "consent yes");
    EXPECT_FALSE(ui->IsPrivacyPolicyWindowActive());

    // A later start with both given: the window goes away at once.
    Consent(false, S::Welcome);
    EXPECT_FALSE(ui->IsPrivacyPolicyWindowActive());
    // Reopened from the banner it still shows its data-settings page.
    w = Consent(true, S::DataSettingsManager);
    EXPECT_TRUE(ui->IsPrivacyPolicyWindowActive());
    EXPECT_EQ(w->m_state, S::DataSettingsManager);
}

// Both flags are false from the start, so they only show that closing granted nothing. That
// closing counts as an answer is shown by the policy being marked as seen and by the refusal sent
// to the SDK.
TEST_F(WindowsTest, ClosingTheWelcomePageOnAFirstStartRefusesBoth) {
    kit::UIPrivacyPolicy* w = Consent(false, kit::PrivacyPolicyState::Welcome);
    ASSERT_TRUE(w);
    Tap(w->m_buttonsClose[1]);
    Frames(30);
    EXPECT_FALSE(storage.analytics);
    EXPECT_FALSE(storage.ads);
    EXPECT_TRUE(storage.seen);
    EXPECT_EQ(sdk.calls.back(), "consent no");
    EXPECT_FALSE(ui->IsPrivacyPolicyWindowActive());
}

}  // namespace
