#pragma once
// The composite formatter: "{0}", "{1}", "{0:00}" (zero padded), "{0:n0}" / "{0:N2}" (grouped the way the
// user's locale groups, with that many decimals), "{0:F2}" / "{0:0.00}" (fixed decimals). Braces are
// escaped by doubling them. A missing argument prints as the placeholder itself.
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

using FormatArg = std::variant<int64_t, uint64_t, double, std::string>;

template <class T>
FormatArg ToFormatArg(const T& v) {
    if constexpr (std::is_same_v<T, bool>) {
        return std::string(v ? "True" : "False");
    } else if constexpr (std::is_enum_v<T>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        return static_cast<int64_t>(v);
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<uint64_t>(v);
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<double>(v);
    } else {
        return std::string(std::string_view(v));
    }
}

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    return FormatArgs(format, std::vector<FormatArg>{ToFormatArg(args)...});
}

/// Separators used by "n" formats. Initialised from the user's locale; tests may set them.
struct NumberFormat {
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
};
NumberFormat& CurrentNumberFormat();
void SetNumberFormatFromLocale(const char* localeName = "");

}  // namespace engine
