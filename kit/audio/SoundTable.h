#pragma once
// Named clips: the data behind every sound name the game plays.
//
//   {"type": "SoundTable", "m_dataArray": [{"m_ID": "button_click", "m_clip": "sounds/button_click",
//                                          "m_volume": 0.8}, ...]}
// Each name appears once; a repeated name is a content error and only its first entry counts.
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/content/Reflection.h"

namespace kit {

struct SoundData {
    std::string m_ID;
    engine::AudioClipPtr m_clip;
    float m_volume = 1.0f;

    static void Reflect(engine::TypeBuilder<SoundData>& t) {
        t.Field("m_ID", &SoundData::m_ID)
            .Field("m_clip", &SoundData::m_clip)
            .Field("m_volume", &SoundData::m_volume);
    }
};

struct SoundTable {
    std::vector<SoundData> m_dataArray;

    /// The first entry named `id`, or null.
    const SoundData* GetById(std::string_view id) const;
    /// Indices of entries whose name was already used by an earlier entry.
    std::vector<size_t> DuplicateEntries() const;

    static void Reflect(engine::TypeBuilder<SoundTable>& t) {
        t.Field("m_dataArray", &SoundTable::m_dataArray);
    }
};

}  // namespace kit
