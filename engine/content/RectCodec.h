#pragma once
// Rect fields in content: [x, y, width, height]. One codec for every Rect field (camera viewports, UI).
#include "engine/content/Reflection.h"

namespace engine {

template <>
struct FieldCodec<Rect> {
    static bool Read(const Json& v, Rect& out, LoadContext& ctx) {
        if (!v.is_array() || v.size() != 4) return detail::TypeError(ctx, "[x, y, width, height]", v);
        for (auto& e : v)
            if (!e.is_number()) return detail::TypeError(ctx, "[x, y, width, height]", v);
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
        return true;
    }
    static void Write(const Rect& v, Json& out) { out = {v.x, v.y, v.width, v.height}; }
    static void Copy(Rect& d, const Rect& s, CloneContext&) { d = s; }
};

}  // namespace engine
