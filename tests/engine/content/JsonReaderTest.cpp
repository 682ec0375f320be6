// The guarded JSON reader: nesting limit, error positions, checked numbers and type names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <limits>

#include "engine/content/Assets.h"
#include "engine/content/JsonReader.h"
#include "engine/content/Template.h"
#include "engine/core/Log.h"

using namespace engine;

namespace {

// With the default brackets the result is valid JSON of exactly the given depth. With the object
// form the innermost value is missing, so that text is accepted at no depth.
std::string Nested(int depth, const char* open = "[", const char* close = "]") {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// The limit itself passes and one level more is refused, at column 129 because columns count from
// 1. The 200000-level case must be turned down by the depth check before recursion can exhaust the
// stack.
TEST(JsonReader, ParseAcceptsJsonAndNamesWhereItIsBroken) {
    struct Case {
        std::string text;
        bool ok;
        const char* error;  // part of the message when refused
    };
    const Case cases[] = {
        {R"({"a": [1, 2.5, "x", true, null]})", true, ""},
        {Nested(kJsonMaxDepth), true, ""},
        {"[\"" + std::string(1000, '[') + "\"]", true, ""},  // brackets inside strings do not nest
        {R"(["\"[[[", 1])", true, ""},                       // nor after an escaped quote
        {"{\n  \"a\": 1,\n  \"b\": }", false, "line 3, column 8: syntax error"},
        {Nested(kJsonMaxDepth + 1), false, "line 1, column 129: nested deeper than 128 levels"},
        {"{\"a\":" + Nested(200000, "{\"a\":", "}") + "}", false, "nested deeper than 128 levels"},
        {"[1e400]", false, "number overflow"},
        {"", false, "line 1, column 1"},
        {"[1] [2]", false, "line 1, column 5"},
    };
    for (const Case& c : cases) {
        // A marker value: a refused parse must leave the caller's document as it was.
        Json out = "untouched";
        std::string error;
        EXPECT_EQ(ParseJson(c.text, out, error), c.ok) << c.text.substr(0, 60);
        if (c.ok) continue;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text.substr(0, 60) << " -> " << error;
        EXPECT_EQ(out, "untouched");
    }
}

// The target type sets the range. A whole number written as 2.0 is accepted for an integer, while
// 1.5 is refused, and values one past a limit must fail instead of wrapping.
TEST(JsonReader, NumbersMustFitTheirType) {
    // The value argument serves to choose the type. The first string of the pair writes the stored
    // number back as JSON, so "ok 2" for 2.0 shows that an integer was really stored.
    auto read = [](const char* text, auto value) {
        Json v = Json::parse(text);
        std::string why;
        bool ok = JsonGetNumber(v, value, why);
        return std::make_pair(ok ? std::string("ok ") + Json(value).dump() : std::string("error"), why);
    };
    struct Case {
        std::pair<std::string, std::string> got;
        const char* result;
        const char* why;
    };
    const Case cases[] = {
        {read("7", int32_t{}), "ok 7", ""},
        {read("2.0", int32_t{}), "ok 2", ""},
        {read("-2147483648", int32_t{}), "ok -2147483648", ""},
        {read("2147483648", int32_t{}), "error",
         "expected an integer from -2147483648 to 2147483647, got 2147483648"},
        {read("1e20", int32_t{}), "error", "expected an integer from -2147483648 to 2147483647, got 1e+20"},
        {read("-1e20", int64_t{}), "error", "from -9223372036854775808 to 9223372036854775807"},
        {read("9223372036854775807", int64_t{}), "ok 9223372036854775807", ""},
        {read("9223372036854775808", int64_t{}), "error", "to 9223372036854775807"},
        {read("18446744073709551615", uint64_t{}), "ok 18446744073709551615", ""},
        {read("1.5", int32_t{}), "error", "expected an integer, got 1.5"},
        {read("-1", uint32_t{}), "error", "from 0 to 4294967295, got -1"},
        {read("256", uint8_t{}), "error", "from 0 to 255"},
        {read("\"3\"", int32_t{}), "error", "expected a number, got string"},
        {read("true", float{}), "error", "expected a number, got boolean"},
        {read("0.25", float{}), "ok 0.25", ""},
        {read("1e300", float{}), "error", "expected a number from -3.40282e+38 to 3.40282e+38, got 1e+300"},
        {read("1e300", double{}), "ok 1e+300", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got.first, c.result) << c.why;
        // An empty expected text is found in anything, so rows that succeed check only the result.
        EXPECT_NE(c.got.second.find(c.why), std::string::npos) << c.got.second;
    }
}

// The path comes from the scopes Push returns: each adds one step and takes it off again when it
// is destroyed. Errors pile up in call order, so the five checks at the end follow the calls.
TEST(JsonReader, ErrorsNameTheJsonPath) {
    LoadContext ctx("levels/x.json");
    JsonReader reader(ctx);
    Json j = Json::parse(R"({"type": 5, "count": 1e20, "list": [true, "a"]})");
    EXPECT_FALSE(reader.TypeIs(j, "template", "a template"));
    // A value other than 0 shows whether a refused read writes to its target.
    int count = 3;
    {
        auto s = ctx.Push("count");
        EXPECT_FALSE(reader.Number(j["count"], count));
    }
    std::string text;
    {
        auto s = ctx.Push("list");
        // Declared after the "list" scope and so destroyed before it, which keeps the path in
        // order: /list/0, then /list, then the root.
        auto i = ctx.Push(0);
        EXPECT_FALSE(reader.String(j["list"][0], text));
    }
    // The third argument is the wording used when the value is not an object at all. For an object
    // with a wrong type the message names the expected type instead.
    EXPECT_FALSE(reader.TypeIs(Json::array(), "template", "{\"type\": \"template\"}"));
    EXPECT_EQ(reader.Require(j, "missing"), nullptr);
    // The lines below index the list, so a wrong count has to end the test here.
    ASSERT_EQ(ctx.Errors().size(), 5u);
    EXPECT_EQ(ctx.Errors()[0].ToString(), "levels/x.json: /type: expected \"template\", got 5");
    EXPECT_EQ(ctx.Errors()[1].ToString(),
              "levels/x.json: /count: expected an integer from -2147483648 to 2147483647, got 1e+20");
    EXPECT_EQ(ctx.Errors()[2].ToString(), "levels/x.json: /list/0: expected a string, got boolean");
    EXPECT_EQ(ctx.Errors()[3].ToString(), "levels/x.json: /: expected {\"type\": \"template\"}");
    EXPECT_EQ(ctx.Errors()[4].ToString(), "levels/x.json: /: missing \"missing\"");
    EXPECT_EQ(count, 3);  // untouched on error
}

// These helpers take whatever a file contains. A type that is not a string gives an empty name,
// and a missing member or a value that is no object gives null.
TEST(JsonReader, TypeNameAndMemberNeverThrow) {
    for (const char* text :
         {R"({"type": 5})", R"({"type": ["template"]})", R"({"type": null})", "[1]", "\"type\"", "3"}) {
        Json j = Json::parse(text);
        EXPECT_EQ(JsonTypeName(j), "") << text;
        EXPECT_EQ(JsonMember(j, "x"), nullptr) << text;
    }
    EXPECT_EQ(JsonTypeName(Json::parse(R"({"type": "curve"})")), "curve");
}

TEST(JsonReader, DescriptionsStayShort) {
    EXPECT_EQ(DescribeJson(Json::parse("[1, 2]")), "an array");
    EXPECT_EQ(DescribeJson(Json::parse(R"({"a": 1})")), "an object");
    // The text is cut at 40 bytes, and the dots stand outside the closing quote to show that they
    // are not part of it.
    EXPECT_EQ(DescribeJson(Json(std::string(100, 'x'))), "\"" + std::string(40, 'x') + "\"...");
    EXPECT_EQ(DescribeJson(Json(-3)), "-3");
    // 39 ASCII bytes then a two-byte letter: the cut falls inside it and must not split it.
    EXPECT_EQ(DescribeJson(Json(std::string(39, 'x') + "\xc3\xa9" + std::string(10, 'y'))),
              "\"" + std::string(39, 'x') + "\"...");
    // A byte that is not valid UTF-8 comes out as the replacement character, so the message itself
    // stays valid text.
    EXPECT_EQ(DescribeJson(Json(std::string("a\xff"))), "\"a\xef\xbf\xbd\"");
}

// Gives each test an empty content root of its own. Only the templates directory is created, so
// Write needs paths below it.
class ContentFiles : public testing::Test {
  protected:
    void SetUp() override {
        root = std::filesystem::path(testing::TempDir()) /
               ("json_content_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left; CheckAll would report
        // stray files too.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "templates");
        Assets::SetRoots({root});
    }
    void TearDown() override {
        Assets::SetRoots({"content"});
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // a load right after it sees the whole text. An existing file is replaced.
    void Write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
    std::filesystem::path root;
};

// Errors inside the template carry the path of the value. Text that does not parse and a template
// that contains itself are reported at the root, "/".
TEST_F(ContentFiles, TemplateFileProblemsAreLoadErrorsWithTheirPath) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"type": 5, "root": {}})", "templates/t: /type: expected \"template\", got 5"},
        {R"({"type": {"a": 1}, "root": {}})", "templates/t: /type: expected \"template\", got an object"},
        {R"({"type": "template", "root": {"layer": 1e20}})",
         "templates/t: /root/layer: expected an integer from -2147483648 to 2147483647, got 1e+20"},
        {R"({"type": "template", "root": {"transform": {"scale": 1e300}}})",
         "templates/t: /root/transform/scale: expected a number from"},
        {R"({"type": "template", "root": {"transform": {"quat": [0, 0, 0, 0]}}})",
         "templates/t: /root/transform/quat: expected a rotation, got the zero quaternion"},
        {R"({"type": "template", "root": )" + Nested(500) + "}", "templates/t: /: not valid JSON: line 1"},
        {R"({"type": "template", "root": {"template": "templates/t"}})",
         "templates/t: /: refers back to itself"},
    };
    for (const Case& c : cases) {
        Write("templates/t.json", c.text);
        // The rows reuse one file name, so without this a load could be answered from the row
        // before.
        Assets::ClearCache();
        // A fresh capture per row keeps an earlier row's message from satisfying this one.
        LogCapture log;
        EXPECT_EQ(Assets::Load<Template>("templates/t"), nullptr) << c.text.substr(0, 80);
        EXPECT_TRUE(log.Contains(c.error)) << c.text.substr(0, 80) << "\nwanted: " << c.error;
    }
}

TEST_F(ContentFiles, ReferenceToABrokenAssetReportsItOnce) {
    Write("templates/t.json", R"({"type": "template", "root": {"layer": "NoSuchLayer"}})");
    AssetRef<Template> ref("templates/t");
    LogCapture log;
    // The reference remembers that its load failed. Asking again each frame gives null without
    // another load attempt, so the log gets one line and not three.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(log.Count("unknown layer \"NoSuchLayer\""), 1);
    Write("templates/t.json", R"({"type": "template", "root": {"name": "Fixed"}})");
    Assets::ClearCache();
    ref.Set("templates/t");  // naming it again tries again
    ASSERT_NE(ref.Get(), nullptr);
    EXPECT_EQ(ref->Root().name, "Fixed");
}

TEST_F(ContentFiles, CheckerReportsATypeThatIsNotAString) {
    Write("templates/a.json", R"({"type": 12, "root": {}})");
    auto errors = Assets::CheckAll();
    // The root holds just this one file, so a single mistake must give a single error and no
    // follow-up ones.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].path, "/type");
    EXPECT_EQ(errors[0].message, "expected a string, got number");
}

}  // namespace
