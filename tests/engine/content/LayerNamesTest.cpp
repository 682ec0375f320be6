/*
 * Checks the table that maps layer names to slots, both as the project defines it and as
 * ReadLayerNames fills it from JSON. Names are looked up in both directions, and bad entries must
 * show up as errors in the load context while the good ones still take effect. The table is shared
 * by the whole process, so slots defined by a test have to be emptied again.
 */
#include "engine/content/LayerNames.h"

#include <gtest/gtest.h>

#include "engine/core/Layers.h"

using namespace engine;

namespace {

// Keeps the order in which the errors were added, so comparisons with a list also check the
// reading order.
std::vector<std::string> Paths(const LoadContext& ctx) {
    std::vector<std::string> out;
    for (auto& e : ctx.Errors()) out.push_back(e.path);
    return out;
}

}  // namespace

TEST(LayerNames, TheProjectsLayerFileNamesTheGamesLayers) {
    const std::pair<const char*, int> expected[] = {{"Default", 0},
                                                    {"Player", 1},
                                                    {"Enemy", 2},
                                                    {"EnemySword", 3},
                                                    {"Sword", 4},
                                                    {"Projectile_Enemy", 5},
                                                    {"Projectile_Player", 6},
                                                    {"Projectile_Reflected", 7},
                                                    {"Protector", 8},
                                                    {"SlicedPart", 9},
                                                    {"Ragdoll", 10},
                                                    {"NoCollision", 11},
                                                    {"UI", 12}};
    for (auto [name, slot] : expected) {
        EXPECT_EQ(Layers::NameToLayer(name), slot) << name;
        EXPECT_EQ(Layers::LayerToName(slot), name);
    }
    // An unknown name gives -1 and an unused slot gives an empty name; neither is an error.
    EXPECT_EQ(Layers::NameToLayer("Water"), -1);
    EXPECT_EQ(Layers::LayerToName(13), "");
}

TEST(LayerNames, BadEntriesAreReportedWithTheirPathAndTheGoodOnesStillDefined) {
    // Keys are read in name order: "Ice" takes slot 20 before "Water" asks for it.
    Json json = Json::parse(R"({"layers": {"Water": 20, "Ice": 20, "Lava": 40, "Mud": "low", "": 21,
                                           "Steam": 0, "Sand": 21}})");
    LoadContext ctx("physics/test_layers");
    EXPECT_FALSE(ReadLayerNames(json, ctx));
    // "Steam" fails because slot 0 belongs to Default. The entry with the empty name is refused
    // before it can claim slot 21, which leaves that slot for "Sand".
    EXPECT_EQ(Paths(ctx), (std::vector<std::string>{"/layers/", "/layers/Lava", "/layers/Mud",
                                                    "/layers/Steam", "/layers/Water"}));
    EXPECT_EQ(Layers::NameToLayer("Ice"), 20);
    EXPECT_EQ(Layers::NameToLayer("Sand"), 21);
    EXPECT_EQ(Layers::NameToLayer("Water"), -1);
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    // Defining an empty name frees the slot, so the names do not stay behind for other tests.
    Layers::Define(20, "");
    Layers::Define(21, "");

    LoadContext notAnObject("physics/test_layers");
    EXPECT_FALSE(ReadLayerNames(Json::parse(R"({"layers": ["Water"]})"), notAnObject));
    EXPECT_EQ(Paths(notAnObject), (std::vector<std::string>{"/layers"}));
    // A file without a "layers" key is fine and defines nothing.
    LoadContext none("physics/test_layers");
    EXPECT_TRUE(ReadLayerNames(Json::parse(R"({"default": "collide"})"), none));
}
