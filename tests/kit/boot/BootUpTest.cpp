// The boot scene's loader on a manual clock of 1/60 s: the authored wait, then the main scene as soon as
// its load is done, with the bar full.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiImage.h"
#include "kit/boot/BootUp.h"

using namespace engine;

namespace {

/// Real seconds at which the main scene became active, -1 when it did not within 10 s.
float Boot(float delay, float smoothTime, bool smooth) {
    // Each call has a runtime of its own, so the time returned counts from the start of this run.
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    Ref<UiImage> bar;
    // The builder runs later, while the runtime steps, so the settings it captures by reference
    // must live as long as the loop below.
    runtime.Scenes().RegisterSceneBuilder("boot-test", [&](Scene&) {
        auto& image = GameObject::Create("Bar").AddComponent<UiImage>();
        bar.Reset(&image);
        auto& boot = GameObject::Create("BootUp").AddComponent<kit::BootUp>();
        boot.m_delayLoadScene = delay;
        boot.m_maxSmoothLoadingTime = smoothTime;
        boot.m_smooth = smooth;
        boot.m_loadingBar.Reset(&image);
    });
    runtime.Scenes().RegisterSceneBuilder("main-test", [](Scene&) { GameObject::Create("Main"); });
    // The order counts: index 0 is loaded here, and the boot component goes on to the scene after
    // it.
    runtime.Scenes().SetBuildList({"boot-test", "main-test"});
    EXPECT_TRUE(runtime.Scenes().LoadScene(0));
    // 600 frames of 1/60 s are the 10 s limit. The -1 returned after that fails the lower bound in
    // the caller.
    for (int frame = 0; frame < 600; ++frame) {
        runtime.Step();
        if (runtime.ActiveScene().Name() == "main-test")
            return static_cast<float>(Time::RealtimeSinceStartup());
    }
    return -1;
}

TEST(BootUp, MainSceneFollowsTheWaitAsSoonAsItsLoadIsDone) {
    // The last case has a smoothing time of 10 s after a wait of only 0.5 s, so a bar that delayed
    // the switch would miss the limit of 0.6 s by far.
    struct Case {
        float delay, smoothTime;
        bool smooth;
    } cases[] = {{2, 2, true}, {2, 2, false}, {0.5f, 10, true}};
    for (const Case& c : cases) {
        float activatedAt = Boot(c.delay, c.smoothTime, c.smooth);
        EXPECT_GE(activatedAt, c.delay) << "the authored wait stays";
        EXPECT_LE(activatedAt, c.delay + 0.1f) << "a finished load is not held back by the bar";
    }
}

TEST(BootUp, BarStaysEmptyThroughTheWaitAndIsFullAtActivation) {
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    Ref<UiImage> bar;
    runtime.Scenes().RegisterSceneBuilder("boot-test", [&](Scene&) {
        auto& image = GameObject::Create("Bar").AddComponent<UiImage>();
        // Starts partly filled, so that an empty bar after the first frame must be the component's
        // doing.
        image.SetFillAmount(0.7f);
        bar.Reset(&image);
        GameObject::Create("BootUp").AddComponent<kit::BootUp>().m_loadingBar.Reset(&image);
    });
    runtime.Scenes().RegisterSceneBuilder("main-test", [](Scene&) {});
    runtime.Scenes().SetBuildList({"boot-test", "main-test"});
    ASSERT_TRUE(runtime.Scenes().LoadScene(0));
    runtime.Step();  // builds the boot scene
    runtime.Step();  // its first frame
    EXPECT_EQ(bar->FillAmount(), 0.0f);
    float lastFill = 0;
    while (runtime.ActiveScene().Name() == "boot-test" && Time::RealtimeSinceStartup() < 10) {
        // Read before each step, because the step that switches scenes takes the bar away with the
        // boot scene. The last value kept is therefore the one shown just before the switch.
        lastFill = bar->FillAmount();
        runtime.Step();
    }
    EXPECT_EQ(lastFill, 1.0f);
}

}  // namespace
