// The slider: the pointer's place along it sets the value, within the range, and the fill follows.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/Slider.h"

using namespace engine;

namespace {

// Builds a slider with a range of 10 to 20 over 400 pixels, so each 40 pixels are worth 1. The
// listener stores the reported values in calls, in order.
class SliderTest : public test::UiTest {
  protected:
    SliderTest() : canvas(MakeCanvas()) {
        // 400 pixels wide from x 760 to 1160, centred on the 1920 x 1080 screen.
        RectTransform& rt = MakeBox(canvas.GetTransform(), "slider", {0, 0}, {400, 40});
        AddImage(rt);
        fill = &MakeRect(rt.GetTransform(), "fill", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
        slider = &rt.GetGameObject().AddComponent<Slider>();
        slider->m_minValue = 10;
        slider->m_maxValue = 20;
        slider->m_fillRect.Reset(fill);
        slider->onValueChanged.AddListener([this](float v) { calls.push_back(v); });
        // One frame lets the new objects start and be laid out before a test sends input.
        Frames(1);
    }
    Canvas& canvas;
    RectTransform* fill = nullptr;
    Slider* slider = nullptr;
    std::vector<float> calls;
};

TEST_F(SliderTest, PressAndDragSetTheValueFromThePointerClampedToTheEnds) {
    // (860 - 760) / 400 = 0.25, and 10 + 0.25 * 10 = 12.5.
    Tap({860, 540});  // a quarter along
    EXPECT_FLOAT_EQ(slider->Value(), 12.5f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.25f);
    Gesture({960, 540}, {{1060, 545}, {1900, 550}});  // dragged past the right end
    EXPECT_FLOAT_EQ(slider->Value(), 20.0f);
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 1.0f);
    // The first report comes from the tap, so the setup itself must not have notified anyone.
    EXPECT_EQ(calls.front(), 12.5f);
    EXPECT_EQ(calls.back(), 20.0f);

    slider->SetInteractable(false);
    Tap({860, 540});
    EXPECT_FLOAT_EQ(slider->Value(), 20.0f) << "a slider that cannot be used keeps its value";
}

TEST_F(SliderTest, SetValueClampsRoundsAndIgnoresWhatIsNotANumber) {
    struct Case {
        bool whole;
        float set, expected;
    } cases[] = {{false, 15.25f, 15.25f},
                 {false, 99, 20},
                 {false, -5, 10},
                 {true, 15.6f, 16},
                 {false, NAN, 16}};  // NaN keeps the previous value
    // The rows share one slider and depend on their order: the NaN row expects the 16 left by the
    // row before it.
    for (const Case& c : cases) {
        slider->m_wholeNumbers = c.whole;
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.set;
    }
    calls.clear();
    slider->SetValueWithoutNotify(11);
    // The value is already 11, so even the notifying setter stays quiet. The fill still moved with
    // the quiet set, to (11 - 10) / 10 = 0.1.
    slider->SetValue(11);
    EXPECT_TRUE(calls.empty()) << "quiet sets and unchanged values tell nobody";
    EXPECT_FLOAT_EQ(fill->AnchorMax().x, 0.1f);
}

}  // namespace
