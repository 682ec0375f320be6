// The save record: any bytes as the save file, read the way the save manager reads it (the file as a JSON
// object, then its fields into the record).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzSupport.h"
#include "engine/content/LoadContext.h"
#include "game/save/SaveData.h"
#include "kit/save/SaveDataFunctions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    struct TempFile {
        std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("sliceway_fuzz_save_" + std::to_string(::getpid()) + ".dat");
        ~TempFile() {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    };
    static const TempFile temp = [] {
        fuzz::Quiet();
        return TempFile{};
    }();
    const std::filesystem::path& file = temp.path;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto loaded = kit::SaveDataFunctions::Load(file);
    if (loaded.status != kit::SaveDataFunctions::LoadStatus::Ok) return 0;
    game::SaveData record;
    engine::LoadContext ctx(file.string());
    engine::FieldCodec<game::SaveData>::Info().ReadFields(&record, loaded.json, ctx);
    (void)record.HasReceivedLinkReward(0);
    return 0;
}
