/*
 * Compares ComponentCast with dynamic_cast over a small family of component classes, then checks
 * the object, parent, child and scene searches against hierarchies built by hand. The family mixes
 * plain derivation, an unrelated second base and a virtual base, which differ in how a pointer has
 * to be adjusted. The searches are checked for their order, for passing over components whose
 * destruction was requested, and for leaving out inactive objects unless asked to include them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "tests/engine/core/Fixture.h"

using namespace engine;

namespace {

class Shape : public Component {
  public:
    virtual int Corners() const = 0;
};
class Square : public Shape {
  public:
    int Corners() const override { return 4; }
};
// Two levels below Shape, so a lookup for Square can be answered by an object whose exact type is
// Cube.
class Cube final : public Square {};
class Label final : public Component {};
// Not a component: reached from a component only by a cross cast.
class Hittable {
  public:
    virtual ~Hittable() = default;
    int m_hits = 0;
};
// Hittable is the second base, so its part of the object normally lies at another address than the
// Component part, and a cast between them has to move the pointer.
class Target final : public Component, public Hittable {};
// A base reached through a virtual base cannot be static_cast to.
class Tagged : public Component {};
class Badge final : public virtual Tagged {};

template <class T>
void ExpectSameAsDynamicCast(const std::vector<Component*>& all) {
    // dynamic_cast serves as the reference, null results included, so a cast that has to fail is
    // checked as strictly as one that has to succeed.
    for (Component* c : all) EXPECT_EQ(ComponentCast<T>(c), dynamic_cast<T*>(c)) << c->TypeName();
}

class ComponentLookupTest : public test::RuntimeTest {
  protected:
    // Every type twice on separate objects: the first sighting of a pair learns, the second is answered
    // from what was learnt.
    std::vector<Component*> OneOfEach() {
        std::vector<Component*> all;
        for (int round = 0; round < 2; ++round) {
            GameObject& go = GameObject::Create("mixed");
            all.push_back(&go.AddComponent<Label>());
            all.push_back(&go.AddComponent<Square>());
            all.push_back(&go.AddComponent<Cube>());
            all.push_back(&go.AddComponent<Target>());
            all.push_back(&go.AddComponent<Badge>());
        }
        return all;
    }
};

TEST_F(ComponentLookupTest, CastMatchesDynamicCastForBasesSiblingsAndCrossCasts) {
    std::vector<Component*> all = OneOfEach();
    // The second pass repeats the casts on the same objects, so an answer remembered from the
    // first pass is compared again.
    for (int pass = 0; pass < 2; ++pass) {
        ExpectSameAsDynamicCast<Component>(all);
        ExpectSameAsDynamicCast<Shape>(all);
        ExpectSameAsDynamicCast<const Shape>(all);
        ExpectSameAsDynamicCast<Square>(all);
        ExpectSameAsDynamicCast<Cube>(all);
        ExpectSameAsDynamicCast<Label>(all);
        ExpectSameAsDynamicCast<Hittable>(all);
        ExpectSameAsDynamicCast<Target>(all);
        ExpectSameAsDynamicCast<Tagged>(all);
        ExpectSameAsDynamicCast<Badge>(all);
    }
}

TEST_F(ComponentLookupTest, GetComponentFindsFirstMatchAndSkipsDestroyed) {
    GameObject& go = GameObject::Create("holder");
    Label& label = go.AddComponent<Label>();
    Cube& cube = go.AddComponent<Cube>();
    Square& square = go.AddComponent<Square>();
    Target& target = go.AddComponent<Target>();
    const GameObject& view = go;

    EXPECT_EQ(view.GetComponent<Component>(), &label);
    EXPECT_EQ(view.GetComponent<Shape>(), &cube);
    // Cube derives from Square and was added earlier, so it wins over the later component whose
    // type matches exactly.
    EXPECT_EQ(view.GetComponent<Square>(), &cube);
    EXPECT_EQ(view.GetComponent<Cube>(), &cube);
    EXPECT_EQ(view.GetComponent<Hittable>(), static_cast<Hittable*>(&target));
    EXPECT_EQ(view.GetComponent<Badge>(), nullptr);
    EXPECT_EQ(view.GetComponents<Shape>(), (std::vector<Shape*>{&cube, &square}));

    Destroy(cube);  // requested: skipped at once, gone at the end of the frame
    EXPECT_EQ(view.GetComponent<Shape>(), &square);
    EXPECT_EQ(view.GetComponent<Cube>(), nullptr);
    EXPECT_EQ(view.GetComponents<Square>(), (std::vector<Square*>{&square}));
    Frames(1);
    EXPECT_EQ(view.GetComponent<const Shape>(), &square);
    EXPECT_EQ(label.GetComponent<Target>(), &target);
}

TEST_F(ComponentLookupTest, ChildrenAndSceneSearchesKeepHierarchyOrder) {
    GameObject& root = GameObject::Create("root");
    Square& rootSquare = root.AddComponent<Square>();
    GameObject& child = GameObject::Create("child", root.GetTransform());
    Cube& childCube = child.AddComponent<Cube>();
    child.AddComponent<Label>();
    GameObject& hidden = GameObject::Create("hidden", root.GetTransform());
    Square& hiddenSquare = hidden.AddComponent<Square>();
    hidden.SetActive(false);
    GameObject& other = GameObject::Create("other");
    Target& target = other.AddComponent<Target>();
    Cube& doomed = other.AddComponent<Cube>();
    // Destruction is requested but no frame follows, so doomed is still attached during the
    // searches below and has to be filtered out.
    Destroy(doomed);

    // hiddenSquare is left out because its object is inactive; passing true brings it back in its
    // hierarchy position, after childCube.
    EXPECT_EQ(root.GetComponentsInChildren<Shape>(), (std::vector<Shape*>{&rootSquare, &childCube}));
    EXPECT_EQ(root.GetComponentsInChildren<Shape>(true),
              (std::vector<Shape*>{&rootSquare, &childCube, &hiddenSquare}));
    // The search begins at the object itself: the child's own Cube counts as a Square and is
    // returned before rootSquare is reached.
    EXPECT_EQ(child.GetComponentInParent<Square>(), &childCube);
    // The Target sits under a separate root, so walking up from child does not meet it.
    EXPECT_EQ(child.GetComponentInParent<Target>(), nullptr);

    std::vector<Shape*> shapes;
    scene().FindObjectsOfType(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{&rootSquare, &childCube}));
    EXPECT_EQ(scene().FindObjectOfType<Hittable>(), static_cast<Hittable*>(&target));
    EXPECT_EQ(scene().FindObjectOfType<Cube>(), &childCube);
}

}  // namespace
