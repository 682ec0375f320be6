/*
 * Steps a runtime frame by frame and compares the hook log written by Recorder with the expected
 * order of creation, enabling, starting, updating and destruction. Further tests cover references
 * to destroyed objects, copies of templates and live trees, scene loading and lookups. The log is
 * one static list shared by all Recorder instances, so it is cleared before each test and the
 * expected strings tell components apart by their label.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "tests/engine/core/Fixture.h"

// Registered so that the JSON in the tests below can name this component by type as "Recorder".
ENGINE_REGISTER_COMPONENT(test::Recorder);

using namespace engine;
using test::Recorder;

namespace {

class LifecycleTest : public test::RuntimeTest {
  protected:
    void SetUp() override { Recorder::Log().clear(); }
    // Copies the log before clearing it, so each expectation covers just the hooks that ran since
    // the previous call.
    std::vector<std::string> Take() {
        auto l = Recorder::Log();
        Recorder::Log().clear();
        return l;
    }
};

using Strings = std::vector<std::string>;

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    GameObject& go = GameObject::Create("a");
    auto& r = go.AddComponent<Recorder>();
    r.m_label = "a";  // set after AddComponent: still seen before the first frame
    // Both hooks ran inside AddComponent, while the label was still the default r; start waits for
    // the first frame.
    EXPECT_EQ(Take(), (Strings{"r:create", "r:enable"}));
    Frames(1);
    EXPECT_EQ(Take(), (Strings{"a:start", "a:update", "a:late"}));
    Frames(1);
    EXPECT_EQ(Take(), (Strings{"a:update", "a:late"}));
}

TEST_F(LifecycleTest, DisabledComponentsAndInactiveObjectsGetNoFrameHooks) {
    GameObject& parent = GameObject::Create("p");
    GameObject& child = GameObject::Create("c", parent.GetTransform());
    auto& r = child.AddComponent<Recorder>();
    // Drops the create and enable entries, so that the next check shows the effect of deactivation
    // alone.
    Take();
    parent.SetActive(false);
    EXPECT_EQ(Take(), (Strings{"r:disable"}));
    EXPECT_FALSE(child.ActiveInHierarchy());
    // Deactivating the parent leaves the child's own flag as it was; just the combined state
    // changes.
    EXPECT_TRUE(child.ActiveSelf());
    Frames(2);
    EXPECT_TRUE(Take().empty());
    parent.SetActive(true);
    EXPECT_EQ(Take(), (Strings{"r:enable"}));
    // The component has not started yet: its object was inactive during the two earlier frames.
    // Start therefore still has to appear below, once the component is enabled again and a frame
    // runs.
    r.SetEnabled(false);
    Frames(1);
    EXPECT_EQ(Take(), (Strings{"r:disable"}));
    r.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(Take(), (Strings{"r:enable", "r:start", "r:update", "r:late"}));
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnFirstActivation) {
    GameObject& go = GameObject::Create("a");
    go.SetActive(false);
    go.AddComponent<Recorder>();
    // Not even create has run, because the object was already inactive when the component was
    // added.
    EXPECT_TRUE(Take().empty());
    go.SetActive(true);
    EXPECT_EQ(Take(), (Strings{"r:create", "r:enable"}));
}

TEST_F(LifecycleTest, DestructionIsDeferredToEndOfFrameAndRefEmptiesAfter) {
    GameObject& go = GameObject::Create("a");
    GameObject& child = GameObject::Create("child", go.GetTransform());
    auto& r = child.AddComponent<Recorder>();
    Ref<GameObject> ref(go);
    // This component sits on the child, so it shows whether destroying the parent empties
    // references further down the tree as well.
    Ref<Recorder> compRef(r);
    Frames(1);
    Take();
    Destroy(go);
    EXPECT_TRUE(ref);  // still usable within the frame
    EXPECT_EQ(ref->Name(), "a");
    Frames(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(compRef);
    // Destroy-requested objects get no more per-frame hooks, then disable and destroy at the end.
    EXPECT_EQ(Take(), (Strings{"r:disable", "r:destroy"}));
    // The child was not passed to Destroy itself; it went together with its parent.
    EXPECT_EQ(scene().ObjectCount(), 0u);
}

TEST_F(LifecycleTest, RefToADestroyedObjectStaysEmptyWhenItsSlotIsReused) {
    GameObject& old = GameObject::Create("old");
    Ref<GameObject> ref(old);
    InstanceId oldId = old.GetInstanceId();
    Destroy(old);
    Frames(1);
    GameObject& reuser = GameObject::Create("new");  // the freed slot goes to the next object
    EXPECT_EQ(reuser.GetInstanceId().index, oldId.index);
    // The index is the same but the id as a whole differs, which is how an old reference is kept
    // from resolving to the object that took over the slot.
    EXPECT_NE(reuser.GetInstanceId(), oldId);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Object::Resolve(oldId), nullptr);
    EXPECT_EQ(Object::Resolve(reuser.GetInstanceId()), &reuser);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsScaledTime) {
    GameObject& go = GameObject::Create("a");
    Ref<GameObject> ref(go);
    Destroy(go, 0.5f);
    Frames(29);  // 29/60 s
    EXPECT_TRUE(ref);
    // This makes 31/60 s, about 0.517 s, which is past the delay. A check after 30 frames would
    // depend on rounding, since 30/60 s is exactly the 0.5 s asked for.
    Frames(2);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, TemplateInstancesResolveReferencesIntoTheirOwnTree) {
    // m_other is written as a path below the root, Arm/Hand, and turns into a reference to the
    // Hand object of each instance.
    Json j = Json::parse(R"({"name": "Root", "components": [{"type": "Recorder", "m_label": "root",
                             "m_other": "Arm/Hand"}],
                             "children": [{"name": "Arm", "children": [{"name": "Hand",
                               "components": [{"type": "Recorder", "m_label": "hand"}]}]}]})");
    LoadContext ctx("mem");
    auto tmpl = Template::FromJson("mem", j, ctx);
    // The test for an empty list keeps the failure message from indexing errors that are not
    // there.
    ASSERT_TRUE(tmpl) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].ToString());
    GameObject& a = Instantiate(*tmpl);
    GameObject& b = Instantiate(*tmpl);
    // Creation hooks run inside Instantiate, in tree order.
    EXPECT_EQ(Take(), (Strings{"root:create", "root:enable", "hand:create", "hand:enable", "root:create",
                               "root:enable", "hand:create", "hand:enable"}));
    auto* ra = a.GetComponent<Recorder>();
    auto* rb = b.GetComponent<Recorder>();
    ASSERT_TRUE(ra->m_other && rb->m_other);
    EXPECT_EQ(ra->m_other.Get(), &a.GetTransform().Find("Arm/Hand")->GetGameObject());
    EXPECT_EQ(rb->m_other.Get(), &b.GetTransform().Find("Arm/Hand")->GetGameObject());
    // Two different targets show that the path was resolved for each instance and not once for the
    // template.
    EXPECT_NE(ra->m_other.Get(), rb->m_other.Get());

    // A clone of a live tree remaps its inner reference too, and copies changed field values.
    ra->m_label = "changed";
    GameObject& c = Instantiate(a);
    auto* rc = c.GetComponent<Recorder>();
    EXPECT_EQ(rc->m_label, "changed");
    EXPECT_EQ(rc->m_other.Get(), &c.GetTransform().Find("Arm/Hand")->GetGameObject());
}

TEST_F(LifecycleTest, SceneCreationHooksAllRunBeforeAnyStart) {
    Json objects = Json::parse(R"([{"name": "A", "components": [{"type": "Recorder", "m_label": "a"}]},
                                   {"name": "B", "components": [{"type": "Recorder", "m_label": "b",
                                     "m_other": "A"}]}])");
    // The lambda captures the parsed JSON by reference, so objects has to stay alive until the
    // scene has been built.
    runtime.Scenes().RegisterSceneBuilder("two", [&](Scene& s) {
        std::vector<Template::Node> nodes;
        LoadContext ctx("two");
        // ASSERT_TRUE returns from the lambda alone, so after a parse failure the test carries on
        // and also fails on the missing hooks below.
        ASSERT_TRUE(Template::ParseNodes(objects, nodes, ctx));
        InstantiateNodes(nodes, s, "two");
    });
    ASSERT_TRUE(runtime.Scenes().LoadScene("two"));
    Frames(1);  // activation at the end of this frame
    auto created = Take();
    // No start appears yet: the frame that activates the scene runs the creation hooks of both
    // objects, and start comes in the next frame.
    EXPECT_EQ(created, (Strings{"a:create", "a:enable", "b:create", "b:enable"}));
    Frames(1);
    // Hooks are grouped by phase and not by object: both starts come before the first update, and
    // both updates before the first late update.
    EXPECT_EQ(Take(), (Strings{"a:start", "b:start", "a:update", "b:update", "a:late", "b:late"}));
    auto* b = scene().Find("B")->GetComponent<Recorder>();
    EXPECT_EQ(b->m_other.Get(), scene().Find("A"));
}

namespace {
/// Serves one scene, "scenes/fake", whose file names the object to build; records where it was read.
class FakeSceneLoader final : public SceneLoader {
  public:
    struct File final : SceneFile {
        std::string objectName;
    };
    // Knows the full id alone, so a request for the short name has to be turned into this id
    // before it is looked up.
    bool Exists(const std::string& id) const override { return id == "scenes/fake"; }
    std::shared_ptr<const SceneFile> Read(const std::string& id) const override {
        // Compares the reading thread with the one that constructed the loader, which is the
        // test's own thread.
        readOnWorker = std::this_thread::get_id() != mainThread;
        auto file = std::make_shared<File>();
        file->objectName = id == "scenes/fake" ? "FakeRoot" : "Other";
        return file;
    }
    void Build(const SceneFile& file, Scene& scene) const override {
        ++builds;
        // The unchecked cast relies on file having come from this class's own Read.
        GameObject::Create(static_cast<const File&>(file).objectName, &scene);
    }
    std::thread::id mainThread = std::this_thread::get_id();
    // Atomic because Read can set it on a worker thread while the test thread looks at it; mutable
    // because Read is const.
    mutable std::atomic<bool> readOnWorker = false;
    mutable int builds = 0;
};
}  // namespace

TEST_F(LifecycleTest, SceneFilesComeThroughTheRegisteredLoader) {
    auto fakeLoader = std::make_shared<FakeSceneLoader>();
    FakeSceneLoader& fake = *fakeLoader;
    // The former loader is kept so that it can be put back at the end; the registration is static
    // and would otherwise carry over to other tests.
    auto previous = SceneLoader::Register(fakeLoader);

    ASSERT_TRUE(runtime.Scenes().LoadScene("fake"));  // a short name, found through the loader
    EXPECT_FALSE(runtime.Scenes().LoadScene("missing"));
    Frames(1);
    EXPECT_EQ(fake.builds, 1);
    EXPECT_NE(scene().Find("FakeRoot"), nullptr);
    // The plain load read its file on the calling thread, unlike the asynchronous load below.
    EXPECT_FALSE(fake.readOnWorker);

    runtime.Scenes().SetBuildList({"scenes/boot", "scenes/fake"});
    // Index 1 refers to the second entry of the build list, scenes/fake.
    auto load = runtime.Scenes().LoadSceneAsync(1);
    ASSERT_TRUE(load);
    // A loader replaced while the file is being read still builds what it read.
    SceneLoader::Register(previous);
    Frames(2);
    SceneLoader::Register(fakeLoader);
    EXPECT_TRUE(load->IsDone());
    EXPECT_EQ(fake.builds, 2);
    EXPECT_TRUE(fake.readOnWorker);

    // Without a loader only scenes made by code can load; a file scene is refused with the reason.
    SceneLoader::Register(nullptr);
    LogCapture log;
    EXPECT_EQ(runtime.Scenes().LoadSceneAsync(1), nullptr);
    // Unlike the asynchronous call, this one returns true. The failure shows in the second log
    // entry and in the missing FakeRoot after the frame.
    EXPECT_TRUE(runtime.Scenes().LoadScene(1));
    Frames(1);
    EXPECT_EQ(log.Count("no scene loader is registered"), 2);
    EXPECT_EQ(scene().Find("FakeRoot"), nullptr);
    SceneLoader::Register(std::move(previous));
}

TEST_F(LifecycleTest, PersistentObjectsSurviveSceneChange) {
    runtime.Scenes().RegisterSceneBuilder("empty", [](Scene&) {});
    GameObject& keep = GameObject::Create("keep");
    GameObject& lose = GameObject::Create("lose");
    // Checks after the scene change go through these, because lose is destroyed by then and the
    // plain C++ reference would dangle.
    Ref<GameObject> k(keep), l(lose);
    runtime.Scenes().DontDestroyOnLoad(keep);
    runtime.Scenes().LoadScene("empty");
    Frames(1);
    EXPECT_TRUE(k);
    EXPECT_FALSE(l);
    // keep now belongs to the persistent scene and not to the one that was replaced.
    EXPECT_EQ(k->GetScene(), &runtime.Scenes().PersistentScene());
}

TEST_F(LifecycleTest, LookupsFindByBaseTypeTagAndParent) {
    GameObject& root = GameObject::Create("root");
    GameObject& mid = GameObject::Create("mid", root.GetTransform());
    GameObject& leaf = GameObject::Create("leaf", mid.GetTransform());
    leaf.SetTag("Player");
    auto& r = mid.AddComponent<Recorder>();
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), &r);
    EXPECT_EQ(leaf.GetComponentInParent<Recorder>(), &r);
    EXPECT_EQ(root.GetComponentInChildren<Component>(), &r);
    EXPECT_EQ(scene().FindWithTag("Player"), &leaf);
    // Deactivating mid also takes leaf out of the active hierarchy, which is why the tag search at
    // the end finds nothing.
    mid.SetActive(false);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(root.GetComponentInChildren<Recorder>(true), &r);
    EXPECT_EQ(scene().FindWithTag("Player"), nullptr);
}

}  // namespace
