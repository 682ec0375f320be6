#pragma once
// Input recording and replay, so any run can be driven by a script and any bug reproduced.
// Plain text, one event per line, '#' starts a comment:
//   FRAME key NAME down|up          (SDL key names: F5, Escape, R; an unknown name is an error)
//   FRAME pointer X Y down|move|up  (drawable pixels from the bottom-left corner)
// A comment line "# seed N" gives the random seed the recording was made with.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/math/Math.h"

namespace app {

struct InputEvent {
    int64_t frame = 0;
    bool isKey = false;
    std::string key;
    engine::Vec2 position{0};
    int phase = 0;  // pointer: 0 down, 1 move, 2 up; key: 0 down, 2 up
};

struct InputScript {
    std::vector<InputEvent> events;  ///< by frame; events of one frame keep their order
    std::optional<uint64_t> seed;
};

/// Parses a script. Returns nullopt and sets `error` ("line N: ...") on the first bad line.
std::optional<InputScript> ParseInputScript(const std::string& text, std::string& error);
std::string FormatInputEvent(const InputEvent& e);

/// Feeds a script into the input queue at the start of each frame. Add it before the renderer, whose
/// BeginFrame applies the queue.
class ReplayModule final : public engine::EngineModule {
  public:
    explicit ReplayModule(std::vector<InputEvent> events) : m_events(std::move(events)) {}
    void BeginFrame() override;

  private:
    std::vector<InputEvent> m_events;
    size_t m_next = 0;
};

/// Writes what the player did each frame, as the script format.
class RecordModule final : public engine::EngineModule {
  public:
    /// Starts the file with its header and "# seed N".
    RecordModule(const std::string& path, uint64_t seed);
    bool Ok() const { return static_cast<bool>(m_out); }
    void Render() override;  // input of this frame is final by then

  private:
    std::ofstream m_out;
    engine::Vec2 m_lastPointer{-1};
};

}  // namespace app
