#pragma once
// The save record's text form: JSON with one key per SaveData field. Reading never trusts the file: numbers
// outside their field's range are clamped into it, keys this version does not know are carried along in the
// record and written back, and a field of the wrong type keeps its default. Writing never produces a value
// that reading cannot take back (no null for a non-finite float) and never claims a version newer than ours.
// Pure functions over memory: no files, no logging, safe on any input. Cost is linear in the text size.
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Json.h"
#include "game/save/SaveData.h"

namespace game {

struct SaveParseResult {
    /// False when the text is not a JSON object at all; `record` is then a new record.
    bool ok = false;
    SaveData record;
    /// Why the text was refused (when !ok).
    std::string error;
    /// Values changed to make the record usable, one line each ("m_coins: 1e+20 is out of range ...").
    std::vector<std::string> repairs;
    /// The version a newer writer claimed (0 when the record is not newer than ours).
    float newerVersion = 0;
    /// Fields that could not be read and kept their defaults, one line each with the JSON path.
    std::vector<std::string> fieldErrors;
};

/// Parses a save record from the bytes of a save file. A record without "m_version" predates versioning and
/// reads as version 0; a newer version is lowered to SaveData::kCurrentVersion (its unknown keys are kept).
/// `sourceName` only names the text in `fieldErrors`.
SaveParseResult ParseSaveRecord(std::string_view text, const std::string& sourceName = "save");
/// The same from a JSON value already parsed (taken by value: move it in, a copy of deeply nested input
/// would recurse). Unknown keys nested deeper than 64 levels are dropped as a repair.
SaveParseResult ReadSaveRecord(engine::Json object, const std::string& sourceName = "save");

/// The JSON object that ParseSaveRecord reads back into an equal record. `repairs` (optional) receives a
/// line for each value that had to be changed on the way out (a non-finite float).
engine::Json WriteSaveRecord(const SaveData& record, std::vector<std::string>* repairs = nullptr);

}  // namespace game
