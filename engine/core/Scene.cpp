/*
 * Carries objects and components through creation, enabling, start, per-frame hooks and
 * destruction, and drives the coroutines they own. Activation queues components in m_pendingStart,
 * RunStarts starts them, and the phase loops then visit them through m_components. Destruction has
 * two stages: a request marks and queues, and RunEndOfFrame runs the hooks and frees the memory.
 * Hooks may change the scene while it is being walked, so the code works on copies, swapped-out
 * queues and Ref handles, sets state flags before it calls a hook, and tests them again
 * afterwards.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// A function-local static is built on first use, so registration also works from static
// initializers in other source files, whatever order they run in.
std::vector<std::pair<std::type_index, SceneSystems::Factory>>& Factories() {
    static std::vector<std::pair<std::type_index, SceneSystems::Factory>> f;
    return f;
}
// Visits a parent before its children, depth first. The callback cannot stop the walk, so searches
// must ignore later matches themselves.
template <class F>
void ForTree(GameObject& root, F&& f) {
    f(root);
    // Copy: hooks may re-parent children while we walk.
    auto children = root.GetTransform().Children();
    for (Transform* c : children) ForTree(c->GetGameObject(), f);
}
}  // namespace

void SceneSystems::Register(std::type_index type, Factory factory) {
    // The first factory for a type wins and later ones are ignored. Scenes read this list only in
    // their constructor, so one that already exists does not gain a system registered afterwards.
    for (auto& [t, f] : Factories())
        if (t == type) return;
    Factories().emplace_back(type, std::move(factory));
}
const std::vector<std::pair<std::type_index, SceneSystems::Factory>>& SceneSystems::All() {
    return Factories();
}

Scene::Scene(std::string name, int buildIndex) : m_name(std::move(name)), m_buildIndex(buildIndex) {
    // A factory may return null to leave this scene without its system; GetSystem then returns
    // null for that type.
    for (auto& [type, factory] : Factories())
        if (auto sys = factory(*this)) m_systems.emplace(type, std::move(sys));
}

Scene::~Scene() {
    // Objects go before systems, because destroy hooks may still ask the scene for a system.
    Clear();
    m_systems.clear();
}

GameObject* Scene::FindWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    for (GameObject* root : m_roots) {
        ForTree(*root, [&](GameObject& o) {
            // The !found test keeps the first match in tree order, since the walk goes on through
            // the rest of this root.
            if (!found && o.ActiveInHierarchy() && !o.IsDestroyRequested() && o.CompareTag(tag)) found = &o;
        });
        if (found) break;
    }
    return found;
}

void Scene::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
    for (GameObject* root : m_roots)
        ForTree(*root, [&](GameObject& o) {
            if (o.ActiveInHierarchy() && !o.IsDestroyRequested() && o.CompareTag(tag)) out.push_back(&o);
        });
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    // For "A/B/C" the head is "A" and "B/C" goes to Transform::Find. Without a slash, substr takes
    // the whole path. If a matching root lacks the rest of the path, the next root of the same
    // name is tried. Inactive roots count here, unlike in the tag searches.
    std::string_view head = path.substr(0, slash);
    for (GameObject* root : m_roots) {
        if (root->Name() != head || root->IsDestroyRequested()) continue;
        if (slash == std::string_view::npos) return root;
        if (Transform* t = root->GetTransform().Find(path.substr(slash + 1))) return &t->GetGameObject();
    }
    return nullptr;
}

void Scene::AddObject(std::unique_ptr<GameObject> object) {
    m_objects.push_back(std::move(object));
}

// An object that is already a root keeps its place, whatever index is given. An index out of
// range, such as the default -1, appends.
void Scene::AddRoot(GameObject& o, int index) {
    if (std::find(m_roots.begin(), m_roots.end(), &o) != m_roots.end()) return;
    if (index < 0 || index > static_cast<int>(m_roots.size())) index = static_cast<int>(m_roots.size());
    m_roots.insert(m_roots.begin() + index, &o);
}

void Scene::RemoveRoot(GameObject& o) {
    m_roots.erase(std::remove(m_roots.begin(), m_roots.end(), &o), m_roots.end());
}

// Records the component's position so that ReleaseSlot can find it without a search. While the
// object is under construction or inactive no hook runs; ActivateTree or SetHierarchyActive calls
// OnCreate later.
void Scene::RegisterComponent(Component& c) {
    c.m_sceneSlot = m_components.size();
    m_components.push_back(&c);
    GameObject& go = c.GetGameObject();
    if (go.m_constructing || !go.ActiveInHierarchy()) return;
    c.m_created = true;
    c.OnCreate();
    // OnCreate may have disabled the component, deactivated the object or requested destruction,
    // so all three are tested after it.
    if (c.m_enabled && go.ActiveInHierarchy() && !c.m_destroyRequested) CallEnable(c);
}

// m_enabledCalled pairs the hooks: OnEnable and OnDisable alternate however often the state is
// set. It changes before the hook runs, so a component that disables itself inside OnEnable still
// gets its OnDisable. m_startQueued keeps repeated toggling from queueing a second start.
void Scene::CallEnable(Component& c) {
    if (c.m_enabledCalled) return;
    c.m_enabledCalled = true;
    c.OnEnable();
    if (!c.m_started && !c.m_startQueued) {
        c.m_startQueued = true;
        c.GetGameObject().GetScene()->m_pendingStart.emplace_back(&c);
    }
}

void Scene::CallDisable(Component& c) {
    if (!c.m_enabledCalled) return;
    c.m_enabledCalled = false;
    c.OnDisable();
}

void Scene::ActivateRecursive(GameObject& o) {
    if (!o.ActiveInHierarchy()) return;
    // Copy: OnCreate may add components.
    std::vector<Component*> comps;
    comps.reserve(o.m_components.size());
    for (auto& c : o.m_components) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!o.ActiveInHierarchy()) return;  // a hook deactivated us
        if (!c->m_created) {
            c->m_created = true;
            c->OnCreate();
        }
        if (c->m_enabled && o.ActiveInHierarchy() && !c->m_destroyRequested) CallEnable(*c);
    }
    auto children = o.GetTransform().Children();
    for (Transform* child : children) ActivateRecursive(child->GetGameObject());
}

void Scene::ActivateTree(GameObject& root) {
    // Settle the hierarchy flags for the whole tree first, then run hooks in tree order.
    std::function<void(GameObject&, bool)> settle = [&](GameObject& o, bool parentActive) {
        // While this flag is set, RegisterComponent and OnComponentEnabledChanged call no hooks.
        // Clearing it across the whole tree first lets a hook on the root meet children whose
        // state is already final.
        o.m_constructing = false;
        o.m_activeInHierarchy = parentActive && o.m_activeSelf;
        for (Transform* c : o.GetTransform().Children()) settle(c->GetGameObject(), o.m_activeInHierarchy);
    };
    Transform* parent = root.GetTransform().Parent();
    // A root without a parent counts as having an active one, so only its own m_activeSelf
    // decides.
    settle(root, parent ? parent->GetGameObject().ActiveInHierarchy() : true);
    ActivateRecursive(root);
}

void Scene::SetHierarchyActive(GameObject& o, bool parentActive) {
    bool now = parentActive && o.m_activeSelf;
    // An unchanged object ends the walk here. When a parent turns on, a child with m_activeSelf
    // false stays off, and its subtree, already off, needs no visit.
    if (now == o.m_activeInHierarchy) return;
    o.m_activeInHierarchy = now;
    if (!o.m_constructing) {
        std::vector<Component*> comps;
        for (auto& c : o.m_components) comps.push_back(c.get());
        for (Component* c : comps) {
            if (now) {
                // An earlier component's hook may have deactivated the object again; the nested
                // call has then done the disabling, so the rest must not be enabled.
                if (!o.m_activeInHierarchy) break;
                if (!c->m_created) {
                    c->m_created = true;
                    c->OnCreate();
                }
                if (c->m_enabled && !c->m_destroyRequested && o.m_activeInHierarchy) CallEnable(*c);
            } else {
                StopRoutinesOf(*c);
                CallDisable(*c);
            }
        }
    }
    auto children = o.GetTransform().Children();
    // Reads the field instead of `now`, because a hook above may have flipped it.
    for (Transform* child : children) SetHierarchyActive(child->GetGameObject(), o.m_activeInHierarchy);
}

void Scene::OnActiveChanged(GameObject& object, bool parentActive) {
    bool now = parentActive && object.m_activeSelf;
    if (now == object.m_activeInHierarchy) return;
    SetHierarchyActive(object, parentActive);
}

// Stops no routines: Resume tests whether the owner's object is active, not whether the component
// is enabled, so routines run on while only the component is disabled. Before OnCreate nothing
// happens, as activation reads m_enabled itself.
void Scene::OnComponentEnabledChanged(Component& c) {
    GameObject& go = c.GetGameObject();
    if (go.m_constructing || !go.ActiveInHierarchy() || !c.m_created) return;
    if (c.m_enabled)
        CallEnable(c);
    else
        CallDisable(c);
}

void Scene::RunStarts() {
    // OnStart may enable further components, which land in the emptied m_pendingStart and start in
    // the next round. After 16 rounds the remainder waits for the next call, so components that
    // keep creating others cannot hang the frame.
    for (int round = 0; round < 16 && !m_pendingStart.empty(); ++round) {
        std::vector<Ref<Component>> pending;
        pending.swap(m_pendingStart);
        for (auto& ref : pending) {
            Component* c = ref.Get();
            if (!c) continue;
            // Cleared even if the component is skipped below: one that is disabled now leaves the
            // queue, and CallEnable can queue it again later.
            c->m_startQueued = false;
            if (c->m_started || c->m_destroyRequested || !c->IsActiveAndEnabled()) continue;
            c->m_started = true;
            c->OnStart();
        }
    }
}

// Shared gate for the per-frame hooks. It rejects null slots left by destroyed or moved
// components, and holds back updates until OnStart has been called.
static bool Runs(const Component* c) {
    return c && c->HasStarted() && !c->IsDestroyRequested() && c->IsActiveAndEnabled();
}

void Scene::RunPhysicsStep(float interval) {
    Time::BeginPhysicsStep(interval);
    // The count is taken before the loop, so components registered by a hook wait for the next
    // step. Indexing is needed because such a registration can reallocate the vector and
    // invalidate iterators.
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (Runs(c)) c->OnPhysicsStep();
    }
    // Systems simulate after the hooks, so forces or moves made in OnPhysicsStep count in this
    // step, and the routines resumed next see its result.
    for (auto& [type, sys] : m_systems) sys->PhysicsStep(interval);
    ResumeWhere([](const Routine::promise_type& p) { return p.kind == WaitKind::PhysicsStep; });
    Time::EndPhysicsStep();
}

void Scene::RunUpdates() {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (Runs(c)) c->OnUpdate();
    }
}

void Scene::RunLateUpdates() {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = m_components[i];
        if (Runs(c)) c->OnLateUpdate();
    }
}

void Scene::RunFrameRoutines() {
    struct Now {
        int64_t frame;
        double t, ut, rt;
    };
    // One snapshot serves the whole sweep, so routines waiting for the same moment resume together
    // even though real time moves on while others run.
    const Now now{Time::FrameCount(), Time::TimeSinceStart(), Time::UnscaledTime(),
                  Time::RealtimeSinceStartup()};
    // One captured reference fits std::function's inline storage: no allocation per frame.
    ResumeWhere([&now](const Routine::promise_type& p) {
        const auto& [frame, t, ut, rt] = now;
        if (p.frame >= frame) return false;  // never in the frame the wait began
        switch (p.kind) {
            case WaitKind::Frame:
                return true;
            case WaitKind::ScaledSeconds:
                return t >= p.until;
            case WaitKind::UnscaledSeconds:
                return ut >= p.until;
            case WaitKind::RealSeconds:
                return rt >= p.until;
            case WaitKind::Until:
                return !p.condition || p.condition();
            // Physics-step waits end up here; RunPhysicsStep resumes those.
            default:
                return false;
        }
    });
}

void Scene::BroadcastFocus(bool focused) {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = m_components[i]; c && c->IsActiveAndEnabled() && c->m_created)
            c->OnApplicationFocus(focused);
}

// Unlike the focus broadcast, this also reaches disabled and inactive components, as long as
// OnCreate has run.
void Scene::BroadcastQuit() {
    size_t n = m_components.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = m_components[i]; c && c->m_created) c->OnApplicationQuit();
}

// --- routines ---------------------------------------------------------------------------------------------

RoutineHandle Scene::StartRoutine(Component& owner, Routine::Handle handle) {
    // The scene takes over the coroutine handle and runs it at once to its first suspension,
    // before the caller receives the id. If the owner's object is inactive, Resume destroys the
    // handle and the returned id matches nothing live.
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = m_nextRoutineId++;
    entry->owner.Reset(&owner);
    entry->handle = handle;
    uint64_t id = entry->id;
    m_routines.push_back(std::move(entry));
    Resume(m_routines.size() - 1);
    return {id};
}

bool Scene::Resume(size_t index) {
    RoutineEntry* e = m_routines[index].get();
    if (!e || !e->handle) return false;
    Component* owner = e->owner.Get();
    if (!owner || !owner->GetGameObject().ActiveInHierarchy()) {
        e->handle.destroy();
        e->handle = {};
        return false;
    }
    // A coroutine must not be destroyed while it executes. With this flag set, StopRoutine and
    // StopRoutinesOf only mark the entry cancelled, and the destruction happens below once control
    // is back.
    e->running = true;
    e->handle.promise().kind = WaitKind::None;
    e->handle.resume();
    e->running = false;
    // The routine may have started others, which can move our entry in the vector: re-find it by pointer.
    if (e->cancelled || e->handle.done()) {
        e->handle.destroy();
        e->handle = {};
        return true;
    }
    auto& promise = e->handle.promise();
    // A nested routine becomes an entry of its own, with a new id and the same owner, and starts
    // immediately. The pointer is cleared first so that the child is taken only once.
    if (promise.pendingChild) {
        Routine::Handle child = promise.pendingChild;
        promise.pendingChild = {};
        auto c = std::make_unique<RoutineEntry>();
        c->id = m_nextRoutineId++;
        c->owner = e->owner;
        c->handle = child;
        m_routines.push_back(std::move(c));
        Resume(m_routines.size() - 1);
    }
    return true;
}

void Scene::ResumeWhere(const std::function<bool(const Routine::promise_type&)>& ready) {
    size_t n = m_routines.size();
    // Routines started during the sweep are appended beyond n and wait for a later one. The second
    // bound covers a list that shrank while a routine ran.
    for (size_t i = 0; i < n && i < m_routines.size(); ++i) {
        RoutineEntry* e = m_routines[i].get();
        if (!e || !e->handle || e->running) continue;
        Component* owner = e->owner.Get();
        // Routines of an inactive or vanished owner are destroyed, not paused; reactivating the
        // object does not bring them back.
        if (!owner || !owner->GetGameObject().ActiveInHierarchy()) {
            e->handle.destroy();
            e->handle = {};
            continue;
        }
        if (ready(e->handle.promise())) Resume(i);
    }
    // Finished entries are dropped after the loop, so that indices hold while it runs. Null
    // entries are those MoveObjectTo handed to another scene.
    std::erase_if(m_routines,
                  [](const std::unique_ptr<RoutineEntry>& r) { return !r || (!r->handle && !r->running); });
}

void Scene::StopRoutine(RoutineHandle h) {
    for (auto& e : m_routines) {
        if (!e || e->id != h.id || !e->handle) continue;
        if (e->running)
            e->cancelled = true;
        else {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

// Matches by owner, so it also stops nested routines, which StopRoutine would need their own ids
// for.
void Scene::StopRoutinesOf(const Component& owner) {
    for (auto& e : m_routines) {
        if (!e || !e->handle || e->owner.Id() != owner.GetInstanceId()) continue;
        if (e->running)
            e->cancelled = true;
        else {
            e->handle.destroy();
            e->handle = {};
        }
    }
}

// --- destruction ------------------------------------------------------------------------------------------

void Scene::RequestDestroy(GameObject& object, float delay) {
    // A delayed request marks nothing: until it is due, searches find the object and its hooks
    // run. At time 10 a delay of 2.5 gives a due time of 12.5.
    if (delay > 0) {
        m_delayed.push_back(
            {Ref<GameObject>(&object), {}, Time::TimeSinceStart() + static_cast<double>(delay)});
        return;
    }
    if (object.m_destroyRequested) return;
    // Marking the whole tree now silences its per-frame hooks and hides it from searches for the
    // rest of the frame. Only the root is queued, since destroying it walks the tree.
    ForTree(object, [](GameObject& o) {
        o.m_destroyRequested = true;
        for (auto& c : o.m_components) c->m_destroyRequested = true;
    });
    m_destroyObjects.emplace_back(&object);
}

void Scene::RequestDestroy(Component& component, float delay) {
    if (delay > 0) {
        m_delayed.push_back(
            {{}, Ref<Component>(&component), Time::TimeSinceStart() + static_cast<double>(delay)});
        return;
    }
    if (component.m_destroyRequested) return;
    component.m_destroyRequested = true;
    m_destroyComponents.emplace_back(&component);
}

// The order matters: routines stop first, OnDisable comes before OnDestroy, and the slot is
// cleared before the erase frees the component, because m_components holds a plain pointer. After
// the erase, c is dangling.
void Scene::DestroyComponentNow(Component& c) {
    StopRoutinesOf(c);
    CallDisable(c);
    if (c.m_created) c.OnDestroy();
    GameObject& go = c.GetGameObject();
    ReleaseSlot(c);
    std::erase_if(go.m_components, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Scene::DestroyTreeNow(GameObject& root) {
    std::vector<GameObject*> tree;
    ForTree(root, [&](GameObject& o) {
        o.m_destroyRequested = true;
        tree.push_back(&o);
    });
    // Refs instead of pointers, since a hook may remove objects or components that are still to be
    // visited.
    std::vector<Ref<GameObject>> refs(tree.begin(), tree.end());
    for (auto& r : refs) {
        GameObject* o = r.Get();
        if (!o) continue;
        std::vector<Ref<Component>> comps;
        for (auto& c : o->m_components) comps.emplace_back(c.get());
        // Two passes, so every component of this object has had OnDisable before the first
        // OnDestroy runs.
        for (auto& cr : comps) {
            Component* c = cr.Get();
            if (!c) continue;
            c->m_destroyRequested = true;
            StopRoutinesOf(*c);
            CallDisable(*c);
        }
        for (auto& cr : comps) {
            Component* c = cr.Get();
            if (c && c->m_created) {
                // Cleared before the hook so OnDestroy runs once, even when a child was queued
                // separately and is also reached through its parent.
                c->m_created = false;
                c->OnDestroy();
            }
        }
    }
    // Hooks may have re-parented parts of the tree; collect what is still below root.
    tree.clear();
    ForTree(root, [&](GameObject& o) { tree.push_back(&o); });
    // Only the top of the tree is unlinked; links inside it stay, as the whole of it is freed
    // together.
    if (Transform* p = root.GetTransform().Parent()) {
        auto& siblings = p->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root.GetTransform()), siblings.end());
        root.GetTransform().m_parent = nullptr;
    } else {
        RemoveRoot(root);
    }
    for (GameObject* o : tree) {
        for (auto& c : o->m_components) ReleaseSlot(*c);
        // Memory is kept until FreeDead, so pointers to these objects stay valid for the remaining
        // hooks of this pass.
        m_dead.insert(o);
    }
}

void Scene::ReleaseSlot(Component& c) {
    // The identity test makes a second release do nothing, which keeps m_nullComponents exact.
    if (c.m_sceneSlot < m_components.size() && m_components[c.m_sceneSlot] == &c) {
        m_components[c.m_sceneSlot] = nullptr;
        ++m_nullComponents;
    }
}

void Scene::FreeDead() {
    if (m_dead.empty()) return;
    // One pass removes all dead objects together, instead of searching the list once for each.
    std::erase_if(m_objects,
                  [&](const std::unique_ptr<GameObject>& p) { return !p || m_dead.count(p.get()) > 0; });
    m_dead.clear();
}

void Scene::CompactComponents() {
    if (m_nullComponents == 0) return;
    std::erase(m_components, nullptr);
    // Removal shifts later components down, so their stored positions must be rewritten, or
    // ReleaseSlot would no longer find them. Creation order is kept.
    for (size_t i = 0; i < m_components.size(); ++i) m_components[i]->m_sceneSlot = i;
    m_nullComponents = 0;
}

void Scene::RunEndOfFrame() {
    if (!m_delayed.empty()) {
        double now = Time::TimeSinceStart();
        std::vector<DelayedDestroy> due;
        std::erase_if(m_delayed, [&](const DelayedDestroy& d) {
            // Due when the time is reached exactly: 12.5 fires at 12.5.
            if (d.when > now) return false;
            due.push_back(d);
            return true;
        });
        for (auto& d : due) {
            if (GameObject* o = d.object.Get()) RequestDestroy(*o, 0);
            if (Component* c = d.component.Get()) RequestDestroy(*c, 0);
        }
    }
    // Destroy hooks may request more destructions, which the next round handles in the same frame.
    // After 16 rounds the rest stays queued for the next frame.
    for (int round = 0; round < 16 && (!m_destroyObjects.empty() || !m_destroyComponents.empty()); ++round) {
        std::vector<Ref<Component>> comps;
        comps.swap(m_destroyComponents);
        for (auto& r : comps)
            if (Component* c = r.Get()) DestroyComponentNow(*c);
        std::vector<Ref<GameObject>> objs;
        objs.swap(m_destroyObjects);
        for (auto& r : objs)
            if (GameObject* o = r.Get()) DestroyTreeNow(*o);
    }
    FreeDead();
    CompactComponents();
}

void Scene::Clear() {
    // Keeps a destroy hook that calls Clear from starting a nested teardown.
    if (m_clearing) return;
    m_clearing = true;
    for (auto& [t, sys] : m_systems) sys->OnSceneUnload();
    // Destroy hooks may create new roots, hence several rounds, with a limit in case they keep
    // doing so.
    for (int round = 0; round < 8 && !m_roots.empty(); ++round) {
        auto roots = m_roots;
        for (GameObject* r : roots) {
            // The copy can hold roots that an earlier hook has already removed, so each is looked
            // up again by address before use.
            if (std::find(m_roots.begin(), m_roots.end(), r) != m_roots.end()) DestroyTreeNow(*r);
        }
    }
    FreeDead();
    m_objects.clear();
    m_components.clear();
    m_nullComponents = 0;
    for (auto& e : m_routines)
        if (e && e->handle) e->handle.destroy();
    m_routines.clear();
    m_pendingStart.clear();
    m_destroyObjects.clear();
    m_destroyComponents.clear();
    m_delayed.clear();
    m_clearing = false;
}

// Hands over ownership, component slots, queued starts and routines of the whole tree without
// calling any hook. Neither scene's m_roots is changed here.
void Scene::MoveObjectTo(GameObject& root, Scene& target) {
    if (&target == this) return;
    std::vector<GameObject*> tree;
    ForTree(root, [&](GameObject& o) { tree.push_back(&o); });
    std::unordered_set<GameObject*> moving(tree.begin(), tree.end());
    for (auto& p : m_objects)
        if (p && moving.count(p.get())) target.m_objects.push_back(std::move(p));
    std::erase(m_objects, nullptr);
    for (auto& slot : m_components) {
        if (slot && moving.count(&slot->GetGameObject())) {
            slot->m_sceneSlot = target.m_components.size();
            target.m_components.push_back(slot);
            // The old queue keeps its entry too; RunStarts checks m_started, so the component
            // starts only once.
            if (slot->m_startQueued) target.m_pendingStart.emplace_back(slot);
            slot = nullptr;
            ++m_nullComponents;
        }
    }
    for (auto& e : m_routines) {
        Component* owner = e ? e->owner.Get() : nullptr;
        // Only the owning pointer moves, not the entry, so a routine that is moving its own object
        // can still be finished by the Resume call that is running it.
        if (owner && moving.count(&owner->GetGameObject())) target.m_routines.push_back(std::move(e));
    }
    for (GameObject* o : tree) o->m_scene = &target;
    CompactComponents();
}

// An object that belongs to no scene is left alone, as there is no queue to put it in.
void Destroy(GameObject& object, float delay) {
    if (Scene* s = object.GetScene()) s->RequestDestroy(object, delay);
}
void Destroy(Component& component, float delay) {
    if (Scene* s = component.GetScene()) s->RequestDestroy(component, delay);
}

}  // namespace engine
