/*
 * Collects pointer and key events in a queue and applies them as one batch, so pointer and key
 * queries give the same answers between two NewFrame calls. QueueSdlEvent translates window events
 * and passes them to the same Inject functions that tests call; NewFrame then replays the queue in
 * order, updating what is held and which edges happened. Everything lives in one State object
 * without a lock. Screen size bypasses the queue and changes at once.
 */
#include "engine/input/Input.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <vector>

namespace engine {

namespace {

// Used both when a key is queued and when it is queried, which is what makes names
// case-insensitive. The unsigned char cast is needed because std::tolower is undefined for the
// negative values a plain char can hold.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct QueuedEvent {
    enum class Kind { Pointer, Key } kind = Kind::Pointer;
    PointerPhase phase = PointerPhase::Move;
    Vec2 position{0};
    bool touch = false;
    std::string key;
    bool down = false;
};

struct State {
    Vec2 position{0};
    // Where PointerDelta measures from: the position at the start of the frame, or the press point
    // if a press took effect in it.
    Vec2 frameStart{0};
    bool held = false, wentDown = false, wentUp = false, touch = false;
    std::set<std::string> keys, keysDown, keysUp;
    IVec2 screen{1280, 720};
    std::vector<QueuedEvent> queue;
    std::vector<QueuedEvent> applying;  // the events NewFrame is applying
    // SDL finger id of the primary pointer, when a finger holds it.
    bool fingerActive = false;
    int64_t fingerId = 0;
    // Fingers on the screen: as the events left them, and as this frame sees it.
    int fingersQueued = 0, fingers = 0;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

Vec2 Input::PointerPosition() {
    return S().position;
}
Vec2 Input::PointerDelta() {
    return S().position - S().frameStart;
}
bool Input::GetPointer() {
    return S().held;
}
bool Input::GetPointerDown() {
    return S().wentDown;
}
bool Input::GetPointerUp() {
    return S().wentUp;
}
bool Input::PointerIsTouch() {
    return S().touch;
}
bool Input::GetKey(std::string_view name) {
    return S().keys.count(Lower(name)) > 0;
}
bool Input::GetKeyDown(std::string_view name) {
    return S().keysDown.count(Lower(name)) > 0;
}
bool Input::GetKeyUp(std::string_view name) {
    return S().keysUp.count(Lower(name)) > 0;
}
IVec2 Input::ScreenSize() {
    return S().screen;
}

void Input::SetScreenSize(IVec2 size) {
    // Kept at 1 or more, so code that divides by width or height never divides by zero.
    S().screen = {std::max(1, size.x), std::max(1, size.y)};
}

void Input::InjectPointer(Vec2 position, PointerPhase phase, bool touch) {
    QueuedEvent e;
    e.kind = QueuedEvent::Kind::Pointer;
    e.phase = phase;
    e.position = position;
    e.touch = touch;
    S().queue.push_back(std::move(e));
}

void Input::InjectKey(std::string_view name, bool down) {
    // SDL gives an empty name for keys it does not know; storing those would make them all share
    // one entry.
    if (name.empty()) return;
    QueuedEvent e;
    e.kind = QueuedEvent::Kind::Key;
    e.key = Lower(name);
    e.down = down;
    S().queue.push_back(std::move(e));
}

int Input::FingerCount() {
    return S().fingers;
}

void Input::InjectFingerCount(int count) {
    S().fingersQueued = std::max(0, count);
}

void Input::NewFrame() {
    State& s = S();
    s.wentDown = s.wentUp = false;
    s.keysDown.clear();
    s.keysUp.clear();
    // Must be read before the queue is applied, or the delta would lose this frame's movement.
    s.frameStart = s.position;
    s.fingers = s.fingersQueued;
    // Swapping with a cleared second buffer keeps both capacities: queuing input does not allocate.
    std::vector<QueuedEvent>& events = s.applying;
    events.clear();
    events.swap(s.queue);
    for (const QueuedEvent& e : events) {
        if (e.kind == QueuedEvent::Kind::Pointer) {
            s.position = e.position;
            // A second Down while held only moves the pointer. Example: Down at (10,10), Move to
            // (30,10) and Up at (30,10) in one batch set both edges, leave held false and give a
            // delta of (20,0).
            if (e.phase == PointerPhase::Down && !s.held) {
                s.held = true;
                s.wentDown = true;
                s.touch = e.touch;
                // A press teleports the pointer; it is not movement.
                s.frameStart = e.position;
            } else if (e.phase == PointerPhase::Up && s.held) {
                s.held = false;
                s.wentUp = true;
            }
        } else if (e.down) {
            // The insert succeeds only for a key that was not held, so repeated downs give no
            // second edge. Likewise, releasing a key that is not held gives no up edge.
            if (s.keys.insert(e.key).second) s.keysDown.insert(e.key);
        } else if (s.keys.erase(e.key) > 0) {
            s.keysUp.insert(e.key);
        }
    }
}

void Input::Reset() {
    IVec2 screen = S().screen;
    S() = State{};
    S().screen = screen;
}

bool Input::QueueSdlEvent(const SDL_Event& ev, IVec2 windowSize, IVec2 drawableSize) {
    State& s = S();
    // Drawable pixels per window point, 2 for a 1280-point window with 2560 pixels. An empty
    // window falls back to 1 instead of dividing by zero.
    const float sx = windowSize.x > 0 ? static_cast<float>(drawableSize.x) / windowSize.x : 1.0f;
    const float sy = windowSize.y > 0 ? static_cast<float>(drawableSize.y) / windowSize.y : 1.0f;
    // SDL counts rows from the top; we count from the bottom.
    auto fromWindow = [&](int x, int y) {
        // The flip happens in window points, before scaling: in a 720-point window the bottom row
        // y = 719 becomes 0.
        return Vec2(static_cast<float>(x) * sx, static_cast<float>(windowSize.y - 1 - y) * sy);
    };
    // SDL reports fingers as fractions of the window with y down: (0.5, 0.25) on a 1000x800
    // drawable becomes (500, 600).
    auto fromFinger = [&](float x, float y) {
        return Vec2(x * static_cast<float>(drawableSize.x), (1.0f - y) * static_cast<float>(drawableSize.y));
    };
    // Returning true means the event is of a handled kind, even where it is deliberately ignored.
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches arrive as finger events; SDL's mouse copies of them would count twice.
            if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) return true;
            InjectPointer(fromWindow(ev.button.x, ev.button.y),
                          ev.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up);
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID || s.fingerActive) return true;
            InjectPointer(fromWindow(ev.motion.x, ev.motion.y), PointerPhase::Move);
            return true;
        case SDL_FINGERDOWN:
            // Counted before the primary check, so extra fingers show up in FingerCount although
            // they never move the pointer.
            ++s.fingersQueued;
            if (s.fingerActive) return true;
            s.fingerActive = true;
            s.fingerId = ev.tfinger.fingerId;
            InjectPointer(fromFinger(ev.tfinger.x, ev.tfinger.y), PointerPhase::Down, true);
            return true;
        case SDL_FINGERMOTION:
            if (!s.fingerActive || ev.tfinger.fingerId != s.fingerId) return true;
            InjectPointer(fromFinger(ev.tfinger.x, ev.tfinger.y), PointerPhase::Move, true);
            return true;
        case SDL_FINGERUP:
            // The floor covers a lift whose touch was never counted, for example after Reset.
            s.fingersQueued = std::max(0, s.fingersQueued - 1);
            if (!s.fingerActive || ev.tfinger.fingerId != s.fingerId) return true;
            // Fingers still on the screen do not take over, since their ids differ from the stored
            // one; the next new touch becomes primary.
            s.fingerActive = false;
            InjectPointer(fromFinger(ev.tfinger.x, ev.tfinger.y), PointerPhase::Up, true);
            return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (ev.key.repeat) return true;
            InjectKey(SDL_GetKeyName(ev.key.keysym.sym), ev.type == SDL_KEYDOWN);
            return true;
        default:
            return false;
    }
}

}  // namespace engine
