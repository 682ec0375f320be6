/*
 * Turns text and files into Json values and reads single values out of them, converting the
 * parser's exceptions into messages. The free functions return false with an error string; the
 * JsonReader members wrap them and hand that string to a LoadContext, which adds the file and JSON
 * path. Text is scanned by TooDeepAt, then parsed, and LineColumn translates a failing offset into
 * a position. The getters check the kind of a value before reading it.
 */
#include "engine/content/JsonReader.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

std::string LineColumn(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Offset of the bracket that goes deeper than maxDepth, or npos. Brackets inside strings do not count; the
// parser will reject anything else that is malformed.
size_t TooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // The character after a backslash is consumed unseen. In "a\"[" the quote therefore
            // does not end the string, while in "\\" the second backslash is used up and the next
            // quote does.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, the text [[[ returns offset 2: the third bracket raises depth to 3.
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

}  // namespace

// The depth scan must come before the parse, since its purpose is to keep overly nested text away
// from the parser.
bool ParseJson(std::string_view text, Json& out, std::string& error, int maxDepth) {
    if (size_t at = TooDeepAt(text, maxDepth); at != std::string_view::npos) {
        error = LineColumn(text, at) + ": nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }
    try {
        Json parsed = Json::parse(text.begin(), text.end());
        out = std::move(parsed);
        return true;
    } catch (const Json::parse_error& e) {
        // The byte is one past the offending character, counted from 1.
        std::string what = e.what();
        // The library's text starts with an exception id and its own position, up to the first ":
        // ". Cutting there avoids giving the position twice.
        size_t colon = what.find(": ");
        std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
        // The test for 0 keeps the unsigned subtraction from wrapping to a huge offset. Byte 5
        // means offset 4.
        error = LineColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + detail;
    } catch (const Json::exception& e) {
        // Number overflow and the like: the message carries no position worth more than its words.
        std::string what = e.what();
        // Removes the leading "[json.exception...]" tag and keeps the words after it.
        size_t bracket = what.find("] ");
        error = bracket == std::string::npos ? what : what.substr(bracket + 2);
    }
    return false;
}

bool ReadJsonFile(const std::filesystem::path& file, Json& out, std::string& error, int maxDepth) {
    // Binary mode leaves line endings untranslated, so reported columns count the bytes as stored.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open " + file.string();
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        error = "cannot read " + file.string();
        return false;
    }
    return ParseJson(ss.str(), out, error, maxDepth);
}

std::string DescribeJson(const Json& v) {
    switch (v.type()) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::string: {
            // Cut at a character boundary, and print whatever is left unencodable as U+FFFD: dump throws
            // on broken UTF-8, and a message must never throw.
            const auto& s = v.get_ref<const std::string&>();
            // Printing through Json adds the quotes and escapes control characters, so a string
            // with a line break stays on one line of the message.
            auto print = [](const std::string& t) {
                return Json(t).dump(-1, ' ', false, Json::error_handler_t::replace);
            };
            if (s.size() <= 40) return print(s);
            // s[cut] is the first byte left out. If a two-byte character occupies bytes 39 and 40,
            // s[40] is a continuation byte, so cut drops to 39 and the whole character is left
            // out.
            size_t cut = 40;
            while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
            return print(s.substr(0, cut)) + "...";
        }
        default:
            return v.dump();
    }
}

// The pointer refers into `v` and must not be used after `v` is changed or destroyed.
const Json* JsonMember(const Json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

// The view points at the string inside `v`, so it must not outlive it. A "type" that is an empty
// string looks the same as a missing one.
std::string_view JsonTypeName(const Json& v) {
    const Json* t = JsonMember(v, "type");
    if (!t || !t->is_string()) return {};
    return t->get_ref<const std::string&>();
}

bool JsonGetString(const Json& v, std::string& out, std::string& why) {
    if (!v.is_string()) {
        why = std::string("expected a string, got ") + v.type_name();
        return false;
    }
    out = v.get_ref<const std::string&>();
    return true;
}

bool JsonGetBool(const Json& v, bool& out, std::string& why) {
    if (!v.is_boolean()) {
        why = std::string("expected true or false, got ") + v.type_name();
        return false;
    }
    out = v.get<bool>();
    return true;
}

namespace detail {
// The leading space lets the text follow "expected a number" directly. %g keeps six digits, so the
// largest float prints as 3.40282e+38.
std::string FloatRangeText(double max) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " from %g to %g", -max, max);
    return buf;
}
}  // namespace detail

bool JsonReader::Parse(std::string_view text, Json& out) {
    std::string why;
    if (ParseJson(text, out, why)) return true;
    m_ctx.Error("not valid JSON: " + why);
    return false;
}

bool JsonReader::ReadFile(const std::filesystem::path& file, Json& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        m_ctx.Error("cannot open " + file.string());
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), out);
}

bool JsonReader::String(const Json& v, std::string& out) {
    std::string why;
    // Fail runs only when the getter has refused the value, and itself returns false, so one error
    // is recorded and the result is false.
    return JsonGetString(v, out, why) || Fail(why);
}

bool JsonReader::Bool(const Json& v, bool& out) {
    std::string why;
    return JsonGetBool(v, out, why) || Fail(why);
}

const Json* JsonReader::Require(const Json& v, std::string_view key) {
    if (!v.is_object()) {
        Fail(std::string("expected an object, got ") + v.type_name());
        return nullptr;
    }
    const Json* m = JsonMember(v, key);
    if (!m) Fail("missing \"" + std::string(key) + "\"");
    return m;
}

bool JsonReader::TypeIs(const Json& v, std::string_view type, std::string_view shape) {
    if (JsonTypeName(v) == type) return true;
    if (const Json* t = JsonMember(v, "type")) {
        // The scope is still open while Fail records the error, which puts /type at the end of the
        // path.
        auto s = m_ctx.Push("type");
        return Fail("expected \"" + std::string(type) + "\", got " + DescribeJson(*t));
    }
    return Fail("expected " + std::string(shape));
}

bool JsonReader::Fail(const std::string& why) {
    m_ctx.Error(why);
    return false;
}

}  // namespace engine
