#pragma once
// Pointer, keys and screen size, as static queries for the current frame. Main thread only.
//
// Mouse and touch are one primary pointer: the left mouse button, or the first finger that touches (other
// fingers are ignored until it lifts). Positions are drawable pixels from the bottom-left corner, y up.
//
// Events (from the window's SDL pump or injected by tests and replays) queue up and take effect together
// at the next NewFrame(), which the render module calls at the start of every frame. "Went down" and "went
// up" are true for exactly the frame in which the change took effect; a press and release inside one frame
// gives both, with the pointer no longer held.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Math.h"

union SDL_Event;

namespace engine {

enum class PointerPhase { Down, Move, Up };

class Input {
  public:
    static Vec2 PointerPosition();
    /// Movement of the pointer during this frame, in pixels (y up).
    static Vec2 PointerDelta();
    /// The primary pointer is pressed.
    static bool GetPointer();
    static bool GetPointerDown();
    static bool GetPointerUp();
    /// The pointer came from a finger rather than the mouse.
    static bool PointerIsTouch();
    /// Fingers touching the screen this frame, the primary pointer's included (0 with a mouse).
    static int FingerCount();

    /// Keys by SDL name, case-insensitive: "F9", "R", "Escape", "Space", "Left Shift".
    static bool GetKey(std::string_view name);
    static bool GetKeyDown(std::string_view name);
    static bool GetKeyUp(std::string_view name);

    /// Drawable size in pixels.
    static IVec2 ScreenSize();
    static int ScreenWidth() { return ScreenSize().x; }
    static int ScreenHeight() { return ScreenSize().y; }

    // Feeding input -------------------------------------------------------------------------------------
    /// Queues a pointer event at `position` (drawable pixels, bottom-left origin, y up).
    static void InjectPointer(Vec2 position, PointerPhase phase, bool touch = false);
    /// Sets the fingers on the screen from the next frame on (tests; windows count SDL's finger events).
    static void InjectFingerCount(int count);
    /// Queues a key change by SDL name.
    static void InjectKey(std::string_view name, bool down);
    static void SetScreenSize(IVec2 size);
    /// Starts a frame: clears this frame's edges, then applies every queued event in order.
    static void NewFrame();
    /// Forgets every state and queued event (tests, scene restarts).
    static void Reset();

    /// Turns one SDL mouse, finger or key event into queued input. Window coordinates (y down, points)
    /// become drawable pixels (y up). Returns false for events that are not input.
    static bool QueueSdlEvent(const SDL_Event& event, IVec2 windowSize, IVec2 drawableSize);
};

}  // namespace engine
