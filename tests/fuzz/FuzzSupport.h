#pragma once
// What every harness shares: quiet logging (the parsers log every error they find, which would drown the
// fuzzer's own output) and the input as text.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

/// Turns the engine log's echo off; call once per process (the harnesses call it on their first input).
void Quiet();

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
