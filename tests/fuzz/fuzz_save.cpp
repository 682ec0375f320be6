// The save record: any bytes as the save file's text, read the way the save manager reads it, and a record
// that loads must write back into one that loads again.
#include <string>

#include "FuzzSupport.h"
#include "game/save/SaveRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    game::SaveParseResult parsed = game::ParseSaveRecord(fuzz::Text(data, size));
    if (!parsed.ok) return 0;
    std::string written = game::WriteSaveRecord(parsed.record).dump();
    game::SaveParseResult again = game::ParseSaveRecord(written);
    if (!again.ok) __builtin_trap();  // a save must never write what it cannot read back
    return 0;
}
