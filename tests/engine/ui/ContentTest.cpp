/*
 * Checks that calls written in JSON content reach methods of components. A window template is
 * parsed, instantiated under a canvas and tapped, and the counters on the objects show which one
 * was called. Methods are found by name through the registrations near the top, so a method has to
 * be registered before content can name it. The remaining tests cover calls that are rejected at
 * load time and calls whose target is destroyed before the press.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Toggle.h"

using namespace engine;
using test::UiTest;

namespace uitest {

/// Receives calls bound in content.
class UiCounter final : public Component {
  public:
    int m_count = 0;
    bool m_last = false;
    static void Reflect(TypeBuilder<UiCounter>& t) { t.Field("m_count", &UiCounter::m_count); }
    void Increment() { ++m_count; }
    // Gets its number from the "arg" entry of the call in the content.
    void Add(int n) { m_count += n; }
    void Remember(bool on) { m_last = on; }
};

}  // namespace uitest

// Content refers to this type as "UiCounter", without the namespace.
ENGINE_REGISTER_COMPONENT(uitest::UiCounter);
ENGINE_REGISTER_METHOD(uitest::UiCounter, Increment);
ENGINE_REGISTER_METHOD(uitest::UiCounter, Add);
ENGINE_REGISTER_METHOD(uitest::UiCounter, Remember);

namespace {

using uitest::UiCounter;

// An empty target means the window itself, which holds the counter, and not the button. The first
// call leaves out the component and is matched by its method name alone. One click on Ok runs both
// calls in turn: 1 + 10 = 11.
const char* kWindow = R"({
  "name": "Window",
  "components": [{"type": "RectTransform", "m_sizeDelta": [600, 400]}, {"type": "UiCounter"}],
  "children": [
    {"name": "Ok", "components": [
      {"type": "RectTransform", "m_anchoredPosition": [-100, 0], "m_sizeDelta": [150, 80]},
      {"type": "UiImage", "m_color": "#3080FF"},
      {"type": "Button", "onClick": [{"target": "", "method": "Increment"},
                                     {"target": "", "component": "UiCounter", "method": "Add", "arg": 10}]}]},
    {"name": "Sound", "components": [
      {"type": "RectTransform", "m_anchoredPosition": [100, 0], "m_sizeDelta": [80, 80]},
      {"type": "UiImage"},
      {"type": "Toggle", "m_isOn": false, "onValueChanged": [{"target": "", "method": "Remember"}]}]}
  ]
})";

// The result is null when the content is rejected; the reasons are then in ctx. The text itself
// must be valid JSON, since it is parsed before the template sees it.
std::shared_ptr<Template> Parse(const char* text, LoadContext& ctx) {
    return Template::FromJson("test/window", Json::parse(text), ctx);
}

TEST_F(UiTest, ContentBindsButtonsAndTogglesToNamedMethods) {
    Canvas& canvas = MakeCanvas();
    LoadContext ctx("test/window");
    auto tmpl = Parse(kWindow, ctx);
    // Asks for the first error only if there is one, as indexing an empty list is undefined.
    ASSERT_TRUE(tmpl) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].ToString());
    GameObject& window = Instantiate(*tmpl, &canvas.GetTransform());
    // Cloned from the live window and not from the template, so its calls have to be redirected
    // from the window to the clone.
    GameObject& copy = Instantiate(window, &canvas.GetTransform());  // clones call their own copies
    // Moves the copy 300 units up. The buttons are 80 high, so taps at y 540 and y 840 each reach
    // a single window's button.
    copy.GetTransform().SetLocalPosition({0, 300, 0});
    Frames(1);
    auto& counter = *window.GetComponent<UiCounter>();
    auto& copyCounter = *copy.GetComponent<UiCounter>();

    // The canvas centre is at (960, 540), and Ok sits 100 to the left of it.
    Tap({960 - 100, 540});
    EXPECT_EQ(counter.m_count, 11);
    Tap({960 + 100, 540});
    EXPECT_TRUE(counter.m_last);  // the toggle's new value is the call's argument
    EXPECT_EQ(copyCounter.m_count, 0);
    Tap({960 - 100, 840});
    EXPECT_EQ(copyCounter.m_count, 11);
    EXPECT_EQ(counter.m_count, 11);
}

TEST(UiContentTest, BadCallsAreLoadErrorsWithTheirPath) {
    struct Case {
        const char* call;
        const char* message;
    };
    // A missing "target" is an error, while an empty one is valid and names the object itself.
    // "Missing" names a child that does not exist, and the last entry is a string where an object
    // is expected.
    const Case cases[] = {
        {R"({"target": "", "method": "NoSuchMethod"})", "no method \"NoSuchMethod\""},
        {R"({"target": "", "component": "NoSuchType", "method": "Increment"})", "unknown component"},
        {R"({"method": "Increment"})", "needs a \"target\""},
        {R"({"target": "Missing", "method": "Increment"})", "Missing"},
        {R"("Increment")", "expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Puts the call into the list of the second component, which is why the error path checked
        // below contains /components/1.
        std::string text = std::string(R"({"name": "W", "components": [{"type": "UiCounter"},
            {"type": "Button", "onClick": [)") +
                           c.call + "]}]}";
        LoadContext ctx("test/bad");
        auto tmpl = Parse(text.c_str(), ctx);
        EXPECT_FALSE(tmpl);
        ASSERT_FALSE(ctx.Errors().empty());
        std::string all;
        // Joins the errors because the expected text may be in any of them.
        for (auto& e : ctx.Errors()) all += e.ToString() + "\n";
        EXPECT_NE(all.find(c.message), std::string::npos) << all;
        EXPECT_NE(all.find("/components/1/onClick"), std::string::npos) << all;
    }
}

TEST_F(UiTest, CallOnADestroyedTargetIsSkipped) {
    Canvas& canvas = MakeCanvas();
    GameObject& target = GameObject::Create("Target", canvas.GetTransform());
    target.AddComponent<UiCounter>();
    GameObject& go = GameObject::Create("Button", canvas.GetTransform());
    auto& button = go.AddComponent<Button>();
    // Built in code, without a template. The empty component name works like the left-out
    // "component" in the window above.
    button.onClick.Calls().push_back({Ref<GameObject>(target), "", "Increment", {}, false});
    button.Press();
    EXPECT_EQ(target.GetComponent<UiCounter>()->m_count, 1);
    Destroy(target);
    // Destruction takes effect at the end of a frame, so one has to pass before the target counts
    // as gone.
    Frames(1);
    // Created just before the second press, so that earlier log lines cannot fail the test.
    LogCapture log;
    button.Press();  // nothing to call, nothing logged, no crash
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
