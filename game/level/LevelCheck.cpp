/*
 * Checks levels as data, without running them. CheckLevels collects level ids from a scene's JSON
 * and hands each one to CheckLevel, which loads the level's template, has Walk gather the facts in
 * one pass over its tree, and then tests them: the path's presence and length, the enemies'
 * distance to it, the kill target and the boss icon. The tests wait until the walk is done because
 * a spline, a spawner or a boss may stand anywhere in the tree. Findings are appended to the
 * caller's list and do not stop the later tests.
 */
#include "game/level/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "engine/content/Template.h"
#include "engine/core/Format.h"
#include "engine/spline/SplineCurve.h"
#include "engine/spline/SplineKnot.h"

namespace game {

namespace {
using engine::Json;
using engine::Template;
using engine::Vec3;

// A world transform built up on the way down the tree, since template nodes hold only local ones.
struct Pose {
    Vec3 position{0};
    engine::Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
    // Scale, then rotate, then move: with position (10,0,0), scale 2 and no rotation, the local
    // point (1,0,0) lands on (12,0,0).
    Vec3 Apply(Vec3 local) const { return position + rotation * (scale * local); }
    Pose Child(const Template::Node& n) const {
        // Scales multiply axis by axis, so the shear that an uneven scale above a rotated child
        // would cause is not represented.
        return {Apply(n.position), rotation * n.rotation, scale * n.scale};
    }
};

struct EnemyPlace {
    Vec3 position;
    std::string jsonPath;
};

// What the checks need of a level, gathered in one walk of its tree (nested templates included).
struct LevelFacts {
    std::vector<Vec3> path;  // the path, sampled densely, world
    // Summed from the curves' own lengths, not from the samples in path.
    float pathLength = 0;
    std::string pathJsonPath;
    bool hasPath = false;
    std::vector<EnemyPlace> enemies;
    bool hasBoss = false;
    // Sum of the limited spawners' counts; a spawner with a negative count sets
    // unlimitedReplacements instead.
    int replacements = 0;
    bool unlimitedReplacements = false;
    // 0 when the level manager sets none, which turns the kill target test off.
    int winKillCount = 0;
    std::string winKillPath, levelIconPath;
    bool bossIcon = false;
};

// Null when the component's JSON does not set the field, so callers can apply a default. The
// pointer leads into the template's data and lasts only as long as that does.
const Json* Field(const Template::ComponentData& c, const char* name) {
    auto it = c.raw.find(name);
    return it == c.raw.end() ? nullptr : &*it;
}

// The components of a node: an instance's own first (they override), then its template's root ones.
void ComponentsOf(const Template::Node& n, std::vector<const Template::ComponentData*>& out) {
    for (auto& c : n.components) out.push_back(&c);
    if (n.nested)
        for (auto& c : n.nested->Root().components) out.push_back(&c);
}

// Whether a template (an enemy spawner's) makes a boss.
bool TemplateIsBoss(const Template& t) {
    const Json* type = t.FindComponentJson("game::Enemy");
    if (!type) type = t.FindComponentJson("Enemy");
    // A template with no enemy on it, or an enemy with no m_type, does not count as a boss.
    if (!type) return false;
    auto it = type->find("m_type");
    return it != type->end() && it->is_string() && *it == "Boss";
}

// Adds a node and everything below it to facts. depth counts the nested templates entered, not the
// levels of the tree: 0 is the level's own tree. levelPath is the JSON path of the level's node
// that placed the current template, used for errors wherever depth is above 0.
void Walk(const Template::Node& n, const Pose& parent, const std::string& levelPath, LevelFacts& facts,
          int depth) {
    // A nested template's own transform stands unless the instance sets one.
    const Template::Node& placed = n.nested && !n.hasTransform ? n.nested->Root() : n;
    // Only the transform comes from placed. An instance's own transform replaces the one of the
    // template's root; the two are not combined.
    Pose pose = parent.Child(placed);
    // Errors inside a nested template are reported where the level places it.
    std::string here = depth == 0 ? n.jsonPath : levelPath;
    std::vector<const Template::ComponentData*> comps;
    ComponentsOf(n, comps);
    // Accepts the bare name or either namespace prefix, so "Enemy" matches "game::Enemy" too; a
    // component with a null type matches nothing.
    auto typeIs = [](const Template::ComponentData* c, const char* a) {
        return c->type && (c->type->name == a || c->type->name == std::string("game::") + a ||
                           c->type->name == std::string("engine::") + a);
    };
    for (size_t i = 0; i < comps.size(); ++i) {
        // The node's own components come first in comps, so an index below their number is also
        // their place in the node: the second one on "/root" gives "/root/components/1". The rest
        // belong to the nested template and are reported at the node itself.
        const Template::ComponentData* c = comps[i];
        std::string cpath =
            depth == 0 && i < n.components.size() ? engine::Format("{0}/components/{1}", here, i) : here;
        if (typeIs(c, "Enemy")) {
            facts.enemies.push_back({pose.position, here});
            const Json* t = Field(*c, "m_type");
            if (t && t->is_string() && *t == "Boss") facts.hasBoss = true;
        } else if (typeIs(c, "EnemySpawner")) {
            // A missing or non-integer count stands for 1, the default of
            // EnemySpawner::m_maxSpawnCount.
            const Json* count = Field(*c, "m_maxSpawnCount");
            int spawns = count && count->is_number_integer() ? count->get<int>() : 1;
            if (spawns < 0)
                facts.unlimitedReplacements = true;
            else
                facts.replacements += spawns;
            // A boss may exist only as a spawner's template, so that template is loaded and looked
            // into as well.
            const Json* tmpl = Field(*c, "m_enemyTemplate");
            if (tmpl && tmpl->is_string())
                if (auto t = engine::Assets::Load<Template>(tmpl->get<std::string>());
                    t && TemplateIsBoss(*t))
                    facts.hasBoss = true;
        } else if (typeIs(c, "LevelManager") && depth == 0) {
            if (const Json* k = Field(*c, "m_winKillCount"); k && k->is_number_integer()) {
                facts.winKillCount = k->get<int>();
                facts.winKillPath = cpath + "/m_winKillCount";
            }
            if (const Json* icon = Field(*c, "m_levelIcon"); icon && icon->is_string() && *icon == "Boss") {
                facts.bossIcon = true;
                facts.levelIconPath = cpath + "/m_levelIcon";
            }
        } else if (typeIs(c, "Spline") && !facts.hasPath) {
            // The first spline whose knots can be read is the path. One that cannot be read is
            // passed over with hasPath still false, so a later spline may serve.
            const Json* knotsJson = Field(*c, "m_knots");
            std::vector<engine::SplineKnot> knots;
            engine::LoadContext ctx("");
            ctx.resolveRefs = false;
            if (!knotsJson ||
                !engine::FieldCodec<std::vector<engine::SplineKnot>>::Read(*knotsJson, knots, ctx))
                continue;
            facts.hasPath = true;
            facts.pathJsonPath = cpath;
            // Each pair of neighbouring knots makes one curve. The handles are offsets from their
            // knot, so they are added before the pose is applied. Writing k + 1 < size keeps an
            // empty list from wrapping around, as size - 1 would.
            for (size_t k = 0; k + 1 < knots.size(); ++k) {
                const auto &a = knots[k], &b = knots[k + 1];
                engine::SplineCurve curve({pose.Apply(a.position), pose.Apply(a.position + a.outHandle),
                                           pose.Apply(b.position + b.inHandle), pose.Apply(b.position)},
                                          Vec3(0, 1, 0), Vec3(0, 1, 0), 0, 0);
                facts.pathLength += curve.Length();
                constexpr int kSamples = 32;
                // A curve starts where the one before it ended, so only the first contributes its
                // sample 0: three knots give 33 + 32 = 65 points.
                for (int s = k == 0 ? 0 : 1; s <= kSamples; ++s)
                    facts.path.push_back(curve.Evaluate(static_cast<float>(s) / kSamples));
            }
        }
    }
    // The nested root is not walked itself: its components were read above with this node's, and a
    // second visit would count its enemies twice. Its children hang from this node's pose. The
    // depth limit ends the descent should templates nest in a circle.
    if (n.nested && depth < 8)
        for (auto& child : n.nested->Root().children) Walk(child, pose, here, facts, depth + 1);
    for (auto& child : n.children) Walk(child, pose, depth == 0 ? child.jsonPath : levelPath, facts, depth);
}

// Shortest distance from p to the line through the samples, measured to whole segments and not
// just to their ends. With no samples it stays infinite, which is beyond any reach.
float DistanceToPath(Vec3 p, const std::vector<Vec3>& path) {
    float best = INFINITY;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        Vec3 a = path[i], ab = path[i + 1] - a;
        float len2 = glm::dot(ab, ab);
        // t is the place of the nearest point along the segment, held between its ends: for a
        // segment from (0,0,0) to (4,0,0) and p at (6,0,0), 24 / 16 = 1.5 becomes 1, and the
        // distance is 2. A segment of length 0 takes its start point, avoiding a division by 0.
        float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, glm::length(p - (a + ab * t)));
    }
    if (path.size() == 1) best = glm::length(p - path[0]);
    return best;
}
}  // namespace

void CheckLevel(const std::string& levelId, std::vector<engine::LoadError>& errors) {
    std::filesystem::path resolved = engine::Assets::Resolve(levelId);
    // An id that resolves to no file is itself used as the file name, so the error still says
    // which level is meant.
    std::string file = resolved.empty() ? levelId : std::filesystem::relative(resolved).generic_string();
    auto error = [&](const std::string& path, const std::string& message) {
        errors.push_back({file, path, message});
    };
    auto level = engine::Assets::Load<Template>(levelId);
    if (!level) {
        error("", engine::Format("level \"{0}\" failed to load (its own errors are listed with its file)",
                                 levelId));
        return;
    }
    LevelFacts facts;
    Walk(level->Root(), Pose{}, "", facts, 0);
    const std::string root = level->Root().jsonPath.empty() ? "/root" : level->Root().jsonPath;
    // The length test is written as "not greater", so a length that is not a number fails it too.
    if (!facts.hasPath) {
        error(root, "the level has no path: no Spline with knots");
    } else if (!(facts.pathLength > kMinPathLength)) {
        error(facts.pathJsonPath + "/m_knots",
              engine::Format("the path is {0:0.0} units long; a level's path is longer than {1:0} units",
                             facts.pathLength, kMinPathLength));
    }
    // Without a path there is nothing to measure from, and the missing path has been reported
    // already.
    if (facts.hasPath)
        for (const EnemyPlace& e : facts.enemies) {
            float d = DistanceToPath(e.position, facts.path);
            if (d > kEnemyReach)
                error(e.jsonPath,
                      engine::Format("the enemy stands {0:0.0} units from the path; at most {1:0} are "
                                     "in reach of the rider",
                                     d, kEnemyReach));
        }
    int enemies = static_cast<int>(facts.enemies.size());
    // Placed enemies and limited replacements together must reach the target: 3 enemies and 2
    // replacements satisfy a target of 5 but not one of 6. A single unlimited spawner can meet any
    // target.
    if (facts.winKillCount > 0 && !facts.unlimitedReplacements &&
        enemies + facts.replacements < facts.winKillCount)
        error(facts.winKillPath,
              engine::Format("kill target {0} cannot be met: the level has {1} enemies and {2} spawner "
                             "replacements",
                             facts.winKillCount, enemies, facts.replacements));
    if (facts.bossIcon && !facts.hasBoss)
        error(facts.levelIconPath, "a boss level without a boss: no enemy of type Boss, placed or spawned");
}

// Gathers the ids from the GameManager components at any depth of the scene, then checks them in
// the order found. A scene that cannot be read or has no objects gives an empty list.
std::vector<engine::LoadError> CheckLevels(const std::string& sceneId) {
    std::vector<engine::LoadError> errors;
    Json scene;
    engine::LoadContext ctx(sceneId);
    if (!engine::Assets::ReadJson(sceneId, scene, ctx) || !scene.contains("objects")) return errors;
    std::vector<std::string> ids;
    // Held in a std::function so that it can call itself for the children. Entries of an
    // unexpected shape are skipped.
    std::function<void(const Json&)> find = [&](const Json& node) {
        if (!node.is_object()) return;
        if (auto comps = node.find("components"); comps != node.end() && comps->is_array())
            for (const Json& c : *comps) {
                if (!c.is_object() || c.value("type", "") != "GameManager") continue;
                if (auto f = c.find("m_levelFunnels"); f != c.end() && f->is_array())
                    for (const Json& funnel : *f)
                        if (auto l = funnel.find("m_levels");
                            funnel.is_object() && l != funnel.end() && l->is_array())
                            for (const Json& id : *l)
                                if (id.is_string()) ids.push_back(id.get<std::string>());
                if (auto p = c.find("m_premiumLevels"); p != c.end() && p->is_array())
                    for (const Json& premium : *p)
                        if (premium.is_object() && premium.contains("m_levelContent") &&
                            premium["m_levelContent"].is_string())
                            ids.push_back(premium["m_levelContent"].get<std::string>());
            }
        if (auto children = node.find("children"); children != node.end() && children->is_array())
            for (const Json& child : *children) find(child);
    };
    for (const Json& o : scene["objects"]) find(o);
    // A level may be listed in several funnels or as a premium level too; the set lets each id
    // through once, so its errors are not repeated.
    std::set<std::string> seen;
    for (const std::string& id : ids)
        if (seen.insert(id).second) CheckLevel(id, errors);
    return errors;
}

}  // namespace game
