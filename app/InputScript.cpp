/*
 * Reads, plays back and writes a text script of key and pointer events. ParseInputScript checks
 * every line and returns the events sorted by frame; ReplayModule walks that list with a cursor
 * and injects what is due; RecordModule watches the live input and writes it through
 * FormatInputEvent in the syntax the parser accepts. Both modules take their frame numbers from
 * Time::FrameCount, which is what lets a recording line up with its replay.
 */
#include "app/InputScript.h"

#include <SDL2/SDL.h>

#include <charconv>
#include <sstream>

#include "engine/core/Format.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace app {

namespace {

// SDL knows its key names without being initialised.
bool IsKeyName(const std::string& name) {
    return SDL_GetKeyFromName(name.c_str()) != SDLK_UNKNOWN;
}

// "seed N" in a comment: true and the seed, false when the comment is about something else, and an error
// for a seed that is not a whole number.
bool SeedComment(const std::string& comment, std::optional<uint64_t>& seed, bool& bad) {
    // The result only says that the comment is about a seed; whether it is usable is in bad, so
    // the caller needs both. "seed 42" sets the seed, "seed 42 x" and a lone "seed" are bad, and
    // "seeds 42" is an ordinary comment.
    std::istringstream cs(comment);
    std::string word, number, extra;
    if (!(cs >> word) || word != "seed") return false;
    uint64_t value = 0;
    bad = !(cs >> number) || static_cast<bool>(cs >> extra);
    if (!bad) {
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
        bad = ec != std::errc() || end != number.data() + number.size();
    }
    if (!bad) seed = value;
    return true;
}

}  // namespace

std::optional<InputScript> ParseInputScript(const std::string& text, std::string& error) {
    InputScript script;
    std::vector<InputEvent>& events = script.events;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // The comment is handled before the event in front of it, so a seed may also follow an
        // event on the same line. If several are given, the last one stays.
        if (auto hash = line.find('#'); hash != std::string::npos) {
            bool bad = false;
            if (SeedComment(line.substr(hash + 1), script.seed, bad) && bad) {
                error = engine::Format("line {0}: expected \"# seed N\" with a whole number", lineNo);
                return std::nullopt;
            }
            line.erase(hash);
        }
        std::istringstream ls(line);
        std::string kind;
        InputEvent e;
        if (!(ls >> e.frame)) {
            std::string rest;
            // The failed read has left ls unusable, so a fresh stream looks at the line again to
            // tell an empty one from text that is not a number.
            if (std::istringstream(line) >> rest) {
                error = engine::Format("line {0}: expected a frame number", lineNo);
                return std::nullopt;
            }
            continue;  // blank or comment
        }
        std::string phase;
        if (!(ls >> kind) || e.frame < 0) {
            error = engine::Format("line {0}: expected \"FRAME key ...\" or \"FRAME pointer ...\"", lineNo);
            return std::nullopt;
        }
        if (kind == "key") {
            e.isKey = true;
            // Words end at white space, so a key name has to be a single word.
            if (!(ls >> e.key >> phase) || (phase != "down" && phase != "up")) {
                error = engine::Format("line {0}: expected \"FRAME key NAME down|up\"", lineNo);
                return std::nullopt;
            }
            if (!IsKeyName(e.key)) {
                error = engine::Format("line {0}: unknown key \"{1}\"", lineNo, e.key);
                return std::nullopt;
            }
            // Keys use the same numbers as the pointer, skipping 1, because FormatInputEvent looks
            // both up in one table.
            e.phase = phase == "down" ? 0 : 2;
        } else if (kind == "pointer") {
            if (!(ls >> e.position.x >> e.position.y >> phase) ||
                (phase != "down" && phase != "move" && phase != "up")) {
                error = engine::Format("line {0}: expected \"FRAME pointer X Y down|move|up\"", lineNo);
                return std::nullopt;
            }
            e.phase = phase == "down" ? 0 : phase == "move" ? 1 : 2;
        } else {
            error = engine::Format("line {0}: unknown event \"{1}\"", lineNo, kind);
            return std::nullopt;
        }
        std::string extra;
        if (ls >> extra) {
            error = engine::Format("line {0}: unexpected \"{1}\"", lineNo, extra);
            return std::nullopt;
        }
        events.push_back(e);
    }
    // The replay stops at the first event that is not yet due, so it needs this order. An unstable
    // sort could put an "up" before the "down" of the same frame.
    std::stable_sort(events.begin(), events.end(), [](auto& a, auto& b) { return a.frame < b.frame; });
    return script;
}

std::string FormatInputEvent(const InputEvent& e) {
    static const char* phases[] = {"down", "move", "up"};
    // phase is used as an index and must be 0, 1 or 2.
    if (e.isKey) return engine::Format("{0} key {1} {2}", e.frame, e.key, phases[e.phase]);
    return engine::Format("{0} pointer {1:0} {2:0} {3}", e.frame, e.position.x, e.position.y,
                          phases[e.phase]);
}

void ReplayModule::BeginFrame() {
    int64_t frame = engine::Time::FrameCount();
    // With events at frames 3, 3 and 5, frame 3 injects two, frame 4 none and frame 5 the last.
    // Comparing with <= also delivers events whose frame has already passed, instead of getting
    // stuck on them.
    while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
        const InputEvent& e = m_events[m_next++];
        if (e.isKey)
            engine::Input::InjectKey(e.key, e.phase == 0);
        else
            engine::Input::InjectPointer(e.position, e.phase == 0   ? engine::PointerPhase::Down
                                                     : e.phase == 1 ? engine::PointerPhase::Move
                                                                    : engine::PointerPhase::Up);
    }
}

RecordModule::RecordModule(const std::string& path, uint64_t seed) : m_out(path) {
    if (m_out)
        m_out << "# sliceway input recording: FRAME key NAME down|up / FRAME pointer X Y down|move|up\n"
              << "# seed " << seed << '\n';
}

void RecordModule::Render() {
    // Also ends the recording after a failed write, since the stream then stays in its error
    // state.
    if (!m_out) return;
    int64_t frame = engine::Time::FrameCount();
    // Only these keys are recorded; any other key that should show up in replays has to be added
    // here.
    static const char* keys[] = {"F5", "F6", "F7", "F9", "F3", "F11", "Escape", "R", "Space", "Return"};
    for (const char* k : keys) {
        if (engine::Input::GetKeyDown(k)) m_out << FormatInputEvent({frame, true, k, {}, 0}) << '\n';
        if (engine::Input::GetKeyUp(k)) m_out << FormatInputEvent({frame, true, k, {}, 2}) << '\n';
    }
    engine::Vec2 p = engine::Input::PointerPosition();
    if (engine::Input::GetPointerDown()) {
        m_out << FormatInputEvent({frame, false, "", p, 0}) << '\n';
    } else if (engine::Input::GetPointerUp()) {
        // A move is written only while the pointer is held and has changed place, so hovering or
        // resting adds no lines.
        m_out << FormatInputEvent({frame, false, "", p, 2}) << '\n';
    } else if (engine::Input::GetPointer() && p != m_lastPointer) {
        m_out << FormatInputEvent({frame, false, "", p, 1}) << '\n';
    }
    // Updated in every frame, held or not, so the comparison above is with the previous frame.
    m_lastPointer = p;
    // Flushed each frame so that a run which ends abruptly still leaves its input in the file.
    m_out.flush();
}

}  // namespace app
