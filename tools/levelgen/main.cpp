// Builds each level file from a compact description: a path, a setting and a list of placements along the
// path. Scenery comes from the setting's kit of templates, scattered with the engine's seeded random source,
// so the same description always gives the same level.
//
// A description (tools/levelgen/levels/<file>.json, written to content/levels/<file>.json):
//   name, setting (a key of settings.json), difficulty, seed, speed (the rider's cruising speed),
//   winKillCount and icon (optional), start (the opening target set, a template), path ([x, y, z] points:
//   the handles are made flat), optional "weapons" (the strip offered before the ride) and "weaponsFree",
//   placements: {"at": distance along the path, "put": kind, ...}. Kinds:
//   targets (count, spacing, shape), enemy (type: plain, shielded, sentry, archer, boss), squad and spawner
//   (type: a template in templates/setups), shooter (kind: arrow, spear or bomb), coins (count),
//   key, gallows (type: crates or lanterns on ropes over the path), speed (length, speed), slowmo (length,
//   kind), noslowmo (length), popup (premium: the offered premium level), hint (type).
//   "side" moves a placement to the right of the path (negative: left).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/math/Math.h"
#include "engine/spline/SplineCurve.h"
#include "engine/spline/SplineKnot.h"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using engine::Vec3;

namespace {

// Carries a finished message from Fail to main, which prints it and exits with 1. It does not
// derive from std::exception, so a handler has to name it.
struct Failure {
    std::string message;
};

// Being noreturn lets FlatPlaceFrom end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& file, const std::string& what) {
    throw Failure{file + ": " + what};
}

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    if (!in) Fail(file.string(), "cannot open");
    // With exceptions turned off, bad JSON comes back as a discarded value, so the message can
    // name the file.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded()) Fail(file.string(), "not valid JSON");
    return j;
}

// Keeps three decimals: 2.34567 becomes 2.346. It also hides the noise of widening a float, as
// 0.1f turns into 0.10000000149 and is written as 0.1 again.
double Round(double v) {
    return std::round(v * 1000.0) / 1000.0;
}
Json V3(Vec3 v) {
    return Json::array({Round(v.x), Round(v.y), Round(v.z)});
}
Json V3(double x, double y, double z) {
    return Json::array({Round(x), Round(y), Round(z)});
}

// Indented like the hand-written content, but with short arrays and objects on one line: a level stays
// readable and its diffs small.
void Write(std::string& out, const Json& j, int depth) {
    std::string inline_ = j.dump(-1, ' ', false, Json::error_handler_t::strict);
    // Primitives stay on one line at any length. At depth 3 the indent takes 6 columns, so an
    // array or object fits with up to 93 packed characters. The key in front and the spaces added
    // below are not counted.
    bool flat = j.is_primitive() || inline_.size() + static_cast<size_t>(depth) * 2 < 100;
    if (flat) {
        // dump(-1) packs separators; spread them for the eye.
        std::string spaced;
        bool inString = false;
        for (size_t i = 0; i < inline_.size(); ++i) {
            char c = inline_[i];
            spaced += c;
            // Tracks whether the character lies inside a string, so that commas and colons in
            // texts are left alone: {"a":1,"b":"x,y"} becomes {"a": 1, "b": "x,y"}.
            if (c == '"' && (i == 0 || inline_[i - 1] != '\\')) inString = !inString;
            if (!inString && (c == ',' || c == ':')) spaced += ' ';
        }
        out += spaced;
        return;
    }
    std::string pad(static_cast<size_t>(depth + 1) * 2, ' ');
    bool object = j.is_object();
    out += object ? "{\n" : "[\n";
    size_t i = 0;
    // The ordered JSON type iterates in insertion order, so the members appear in the file in the
    // order the builders below add them.
    for (auto it = j.begin(); it != j.end(); ++it, ++i) {
        out += pad;
        // Dumping the key as a JSON string of its own adds the quotes and any escapes it needs.
        if (object) out += Json(it.key()).dump() + ": ";
        Write(out, *it, depth + 1);
        out += i + 1 < j.size() ? ",\n" : "\n";
    }
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + (object ? "}" : "]");
}

// Zero rotation and unit scale are left out to keep the levels short, which relies on the reader
// taking the same defaults.
Json Transform(Vec3 position, Vec3 euler = Vec3(0), Vec3 scale = Vec3(1)) {
    Json t = {{"position", V3(position)}};
    if (euler != Vec3(0)) t["rotation"] = V3(euler);
    if (scale != Vec3(1)) t["scale"] = V3(scale);
    return t;
}

Json Instance(const std::string& templ, const std::string& name, Vec3 pos, float yaw = 0,
              Vec3 scale = Vec3(1)) {
    return {{"template", templ}, {"name", name}, {"transform", Transform(pos, Vec3(0, yaw, 0), scale)}};
}

// The children start as an empty array rather than null, so a group that receives nothing is still
// written as a list and can be tested with empty().
Json Group(const std::string& name) {
    return {{"name", name}, {"children", Json::array()}};
}

// The ride's frame at a distance along the path.
struct Frame {
    // On the curve itself, height included, while forward and right ignore the slope.
    Vec3 at;
    Vec3 forward;  // flat, unit
    Vec3 right;    // flat, unit
    // Degrees about the vertical axis: 0 looks along +z, 90 along +x.
    float yaw = 0;
    float pitch = 0;  // degrees, positive when climbing
};

// Turns one description into one level. The constructor seeds the random source and lays out the
// path, and Build then reads both. The random source is shared static state, so a Level has to be
// built before the next one is constructed, as main does. A second Build on the same object would
// go on with later random numbers and placement ids.
class Level {
  public:
    // The description is copied into the object because main passes a temporary. The seed is set
    // before Scenery makes its draws, and BuildPath comes last because the other builders work
    // from its knots, curves and length.
    Level(const std::string& file, const Json& desc, const Json& settings) : m_file(file), m_desc(desc) {
        std::string setting = desc.value("setting", "");
        if (!settings.contains(setting)) Fail(file, "unknown setting \"" + setting + "\"");
        m_setting = settings[setting];
        engine::Random::Seed(desc.value("seed", 1));
        BuildPath();
    }

    float Length() const { return m_length; }
    // Time at cruising speed alone; speed and slow motion zones along the way are not counted.
    float Seconds() const { return m_length / m_desc.value("speed", 2.6f); }

    Json Build() {
        Json root = {{"name", m_desc.at("name")}, {"components", Json::array({LevelManagerComponent()})}};
        // The reference holds only while no further key is added to root: nlohmann's ordered
        // object keeps its members in a vector, which may move them when it grows.
        Json& children = root["children"] = Json::array();
        children.push_back(Environment());
        children.push_back(Ground());
        Json props = Group("Props");
        Json ride = Group("Ride");
        Json enemies = Group("Enemies");
        Json pickups = Group("Pickups");
        Json shooters = Group("ShooterSpots");
        // Scenery makes all the random draws and does so before the placements, so adding a
        // placement does not shift the scattered props.
        Scenery(props["children"]);
        PathTiles(ride["children"]);
        for (const Json& p : m_desc.value("placements", Json::array()))
            Place(p, props, ride, enemies, pickups, shooters);
        // The arch stands 4 units before the end, so the rider passes it before the path runs out:
        // at 96 on a path of 100.
        Frame end = FrameAt(m_length - 4.0f);
        props["children"].push_back(Instance(m_setting.value("gate", "templates/scenery/finish_gate"),
                                             "FinishArch", end.at, end.yaw));
        // push_back copies the group, so this has to wait until the placements and the arch are in
        // it; the same holds for the groups pushed below.
        children.push_back(props);
        // The ride waits for the first cut: every level opens with targets in view of the start.
        Frame start = FrameAt(0);
        children.push_back(Instance(m_desc.value("start", "templates/setups/target_gallery"), "Targets",
                                    start.at, start.yaw));
        children.push_back(Track());
        children.push_back(ride);
        children.push_back(enemies);
        children.push_back(pickups);
        if (!shooters["children"].empty()) children.push_back(shooters);
        return {{"type", "template"}, {"root", root}};
    }

  private:
    // Turns the points into knots with flat handles, then into curves with a running length, and
    // rejects a path whose ride is too short or too long. Coordinates that are not numbers make
    // get throw, which main reports as a JSON error.
    void BuildPath() {
        const Json& path = m_desc.at("path");
        std::vector<Vec3> points;
        for (const Json& p : path) {
            if (!p.is_array() || p.size() != 3) Fail(m_file, "/path: every point is [x, y, z]");
            points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
        }
        if (points.size() < 3) Fail(m_file, "/path: at least three points");
        std::vector<engine::SplineKnot> knots(points.size());
        for (size_t i = 0; i < points.size(); ++i) {
            // An end point stands in for its own missing neighbour, so the direction there comes
            // from the single segment it has. An inner knot points from its previous to its next
            // neighbour, which makes the path run smoothly through it.
            Vec3 prev = points[i > 0 ? i - 1 : i], next = points[i + 1 < points.size() ? i + 1 : i];
            // Handles stay flat so the path leaves and reaches every knot level: slopes never dip below
            // the ground between two knots at its height.
            Vec3 dir = next - prev;
            dir.y = 0;
            dir = engine::SafeNormalize(dir);
            // Each handle is a third of the segment on its side, which on a straight level run
            // spaces the four control points evenly. For points (0,0,0), (0,0,9) and (6,0,9), the
            // middle knot points along (6,0,9) with an in handle 3 long and an out handle 2 long.
            float before = i > 0 ? glm::length(points[i] - points[i - 1]) / 3.0f : 0.0f;
            float after = i + 1 < points.size() ? glm::length(points[i + 1] - points[i]) / 3.0f : 0.0f;
            knots[i].position = points[i];
            knots[i].inHandle = -dir * before;
            knots[i].outHandle = dir * after;
        }
        m_knots = knots;
        // The same curves the level's Spline builds from these knots (it sits at the origin).
        for (size_t i = 0; i + 1 < knots.size(); ++i) {
            const auto& a = knots[i];
            const auto& b = knots[i + 1];
            // Handles are offsets from their knot, so they are added to its position to give the
            // two inner control points.
            m_curves.emplace_back(std::array<Vec3, 4>{a.position, a.position + a.outHandle,
                                                      b.position + b.inHandle, b.position},
                                  a.up, b.up, a.roll, b.roll);
            // Stored before the length grows, so it is the distance at which this curve begins.
            // Curves of 20 and 30 units give starts of 0 and 20 and a total of 50.
            m_starts.push_back(m_length);
            m_length += m_curves.back().Length();
        }
        // At the default speed of 2.6 the limits allow paths from 78 to 234 units.
        float seconds = m_length / m_desc.value("speed", 2.6f);
        if (seconds < 30.0f || seconds > 90.0f)
            Fail(m_file, "/path: the ride takes " + std::to_string(seconds) + " s, not 30 to 90 s");
    }

    // Finds the last curve that starts at or before the distance and samples it at the remainder.
    // With starts 0 and 20, distance 35 is 15 units into the second curve, and exactly 20 is that
    // curve's beginning. Distances off either end are clamped, so callers that reach past the path
    // get the frame of its end.
    Frame FrameAt(float distance) const {
        distance = std::clamp(distance, 0.0f, m_length);
        size_t c = 0;
        while (c + 1 < m_curves.size() && m_starts[c + 1] <= distance) ++c;
        engine::SplineSample s = m_curves[c].SampleAtDistance(distance - m_starts[c]);
        Frame f;
        f.at = s.location;
        Vec3 flat(s.tangent.x, 0, s.tangent.z);
        f.forward = engine::SafeNormalize(flat);
        // The flat forward turned a quarter: (0,0,1) gives (1,0,0). Placements rely on this sign
        // for a positive "side" to mean right.
        f.right = Vec3(f.forward.z, 0, -f.forward.x);
        f.yaw = glm::degrees(std::atan2(f.forward.x, f.forward.z));
        // Uses the flat part before it was normalised, since the angle depends on its true ratio
        // to the climb: a tangent that rises as much as it advances gives 45.
        f.pitch = glm::degrees(std::atan2(s.tangent.y, glm::length(flat)));
        return f;
    }

    // A missing key throws from at, which ends the run with a message instead of writing a level
    // without the colour.
    Json Color(const char* key) const { return m_setting.at(key); }

    Json LevelManagerComponent() const {
        Json c = {{"type", "LevelManager"},
                  {"m_difficulty", m_desc.value("difficulty", "Easy")},
                  {"m_overrideRenderSettings", true},
                  {"m_skyBoxMaterial", m_setting.at("sky")},
                  {"m_ambientMode", "Trilight"},
                  {"m_ambientSkyColor", Color("ambientSky")},
                  {"m_ambientEquatorColor", Color("ambientEquator")},
                  {"m_ambientGroundColor", Color("ambientGround")},
                  {"m_enableFog", true},
                  {"m_fogColor", Color("fog")},
                  {"m_directionalLightIntensity", m_setting.at("lightIntensity")},
                  {"m_directionalLightColor", Color("light")}};
        // Written only when the description has them, so the component otherwise keeps its own
        // values.
        if (m_desc.contains("winKillCount")) c["m_winKillCount"] = m_desc["winKillCount"];
        if (m_desc.contains("icon")) c["m_levelIcon"] = m_desc["icon"];
        // "weapons": the weapon strip is offered before the ride; "free" needs no video for a pick.
        if (m_desc.contains("weapons")) {
            Json options = Json::array();
            for (const Json& w : m_desc["weapons"]) options.push_back({{"type", w}});
            c["m_weaponOptions"] = options;
            c["m_weaponOptionsFree"] = m_desc.value("weaponsFree", false);
        }
        return c;
    }

    // The sun and the fog's density: the level root sets the sky, ambient and fog colour, the render
    // settings beside it the fog's falloff, so every level leaves the same environment behind.
    Json Environment() const {
        // The two sun angles become the x and y rotation; z stays 0.
        Json sun = {
            {"name", "Sun"},
            {"tag", "DirectionalLight"},
            {"transform", Transform(Vec3(0, 10, 0), Vec3(m_setting.at("sunAngles")[0].get<float>(),
                                                         m_setting.at("sunAngles")[1].get<float>(), 0))},
            {"components", Json::array({{{"type", "Light"},
                                         {"m_intensity", m_setting.at("lightIntensity")},
                                         {"m_color", Color("light")},
                                         {"m_shadows", "Soft"},
                                         {"m_shadowDistance", 40}}})}};
        // Sky, ambient and fog colours come from the same setting keys as in
        // LevelManagerComponent. A change to one of the two lists belongs in the other too, or
        // they will disagree.
        Json settings = {{"name", "Render Settings"},
                         {"components", Json::array({{{"type", "RenderSettings"},
                                                      {"m_skyboxMaterial", m_setting.at("sky")},
                                                      {"m_ambientMode", "Trilight"},
                                                      {"m_ambientSkyColor", Color("ambientSky")},
                                                      {"m_ambientEquatorColor", Color("ambientEquator")},
                                                      {"m_ambientGroundColor", Color("ambientGround")},
                                                      {"m_fog", true},
                                                      {"m_fogColor", Color("fog")},
                                                      {"m_fogMode", "ExponentialSquared"},
                                                      {"m_fogDensity", m_setting.at("fogDensity")}}})}};
        // Json::array is spelled out because nlohmann reads a bare brace list as an object when
        // every entry is a pair that begins with a string.
        return {{"name", "Environment"}, {"children", Json::array({sun, settings})}};
    }

    // Lays a plane at height 0 under the box around the knots, whatever their heights. Knots
    // spanning 0 to 100 in z and none in x give a ground of 140 by 240 units, written as scales 14
    // and 24.
    Json Ground() const {
        // The bounds start inside out so that the first knot sets both.
        Vec3 lo(1e9f), hi(-1e9f);
        for (const auto& k : m_knots) {
            lo = glm::min(lo, k.position);
            hi = glm::max(hi, k.position);
        }
        // Wider than the farthest scenery, which stands up to 55 units to the side and, past the
        // end, up to 20 units ahead.
        float margin = 70.0f;
        // The collider below is 10 by 10 before scaling, hence the division by 10. It is 0.1 thick
        // and centred at -0.05, which puts its top at height 0.
        Vec3 centre = (lo + hi) * 0.5f;
        Vec3 size = hi - lo + Vec3(2 * margin);
        return {
            {"name", "Ground"},
            {"transform", Transform(Vec3(centre.x, 0, centre.z), Vec3(0), Vec3(size.x / 10, 1, size.z / 10))},
            {"components",
             Json::array(
                 {{{"type", "MeshRenderer"},
                   {"m_mesh", "primitives/plane"},
                   {"m_materials", Json::array({m_setting.at("ground")})}},
                  {{"type", "BoxCollider"}, {"m_center", V3(0, -0.05, 0)}, {"m_size", V3(10, 0.1, 10)}}})}};
    }

    Json Track() const {
        Json knots = Json::array();
        for (size_t i = 0; i < m_knots.size(); ++i) {
            Json k = {{"position", V3(m_knots[i].position)}};
            // The outer handles of the first and last knot have zero length from BuildPath, so
            // they are left out.
            if (i > 0) k["inHandle"] = V3(m_knots[i].inHandle);
            if (i + 1 < m_knots.size()) k["outHandle"] = V3(m_knots[i].outHandle);
            knots.push_back(k);
        }
        // The player is a child of the track, which has no transform of its own, so the first
        // knot's position can be used as it is. It starts with speed 0 and carries the cruising
        // speed as its default.
        Json player = {
            {"name", "Player"},
            {"tag", "Player"},
            {"layer", "Player"},
            {"transform", Transform(m_knots[0].position)},
            {"components",
             Json::array({{{"type", "Rigidbody"}, {"m_isKinematic", true}, {"m_useGravity", false}},
                          {{"type", "CapsuleCollider"},
                           {"m_center", V3(0, 0.6, 0)},
                           {"m_radius", 0.35},
                           {"m_height", 1.1}},
                          {{"type", "Spline3DMovement"},
                           {"m_speed", 0},
                           {"m_defaultSpeed", m_desc.value("speed", 2.6)},
                           {"m_stopAtEnd", true}},
                          {{"type", "Player"}}})},
            {"children", Json::array({{{"template", "templates/player/view"}}})}};
        return {{"name", "Track"},
                {"components", Json::array({{{"type", "Spline"}, {"m_knots", knots}}})},
                {"children", Json::array({player})}};
    }

    // Path tiles every two units, and earth banks under the raised stretches.
    void PathTiles(Json& out) const {
        int n = 0;
        // A tile is 0.22 of a 10-unit plane, so 2.2 units long at a spacing of 2: neighbours
        // overlap by 0.2 and leave no gap. The first covers -0.3 to 1.9. The small lift keeps
        // tiles from lying in the same plane as the ground.
        for (float d = 0.8f; d < m_length; d += 2.0f) {
            Frame f = FrameAt(d);
            out.push_back({{"name", "Tile_" + std::to_string(n++)},
                           {"transform", Transform(f.at + Vec3(0, 0.02f, 0), Vec3(-f.pitch, f.yaw, 0),
                                                   Vec3(0.3, 1, 0.22))},
                           {"components", Json::array({{{"type", "MeshRenderer"},
                                                        {"m_mesh", "primitives/plane"},
                                                        {"m_materials", Json::array({m_setting.at("path")})},
                                                        {"m_castShadows", false}}})}});
        }
        // Banks are numbered apart from the tiles, and stretches that need no bank use up no
        // number.
        n = 0;
        // The step is less than half of a bank's 3.2 units, so neighbouring banks overlap along
        // bends and slopes.
        for (float d = 0; d < m_length; d += 1.4f) {
            Frame f = FrameAt(d);
            if (f.at.y < 0.05f) continue;
            // The bank turns about the middle of its top, which lies along the path just under the tiles: a
            // box turned about its centre would lift its top through the tiles on a slope. Tall enough that
            // the uphill end of its tilted base still reaches below the ground.
            const float kLength = 3.2f;
            float slope = std::abs(std::sin(glm::radians(f.pitch)));
            // On a level stretch at height 2 this gives 2.1: the top lies at 1.95 and the base at
            // -0.15, just under the ground.
            float h = f.at.y + 0.1f + kLength / 2 * slope;
            Vec3 euler(-f.pitch, f.yaw, 0);
            Vec3 up = engine::Euler(euler) * Vec3(0, 1, 0);
            // Goes down half the height along the box's own up axis, not the vertical, so that the
            // middle of the top face stays 0.05 below the path.
            Vec3 centre = f.at - Vec3(0, 0.05f, 0) - up * (h / 2);
            out.push_back(
                {{"name", "Bank_" + std::to_string(n++)},
                 {"transform", Transform(centre, euler, Vec3(3.2f, h, kLength))},
                 {"components", Json::array({{{"type", "MeshRenderer"},
                                              {"m_mesh", "primitives/cube"},
                                              {"m_materials", Json::array({m_setting.at("bank")})}}})}});
        }
    }

    // Near props line the path on both sides; the backdrop stands far out, where the fog takes it.
    void Scenery(Json& out) const {
        int n = 0;
        auto scatter = [&](const Json& kit, float step, float minSide, float maxSide, float minScale,
                           float maxScale) {
            // Runs from 6 units before the start to 20 past the end. The near kit's step of 3.2
            // varies between 1.92 and 4.48.
            for (float d = -6.0f; d < m_length + 20.0f; d += step * engine::Random::Range(0.6f, 1.4f)) {
                Frame f = FrameAt(d);
                float side =
                    engine::Random::Range(minSide, maxSide) * (engine::Random::Value() < 0.5f ? -1 : 1);
                // FrameAt clamps, so outside the path the spot is carried on in a straight line: d
                // = -6 lands 6 units behind the start, and 5 past the length lands 5 units beyond
                // the end.
                Vec3 at =
                    f.at + f.right * side + f.forward * (d < 0 ? d : (d > m_length ? d - m_length : 0.0f));
                // Scenery stands on the ground even beside a raised stretch; NearPath also counts
                // on this zero height.
                at.y = 0;
                // The sideways offset keeps clear only of this part of the path, which may bend
                // back towards the spot. Near props need 3.6 units and far ones 22.4. A rejected
                // spot is skipped, not drawn again.
                if (NearPath(at, minSide * 0.8f)) continue;
                float s = engine::Random::Range(minScale, maxScale);
                // The number is used as an index, so this relies on the integer Range leaving out
                // its upper bound and on a kit with at least one entry.
                const Json& pick =
                    kit[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(kit.size())))];
                out.push_back(Instance(pick.get<std::string>(), "Scenery_" + std::to_string(n++), at,
                                       engine::Random::Range(0.0f, 360.0f), Vec3(s)));
            }
        };
        // Both calls share the counter n, so names stay unique across the two kits.
        scatter(m_setting.at("near"), 3.2f, 4.5f, 11.0f, 0.8f, 1.25f);
        scatter(m_setting.at("far"), 9.0f, 28.0f, 55.0f, 1.0f, 1.8f);
    }

    // Measures on the ground plane against points 2 units apart along the path, so the result is
    // approximate by a fraction of that spacing.
    bool NearPath(Vec3 at, float radius) const {
        for (float d = 0; d < m_length; d += 2.0f) {
            Vec3 p = FrameAt(d).at;
            p.y = 0;
            if (glm::length(p - at) < radius) return true;
        }
        return false;
    }

    // The nearest place at or after `at` whose path is level from the walk-up stretch before it to just
    // past it.
    float FlatPlaceFrom(float at, const std::string& what) const {
        // Tries spots half a unit apart, so an enemy is only ever moved forward. The heights from
        // 10 units before to 2 after must stay within 0.05: with a slope that ends at 20 and level
        // path beyond, an enemy asked for at 24 ends up at about 30. The search stops 2 units
        // before the end, where the look ahead would leave the path.
        for (float d = at; d < m_length - 2.0f; d += 0.5f) {
            float lo = 1e9f, hi = -1e9f;
            for (float s = std::max(0.0f, d - 10.0f); s <= d + 2.0f; s += 0.5f) {
                float y = FrameAt(s).at.y;
                lo = std::min(lo, y);
                hi = std::max(hi, y);
            }
            if (hi - lo < 0.05f) return d;
        }
        Fail(m_file, "/placements: no level ground for \"" + what + "\" after " + std::to_string(at));
    }

    // The box is centred on the frame, so callers pass the middle of the zone, not its start. It
    // is 6 wide and reaches from 0.5 below the path to 2.5 above it, turned with the path but not
    // tilted.
    Json Trigger(const std::string& name, const Frame& f, float length, Json component) const {
        return {{"name", name},
                {"transform", Transform(f.at + Vec3(0, 1, 0), Vec3(0, f.yaw, 0))},
                {"components",
                 Json::array({{{"type", "BoxCollider"}, {"m_isTrigger", true}, {"m_size", V3(6, 3, length)}},
                              std::move(component)})}};
    }

    void Place(const Json& p, Json& props, Json& ride, Json& enemies, Json& pickups, Json& shooters) {
        std::string put = p.value("put", "");
        // A missing "at" becomes -1 and is rejected below with the distances off the path.
        float at = p.value("at", -1.0f);
        if (at < 0 || at > m_length)
            Fail(m_file, "/placements: \"" + put + "\" at " + std::to_string(at) + " is off the path (0 to " +
                             std::to_string(m_length) + ")");
        // Enemies walk on the level they stand on: keep them off the slopes they would walk into.
        if (put == "enemy" || put == "squad" || put == "spawner") at = FlatPlaceFrom(at, put);
        float side = p.value("side", 0.0f);
        float length = p.value("length", 10.0f);
        Frame f = FrameAt(at);
        Vec3 pos = f.at + f.right * side;
        // Facing back along the path, towards the rider.
        float facing = f.yaw + 180.0f;
        // Every placement takes a number, whatever its kind, so names built from it do not clash
        // within a level.
        std::string id = std::to_string(m_count++);
        if (put == "targets") {
            int count = p.value("count", 3);
            float spacing = p.value("spacing", 1.4f);
            static const char* shapes[] = {"box", "cylinder", "sphere", "torus"};
            for (int i = 0; i < count; ++i) {
                // Centres the row on "side": three targets at spacing 1.4 stand at -1.4, 0 and
                // 1.4, four at -2.1, -0.7, 0.7 and 2.1.
                float s = side + (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * spacing;
                // Without a "shape" the row cycles through the four. The count has already moved
                // on, so a row placed first starts with the cylinder, then the sphere and the
                // torus.
                std::string shape = p.value("shape", shapes[(m_count + i) % 4]);
                ride["children"].push_back(Instance("templates/setups/pedestal_" + shape,
                                                    "Target " + id + "." + std::to_string(i),
                                                    f.at + f.right * s, f.yaw));
            }
        } else if (put == "enemy") {
            // The type goes into the template path unchecked, so it has to match an existing
            // template name.
            std::string type = p.value("type", "plain");
            enemies["children"].push_back(
                Instance("templates/enemies/enemy_" + type, "Enemy " + id + " " + type, pos, facing));
        } else if (put == "squad") {
            enemies["children"].push_back(
                Instance("templates/setups/" + p.value("type", "squad_plain"), "Squad " + id, pos, facing));
        } else if (put == "spawner") {
            enemies["children"].push_back(Instance("templates/setups/" + p.value("type", "spawner_plain"),
                                                   "Spawner " + id, pos, facing));
        } else if (put == "shooter") {
            // Arrows are reflected back, fire is cut, axes are sent home to their thrower.
            std::string kind = p.value("kind", "arrow");
            // Any kind other than bomb or spear takes the archer.
            const char* shooter = kind == "bomb"    ? "shooter_fire_mage"
                                  : kind == "spear" ? "shooter_axe_thrower"
                                                    : "shooter_archer";
            shooters["children"].push_back(Instance(std::string("templates/enemies/") + shooter,
                                                    "Shooter " + id + " " + kind, pos, facing));
        } else if (put == "coins") {
            int count = p.value("count", 5);
            for (int i = 0; i < count; ++i) {
                // Every coin takes its own frame, so the row follows bends and slopes. FrameAt
                // clamps at the end of the path, so five coins need 4.8 units ahead of them to
                // stay apart.
                Frame c = FrameAt(at + static_cast<float>(i) * 1.2f);
                pickups["children"].push_back(Instance("templates/collectables/coin",
                                                       "Coin " + id + "." + std::to_string(i),
                                                       c.at + c.right * side + Vec3(0, 1.1f, 0), c.yaw));
            }
        } else if (put == "key") {
            pickups["children"].push_back(
                Instance("templates/collectables/key", "Key " + id, pos + Vec3(0, 1.1f, 0), f.yaw));
        } else if (put == "gallows") {
            // Stands on the path itself; "side" is not used.
            props["children"].push_back(Instance("templates/setups/" + p.value("type", "gallows_crate"),
                                                 "Gallows " + id, f.at, f.yaw));
        } else if (put == "speed") {
            // Half the length is added so that the zone begins at "at": placed at 40 with length
            // 10, it is centred on 45 and covers 40 to 50.
            ride["children"].push_back(Trigger("SpeedZone " + id, FrameAt(at + length / 2), length,
                                               {{"type", "PlayerSpeedTrigger"},
                                                {"m_speed", p.value("speed", 4.6)},
                                                {"m_keepSpeedOnExit", false}}));
        } else if (put == "slowmo") {
            ride["children"].push_back(
                Trigger("SlowMotionZone " + id, FrameAt(at + length / 2), length,
                        {{"type", "SlowMotionTrigger"}, {"m_type", p.value("kind", "Slow")}}));
        } else if (put == "noslowmo") {
            ride["children"].push_back(Trigger("NoSlowMotionZone " + id, FrameAt(at + length / 2), length,
                                               {{"type", "NoSlowMotionZone"}}));
        } else if (put == "popup") {
            // The same reckoning with a fixed length of 2, so it covers "at" to two units after
            // it.
            ride["children"].push_back(Trigger("PopupTrigger " + id, FrameAt(at + 1), 2,
                                               {{"type", "PopupTrigger"},
                                                {"m_type", "PremiumLevel"},
                                                {"m_premiumLevelIndex", p.value("premium", 0)}}));
        } else if (put == "hint") {
            props["children"].push_back(
                Instance("templates/setups/" + p.value("type", "hint_swipe"), "Hint " + id, pos, f.yaw));
        } else {
            // A misspelt kind stops the run rather than dropping the placement unnoticed.
            Fail(m_file, "/placements: unknown \"put\": \"" + put + "\"");
        }
    }

    std::string m_file;
    Json m_desc;
    Json m_setting;
    std::vector<engine::SplineKnot> m_knots;
    // Curve i joins knots i and i + 1, so there is one fewer than knots.
    std::vector<engine::SplineCurve> m_curves;
    // Runs parallel to m_curves in ascending order from 0, which the search in FrameAt depends on.
    std::vector<float> m_starts;
    float m_length = 0;
    int m_count = 0;
};

}  // namespace

// Exits with 2 for wrong arguments and 1 for a bad input or output. The first failure ends the
// run, and levels written before it stay on disk.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: levelgen <description folder> <output folder>\n");
        return 2;
    }
    fs::path in = argv[1], out = argv[2];
    try {
        Json settings = ReadJson(in / "settings.json");
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(in / "levels"))
            if (e.path().extension() == ".json") files.push_back(e.path());
        // Directory iteration has no fixed order; sorting keeps the order of work and of the
        // printed lines the same from run to run.
        std::sort(files.begin(), files.end());
        if (files.empty()) Fail((in / "levels").string(), "no level descriptions");
        for (const fs::path& file : files) {
            // Each Level seeds the random source again, so its result does not depend on the files
            // handled before it.
            Level built(file.string(), ReadJson(file), settings);
            Json level = built.Build();
            fs::path target = out / file.filename();
            // Opening empties an existing file, so it waits until Build has succeeded: a
            // description that is rejected leaves the earlier output as it was.
            std::ofstream o(target);
            std::string text;
            Write(text, level, 0);
            o << text << "\n";
            // A failed open, for instance when the output folder does not exist, also leaves the
            // stream in a failed state, so this check catches it too.
            if (!o) Fail(target.string(), "cannot write");
            std::printf("%s: %.1f units, %.0f s\n", target.string().c_str(), built.Length(), built.Seconds());
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "levelgen: %s\n", f.message.c_str());
        return 1;
    } catch (const Json::exception& e) {
        // Missing keys and values of the wrong type arrive here, thrown by the at and get calls in
        // Level.
        std::fprintf(stderr, "levelgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
