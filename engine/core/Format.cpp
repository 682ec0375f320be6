/*
 * Expands numbered holes such as {0:N2} in a format string with integer, floating or text
 * arguments. FormatArgs separates literal text from holes, and ApplyPattern converts each
 * argument, through Plain when there is no pattern. Integers travel as digit strings and doubles
 * through snprintf, and Compose joins sign, integer part and fraction. The separators live in one
 * process-wide NumberFormat that is read during each grouped conversion, so a change affects later
 * output only.
 */
#include "engine/core/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <locale>

namespace engine {

// The first call seeds the shared format from the environment's locale; SetNumberFormatFromLocale
// later assigns through the returned reference.
NumberFormat& CurrentNumberFormat() {
    static NumberFormat s_format = [] {
        NumberFormat f;
        try {
            std::locale loc("");
            auto& np = std::use_facet<std::numpunct<char>>(loc);
            // The classic C locale has no grouping, so both separators keep their defaults
            // together.
            if (!np.grouping().empty() && np.thousands_sep() != '\0') {
                f.groupSeparator = std::string(1, np.thousands_sep());
                f.decimalSeparator = std::string(1, np.decimal_point());
            }
        } catch (...) {
            // An unknown locale name in the environment: keep the defaults.
        }
        return f;
    }();
    return s_format;
}

// Starts from a default NumberFormat, so an unknown locale name, which makes std::locale throw,
// restores the defaults instead of keeping the previous separators.
void SetNumberFormatFromLocale(const char* localeName) {
    NumberFormat f;
    try {
        std::locale loc(localeName);
        auto& np = std::use_facet<std::numpunct<char>>(loc);
        if (!np.grouping().empty() && np.thousands_sep() != '\0') {
            f.groupSeparator = std::string(1, np.thousands_sep());
            f.decimalSeparator = std::string(1, np.decimal_point());
        }
    } catch (...) {
    }
    CurrentNumberFormat() = f;
}

static double AsDouble(const FormatArg& a) {
    if (auto* i = std::get_if<int64_t>(&a)) return static_cast<double>(*i);
    if (auto* u = std::get_if<uint64_t>(&a)) return static_cast<double>(*u);
    if (auto* d = std::get_if<double>(&a)) return *d;
    return 0.0;
}

static std::string Plain(const FormatArg& a) {
    if (auto* i = std::get_if<int64_t>(&a)) return std::to_string(*i);
    if (auto* u = std::get_if<uint64_t>(&a)) return std::to_string(*u);
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    double d = std::get<double>(a);
    if (std::isnan(d)) return "NaN";
    if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
    // Seven significant digits, trailing zeros dropped: 0.10000000149 gives 0.1 and 1234567.8
    // gives 1234568.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7g", d);
    return buf;
}

// Expects no sign, since every character counts as a digit. A separator goes in when the digits
// left are a nonzero multiple of three: in 1234567, after the 1 (six left) and after the 4 (three
// left).
static std::string Group(const std::string& digits) {
    const std::string& sep = CurrentNumberFormat().groupSeparator;
    std::string g;
    int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        g += digits[static_cast<size_t>(i)];
        int left = n - 1 - i;
        if (left > 0 && left % 3 == 0) g += sep;
    }
    return g;
}

static std::string Compose(bool negative, std::string intPart, const std::string& frac, bool group) {
    if (group) intPart = Group(intPart);
    std::string out = negative ? "-" : "";
    out += intPart;
    // Ungrouped output has a plain dot in any locale, and ApplyPattern searches for that dot when
    // it pads custom patterns.
    if (!frac.empty()) out += (group ? CurrentNumberFormat().decimalSeparator : ".") + frac;
    return out;
}

static std::string Fixed(double v, int decimals, bool group) {
    // The largest double has 309 integer digits; with a sign, a dot and the 99 decimals
    // PatternNumber can return, that makes 410 characters.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    bool negative = !s.empty() && s[0] == '-';
    if (negative) s.erase(0, 1);
    size_t dot = s.find('.');
    std::string intPart = s.substr(0, dot);
    std::string frac = dot == std::string::npos ? "" : s.substr(dot + 1);
    return Compose(negative, intPart, frac, group);
}

// Integers keep every digit: a 64-bit balance must not pass through a double, which holds only 53 bits.
struct IntegerText {
    bool negative = false;
    std::string digits;
};
static bool AsInteger(const FormatArg& a, IntegerText& out) {
    if (auto* i = std::get_if<int64_t>(&a)) {
        out.negative = *i < 0;
        // Negating in unsigned arithmetic is defined even for the lowest int64_t, whose magnitude
        // 9223372036854775808 does not fit the signed type.
        uint64_t magnitude =
            out.negative ? uint64_t{0} - static_cast<uint64_t>(*i) : static_cast<uint64_t>(*i);
        out.digits = std::to_string(magnitude);
        return true;
    }
    if (auto* u = std::get_if<uint64_t>(&a)) {
        out.negative = false;
        out.digits = std::to_string(*u);
        return true;
    }
    return false;
}

static int PatternNumber(std::string_view pattern, int fallback) {
    // A lone letter takes the fallback, so N means two decimals while N0 means none.
    if (pattern.size() <= 1) return fallback;
    int n = std::atoi(std::string(pattern.substr(1)).c_str());
    // A decimal count beyond what any display needs is a typo in a format string, not a request.
    return std::clamp(n, 0, 99);
}

static std::string PadLeft(std::string s, int width) {
    // The sign is set aside so that zeros go after it and it does not count toward the width: -7
    // at width 3 becomes -007.
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    if (static_cast<int>(s.size()) < width) s.insert(0, static_cast<size_t>(width) - s.size(), '0');
    if (neg) s.insert(0, 1, '-');
    return s;
}

static std::string ApplyPattern(const FormatArg& a, std::string_view pattern) {
    // Text ignores its pattern, so past this line the argument is a number.
    if (pattern.empty() || std::holds_alternative<std::string>(a)) return Plain(a);
    IntegerText integer;
    const bool isInteger = AsInteger(a, integer);
    char kind = pattern[0];
    if (kind == 'n' || kind == 'N' || kind == 'f' || kind == 'F') {
        int decimals = PatternNumber(pattern, 2);
        bool group = kind == 'n' || kind == 'N';
        // An integer has no fraction to round, so its decimals are plain zeros: 5 with F2 gives
        // 5.00.
        if (isInteger)
            return Compose(integer.negative, integer.digits, std::string(static_cast<size_t>(decimals), '0'),
                           group);
        return Fixed(AsDouble(a), decimals, group);
    }
    if (kind == 'd' || kind == 'D') {
        int width = PatternNumber(pattern, 0);
        if (isInteger) return PadLeft((integer.negative ? "-" : "") + integer.digits, width);
        // Under the default rounding mode ties go to the even neighbour, so 2.5 gives 2 and 3.5
        // gives 4.
        return PadLeft(Fixed(std::nearbyint(AsDouble(a)), 0, false), width);
    }
    // Custom pattern of zeros and a dot: "00", "0.0", "000.00".
    size_t dot = pattern.find('.');
    int intDigits = static_cast<int>(dot == std::string_view::npos ? pattern.size() : dot);
    int decimals = dot == std::string_view::npos ? 0 : static_cast<int>(pattern.size() - dot - 1);
    std::string s = isInteger ? Compose(integer.negative, integer.digits,
                                        std::string(static_cast<size_t>(decimals), '0'), false)
                              : Fixed(AsDouble(a), decimals, false);
    bool neg = !s.empty() && s[0] == '-';
    if (neg) s.erase(0, 1);
    size_t d2 = s.find('.');
    int have = static_cast<int>(d2 == std::string::npos ? s.size() : d2);
    // The pattern sets a minimum of integer digits, not a limit: -3.14159 with 00.0 becomes 3.1,
    // then 03.1, and returns as -03.1, while 123 with 00 stays 123.
    if (have < intDigits) s.insert(0, std::string(static_cast<size_t>(intDigits - have), '0'));
    return neg ? "-" + s : s;
}

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        // Doubled braces are handled before holes, so {{0}} yields the text {0} and uses no
        // argument.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            out += format.substr(i);
            break;
        }
        std::string_view inner = format.substr(i + 1, close - i - 1);
        size_t colon = inner.find(':');
        std::string_view indexText = inner.substr(0, colon);
        std::string_view pattern =
            colon == std::string_view::npos ? std::string_view{} : inner.substr(colon + 1);
        size_t index = 0;
        bool ok = !indexText.empty();
        for (char d : indexText) {
            if (d < '0' || d > '9') {
                ok = false;
                break;
            }
            index = index * 10 + static_cast<size_t>(d - '0');
        }
        // A hole whose index is empty, not a number or out of range is copied with its braces, so
        // the mistake shows in the output.
        if (!ok || index >= args.size()) {
            out += format.substr(i, close - i + 1);
        } else {
            out += ApplyPattern(args[index], pattern);
        }
        i = close;
    }
    return out;
}

}  // namespace engine
