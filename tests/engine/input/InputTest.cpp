/*
 * Feeds hand-built SDL events and injected ones into the static Input state and checks what its
 * queries report. Sending an event only queues it; Input::NewFrame applies the queue, so the tests
 * send, step and then assert. That state outlives a test, so the fixture resets it and sets the
 * screen size before each one. Mouse positions arrive in window points with y down and come out in
 * drawable pixels with y up, hence the doubled and flipped numbers.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "engine/input/Input.h"

using namespace engine;

namespace {

class InputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Input::Reset();
        Input::SetScreenSize({800, 600});
    }
    // A window of 400 x 300 points on an 800 x 600 drawable (a 2x display).
    void Sdl(SDL_Event e) { Input::QueueSdlEvent(e, {400, 300}, {800, 600}); }
    static SDL_Event Motion(int x, int y, Uint32 which = 0) {
        // Zeroing the event leaves its relative motion at 0, so an expected delta has to come from
        // the difference between positions.
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
        return e;
    }
    static SDL_Event Button(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
        return e;
    }
    // Touch coordinates are fractions of the window from 0 to 1 with y growing downwards, unlike
    // the points that Motion and Button take.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
};

TEST_F(InputTest, MovingTheMouseUpGivesPositiveDy) {
    Sdl(Motion(100, 200));
    // Steps once so that (100, 200) becomes the starting position; the next frame's delta then
    // covers just the second motion.
    Input::NewFrame();
    Sdl(Motion(100, 150));  // SDL y shrinks going up
    Input::NewFrame();
    EXPECT_GT(Input::PointerDelta().y, 0);
    EXPECT_EQ(Input::PointerDelta(), Vec2(0, 100)) << "50 points are 100 drawable pixels";
}

TEST_F(InputTest, PositionsAreDrawablePixelsFromTheBottomLeft) {
    Sdl(Motion(0, 299));  // bottom-left point of the window
    Input::NewFrame();
    EXPECT_EQ(Input::PointerPosition(), Vec2(0, 0));
    Sdl(Motion(399, 0));  // top-right
    Input::NewFrame();
    // x is 399 * 2 = 798, and y counts up from the last row: (299 - 0) * 2 = 598.
    EXPECT_EQ(Input::PointerPosition(), Vec2(798, 598));
    EXPECT_EQ(Input::ScreenSize(), IVec2(800, 600));
}

TEST_F(InputTest, PressAndReleaseAreEdgesOfOneFrame) {
    Sdl(Button(SDL_MOUSEBUTTONDOWN, 10, 10));
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_FALSE(Input::GetPointerUp());
    Input::NewFrame();
    EXPECT_FALSE(Input::GetPointerDown()) << "went down only in its frame";
    EXPECT_TRUE(Input::GetPointer());
    Sdl(Button(SDL_MOUSEBUTTONUP, 10, 10));
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    // A tap inside one frame shows both edges and ends released.
    Sdl(Button(SDL_MOUSEBUTTONDOWN, 20, 20));
    Sdl(Button(SDL_MOUSEBUTTONUP, 20, 20));
    // Both events apply in one step, so the edges cannot come from comparing the held state of two
    // frames: it is released before and after.
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_FALSE(Input::GetPointer());
    // Other buttons are not the primary pointer.
    Sdl(Button(SDL_MOUSEBUTTONDOWN, 20, 20, SDL_BUTTON_RIGHT));
    Input::NewFrame();
    EXPECT_FALSE(Input::GetPointerDown());
}

TEST_F(InputTest, PressDoesNotCountAsMovement) {
    Sdl(Motion(10, 10));
    Input::NewFrame();
    // The press lands at (200, 100), far from the last motion at (10, 10). If that jump counted, a
    // click elsewhere would look like a drag.
    Sdl(Button(SDL_MOUSEBUTTONDOWN, 200, 100));
    Input::NewFrame();
    EXPECT_EQ(Input::PointerDelta(), Vec2(0, 0));
}

TEST_F(InputTest, FirstFingerIsThePrimaryPointer) {
    Sdl(Finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f));
    Sdl(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger is ignored
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::PointerIsTouch());
    // x is 0.25 * 800 = 200 and y is (1 - 0.75) * 600 = 150; finger 8 must not move it.
    EXPECT_EQ(Input::PointerPosition(), Vec2(200, 150));
    Sdl(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    Sdl(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    // If this copy were taken as a real left-button release, it would end the press that finger 7
    // still holds.
    Sdl(Button(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // SDL's mouse copy of a touch
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointer());
    EXPECT_EQ(Input::PointerPosition(), Vec2(200, 150));
    Sdl(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
    Sdl(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    // The move and the lift share a frame, and the lift must not swallow the move: y goes from 150
    // to (1 - 0.5) * 600 = 300.
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_EQ(Input::PointerDelta(), Vec2(0, 150)) << "finger moving up the screen";
}

TEST_F(InputTest, EveryFingerOnTheScreenIsCountedFromTheNextFrame) {
    for (SDL_FingerID id : {1, 2, 3, 4}) Sdl(Finger(SDL_FINGERDOWN, id, 0.2f * static_cast<float>(id), 0.5f));
    EXPECT_EQ(Input::FingerCount(), 0) << "events take effect at the next frame";
    Input::NewFrame();
    EXPECT_EQ(Input::FingerCount(), 4);
    Sdl(Finger(SDL_FINGERUP, 3, 0.6f, 0.5f));
    Sdl(Finger(SDL_FINGERUP, 1, 0.2f, 0.5f));  // the primary pointer's finger
    Input::NewFrame();
    EXPECT_EQ(Input::FingerCount(), 2);
    // Finger 1 went down first, so lifting it ends the primary press even though fingers 2 and 4
    // are still down.
    EXPECT_TRUE(Input::GetPointerUp());
    // Three lifts arrive for two fingers, so the count has to follow known ids; plain subtraction
    // would end at -1.
    for (SDL_FingerID id : {2, 4, 9}) Sdl(Finger(SDL_FINGERUP, id, 0.5f, 0.5f));  // 9 never went down
    Input::NewFrame();
    EXPECT_EQ(Input::FingerCount(), 0);
}

TEST_F(InputTest, KeysByNameIgnoringCase) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_F9;
    Sdl(e);
    Input::NewFrame();
    EXPECT_TRUE(Input::GetKeyDown("F9"));
    EXPECT_TRUE(Input::GetKey("f9"));
    // SDL marks the repeated key-down events of a held key this way.
    e.key.repeat = 1;
    Sdl(e);
    Input::NewFrame();
    EXPECT_FALSE(Input::GetKeyDown("F9")) << "key repeat is not a new press";
    e.type = SDL_KEYUP;
    e.key.repeat = 0;
    Sdl(e);
    Input::NewFrame();
    EXPECT_TRUE(Input::GetKeyUp("F9"));
    EXPECT_FALSE(Input::GetKey("F9"));
}

TEST_F(InputTest, InjectedEventsWorkLikeRealOnes) {
    Input::InjectPointer({100, 100}, PointerPhase::Down);
    Input::InjectKey("R", true);
    EXPECT_FALSE(Input::GetPointer()) << "queued until the next frame";
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointerDown());
    EXPECT_TRUE(Input::GetKeyDown("r"));
    // Injected positions are already drawable pixels with y up, so they are neither scaled nor
    // flipped: (130, 90) - (100, 100) = (30, -10).
    Input::InjectPointer({130, 90}, PointerPhase::Move);
    Input::NewFrame();
    EXPECT_EQ(Input::PointerDelta(), Vec2(30, -10));
    Input::InjectPointer({130, 90}, PointerPhase::Up);
    Input::InjectKey("R", false);
    Input::NewFrame();
    EXPECT_TRUE(Input::GetPointerUp());
    EXPECT_TRUE(Input::GetKeyUp("R"));
    Input::InjectPointer({0, 0}, PointerPhase::Up);  // releasing twice is harmless
    Input::NewFrame();
    EXPECT_FALSE(Input::GetPointerUp());
}

}  // namespace
