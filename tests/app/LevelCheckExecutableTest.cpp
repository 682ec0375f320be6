// --check-content on a copy of the content with one level broken at a time: each fault is named with the
// level's file and the JSON path of the value at fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ExecutableSupport.h"
#include "engine/content/Json.h"

namespace {
using namespace exe_test;
namespace fs = std::filesystem;

// Searches depth first: a node's own components are tried before its children, so the first match
// in document order wins, and nullptr means the type occurs nowhere below. The pointer refers into
// the tree itself, which lets a case edit the level through it.
engine::Json* FindComponent(engine::Json& node, const std::string& type) {
    if (node.contains("components"))
        for (auto& c : node["components"])
            if (c.value("type", "") == type) return &c;
    if (node.contains("children"))
        for (auto& child : node["children"])
            if (auto* c = FindComponent(child, type)) return c;
    return nullptr;
}

TEST(LevelCheckExecutable, UnreachableWinRulesShortPathsAndFarEnemiesAreNamed) {
    struct Case {
        const char* name;
        std::function<void(engine::Json& root)> breakIt;
        std::string expected;  // file, JSON path and the start of the message
    } cases[] = {
        {"kill_target", [](engine::Json& root) { root["components"][0]["m_winKillCount"] = 99; },
         "levels/level_02.json: /root/components/0/m_winKillCount: kill target 99 cannot be met"},
        {"boss", [](engine::Json& root) { root["components"][0]["m_levelIcon"] = "Boss"; },
         "levels/level_02.json: /root/components/0/m_levelIcon: a boss level without a boss"},
        {"short_path",
         [](engine::Json& root) {
             auto& knots = (*FindComponent(root, "Spline"))["m_knots"];
             // Keeps only knots 0 and 1; the level must hold at least two for begin() + 2 to be
             // valid.
             knots.erase(knots.begin() + 2, knots.end());
         },
         "/m_knots: the path is"},
        {"far_enemy",
         [](engine::Json& root) {
             for (auto& child : root["children"]) {
                 if (!child.contains("children")) continue;
                 // Enemies are looked for exactly two levels below the root, inside its grouping
                 // children.
                 for (auto& e : child["children"])
                     if (e.value("template", "").starts_with("templates/enemies/")) {
                         e["transform"]["position"] = {400, 0, 10};
                         // Stops at the first enemy, so a single one is out of place.
                         return;
                     }
             }
         },
         "units from the path; at most 12"},
    };
    for (const Case& c : cases) {
        std::string dir = TempDir(c.name);
        fs::path content = fs::path(dir) / "content";
        // Every case breaks its own copy, so faults don't add up between cases and the source
        // content stays untouched.
        fs::copy(SLICEWAY_CONTENT_DIR, content, fs::copy_options::recursive);
        fs::path level = content / "levels" / "level_02.json";
        // With exceptions off, bad JSON yields a discarded value, which the is_object check below
        // turns into a test failure.
        engine::Json j = engine::Json::parse(ReadAll(level), nullptr, false);
        ASSERT_TRUE(j.is_object());
        c.breakIt(j["root"]);
        WriteText(level.string(), j.dump(1));
        auto r = RunGame("--check-content --content " + content.string());
        EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << c.name << "\n" << r.output;
        // The last two cases expect only a fragment without the file name, so it is checked
        // separately here.
        EXPECT_NE(r.output.find("level_02.json"), std::string::npos) << c.name;
    }
}

}  // namespace
