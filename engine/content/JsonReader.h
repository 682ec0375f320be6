#pragma once
// The one way JSON comes in from a file: content, preferences, remote variables, advertising settings.
//
// The parser below us recurses on printing and comparing, and its typed getters throw (or convert out of
// range, which is undefined) on a value of the wrong kind, so outside text never reaches it unguarded:
//  - ParseJson refuses text nested deeper than kJsonMaxDepth before the parser sees it, and gives the line
//    and column of a syntax error instead of throwing;
//  - the Json* getters check the kind and, for numbers, that the value fits the C++ type exactly (an int
//    field given 1e20 or 1.5 is an error), before reading anything.
// JsonReader does the same against a LoadContext, so that an error names the file and the JSON path.
//
// All of it is pure: no globals, no logging, safe on any thread. Cost: one pass over the text for the depth
// check on top of the parse itself.
#include <cmath>
#include <concepts>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/content/Json.h"
#include "engine/content/LoadContext.h"

namespace engine {

/// Deepest nesting of arrays and objects accepted from a file. Real content stays far below it.
inline constexpr int kJsonMaxDepth = 128;

/// Parses `text`. False with `error` ("line 3, column 7: ...") on a syntax error, a number too large for a
/// double, or nesting deeper than `maxDepth`; `out` is then left as it was. Never throws.
bool ParseJson(std::string_view text, Json& out, std::string& error, int maxDepth = kJsonMaxDepth);

/// Reads a whole file and parses it as ParseJson does. `error` says whether the file could not be read or
/// what is wrong with its text.
bool ReadJsonFile(const std::filesystem::path& file, Json& out, std::string& error,
                  int maxDepth = kJsonMaxDepth);

/// A short description of a value for error messages: scalars as written, containers by their kind, long
/// strings cut. Never prints a whole tree.
std::string DescribeJson(const Json& v);

/// The member `key` of `v`, or nullptr when `v` is not an object or has no such member.
const Json* JsonMember(const Json& v, std::string_view key);

/// The "type" member of an object when it is a string; empty otherwise.
std::string_view JsonTypeName(const Json& v);

/// Reads a number into an arithmetic type when it fits: integers must be whole and within the type's range,
/// floating types finite and within range. False with `why` ("expected an integer from 0 to 255, got 300")
/// otherwise; `out` is then untouched.
template <class T>
concept JsonNumberType = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;

template <JsonNumberType T>
bool JsonGetNumber(const Json& v, T& out, std::string& why);

bool JsonGetString(const Json& v, std::string& out, std::string& why);
bool JsonGetBool(const Json& v, bool& out, std::string& why);

/// The checked reads again, reporting to a LoadContext at its current path (push the key first).
class JsonReader {
  public:
    explicit JsonReader(LoadContext& ctx) : m_ctx(ctx) {}

    /// Parse errors are reported at the root of the file.
    bool Parse(std::string_view text, Json& out);
    bool ReadFile(const std::filesystem::path& file, Json& out);

    template <class T>
    bool Number(const Json& v, T& out) {
        std::string why;
        return JsonGetNumber(v, out, why) || Fail(why);
    }
    bool String(const Json& v, std::string& out);
    bool Bool(const Json& v, bool& out);
    /// True when `v` is an object whose "type" is `type`. Otherwise an error: at /type when the file gives
    /// another type (of any kind), else "expected <shape>" where the caller stands.
    bool TypeIs(const Json& v, std::string_view type, std::string_view shape);
    /// The member of an object; an error when `v` is not an object or the member is missing.
    const Json* Require(const Json& v, std::string_view key);

  private:
    bool Fail(const std::string& why);
    LoadContext& m_ctx;
};

// ---------------------------------------------------------------------------------------------------------

namespace detail {
std::string FloatRangeText(double max);
}

template <JsonNumberType T>
bool JsonGetNumber(const Json& v, T& out, std::string& why) {
    using L = std::numeric_limits<T>;
    if (!v.is_number()) {
        why = std::string("expected a number, got ") + v.type_name();
        return false;
    }
    if constexpr (std::is_integral_v<T>) {
        auto outOfRange = [&] {
            why = "expected an integer from " + std::to_string(L::min()) + " to " + std::to_string(L::max()) +
                  ", got " + DescribeJson(v);
            return false;
        };
        if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            if (!std::in_range<T>(u)) return outOfRange();
            out = static_cast<T>(u);
            return true;
        }
        if (v.is_number_integer()) {
            int64_t i = v.get<int64_t>();
            if (!std::in_range<T>(i)) return outOfRange();
            out = static_cast<T>(i);
            return true;
        }
        double d = v.get<double>();
        if (!std::isfinite(d) || d != std::trunc(d)) {
            why = "expected an integer, got " + DescribeJson(v);
            return false;
        }
        // Both bounds are exact doubles: the minimum is 0 or a power of two, and max + 1 rounds to one.
        const double lo = static_cast<double>(L::min());
        const double hi = static_cast<double>(L::max()) + 1.0;
        if (d < lo || d >= hi) return outOfRange();
        out = static_cast<T>(d);
        return true;
    } else {
        double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(L::max())) {
            why = "expected a number" + detail::FloatRangeText(static_cast<double>(L::max())) + ", got " +
                  DescribeJson(v);
            return false;
        }
        out = static_cast<T>(d);
        return true;
    }
}

}  // namespace engine
