// Type names in messages read as the class, not as the compiler's mangled name.
#include <gtest/gtest.h>

#include "engine/content/Reflection.h"
#include "engine/core/TypeIdentity.h"

namespace sample::inner {
// Checks that a type's readable name drops its namespace, both when asked for directly and inside
// a load error. Settings is the reflected record; with m_count as its single registered field,
// another JSON key counts as unknown.
struct Settings {
    int m_count = 0;
    static void Reflect(engine::TypeBuilder<Settings>& t) { t.Field("m_count", &Settings::m_count); }
};
}  // namespace sample::inner

namespace {

TEST(TypeName, ClassesAreNamedWithoutTheirNamespace) {
    EXPECT_EQ(engine::ReadableTypeName(typeid(sample::inner::Settings)), "Settings");
    EXPECT_EQ(engine::ReadableTypeName(typeid(int)), "int");
}

TEST(TypeName, UnknownFieldOfANestedRecordNamesTheRecord) {
    sample::inner::Settings settings;
    engine::LoadContext ctx("settings.json");
    // One key matches the registered field and one does not: exactly one error is expected, and
    // the good value 2 must still be stored.
    engine::Json j = engine::Json::parse(R"({"m_count": 2, "m_colour": 1})");
    engine::FieldCodec<sample::inner::Settings>::Info().ReadFields(&settings, j, ctx);
    ASSERT_EQ(ctx.Errors().size(), 1u);
    EXPECT_NE(ctx.Errors()[0].ToString().find("unknown field \"m_colour\" of Settings"), std::string::npos)
        << ctx.Errors()[0].ToString();
    EXPECT_EQ(settings.m_count, 2);
}

}  // namespace
