/*
 * Checks that the drawing area moves its point with a held pointer, clamps it to the area's
 * rectangle and ignores the pointer once released. Injected pointer input takes effect in the next
 * frame, so positions are read after Frames(1).
 */
#include "game/ui/UIFakeDrawingArea.h"

#include <gtest/gtest.h>

#include "engine/ui/UiFixture.h"

namespace {

using engine::Input;
using engine::PointerPhase;
using engine::Vec2;

class FakeDrawingAreaTest : public test::UiTest {};

TEST_F(FakeDrawingAreaTest, ThePointFollowsTheHeldPointerClampedIntoTheArea) {
    engine::Canvas& canvas = MakeCanvas();
    auto& area = MakeBox(canvas.GetTransform(), "Area", {0, 0}, {400, 200});  // x 760..1160, y 440..640
    auto& point = engine::GameObject::Create("Point");
    auto& drawing = area.GetGameObject().AddComponent<game::UIFakeDrawingArea>();
    drawing.m_point = &point;
    Frames(1);
    // The axes clamp separately: at (100, 500) only x is pulled in, to 760.
    struct Case {
        Vec2 pointer, expected;
    } cases[] = {{{900, 500}, {900, 500}}, {{100, 500}, {760, 500}}, {{2000, 1000}, {1160, 640}}};
    Input::InjectPointer({900, 500}, PointerPhase::Down);
    for (const Case& c : cases) {
        Input::InjectPointer(c.pointer, PointerPhase::Move);
        Frames(1);
        EXPECT_NEAR(point.GetTransform().Position().x, c.expected.x, 1e-3) << c.pointer.x;
        EXPECT_NEAR(point.GetTransform().Position().y, c.expected.y, 1e-3) << c.pointer.y;
    }
    Input::InjectPointer({900, 500}, PointerPhase::Up);
    Frames(1);
    Input::InjectPointer({800, 450}, PointerPhase::Move);
    Frames(1);
    // The pointer's last place, x 800, lies inside the area, so a point still following would have
    // left 1160.
    EXPECT_NEAR(point.GetTransform().Position().x, 1160, 1e-3) << "a released pointer moves nothing";
}

}  // namespace
