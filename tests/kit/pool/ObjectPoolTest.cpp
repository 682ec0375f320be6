/*
 * Checks the object pool and the two components that give pooled copies back by themselves, a
 * timer and a particle watcher. A pool is filled by Init, AcquireObject hands out a copy together
 * with a handle, and freeing that handle switches the copy off and opens its slot again. Much of
 * the file is about handles that outlive their turn: freed twice, passed to the wrong pool, or
 * left over after a scene change. Time moves by whole frames of 1/60 s, so 30 frames are half a
 * second, and the frame counts are chosen to fall just short of or just past a limit.
 */
#include <gtest/gtest.h>

#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "kit/behaviours/FrameFixture.h"
#include "kit/pool/AutoDestroyParticle.h"
#include "kit/pool/DestroyTimer.h"
#include "kit/pool/ObjectPool.h"

using namespace engine;
using kit::ObjectHandle;
using kit::ObjectPool;

namespace {

class ObjectPoolTest : public kittest::FrameTest {
  protected:
    void SetUp() override {
        m_roots = Assets::Roots();
        Assets::SetRoots({std::string(SLICEWAY_TEST_FIXTURES) + "/kit/pool/fixtures"});
    }
    void TearDown() override {
        Assets::SetRoots(m_roots);
        Assets::ClearCache();
    }
    // Template and capacity are set before Init, which makes the copies from them. Init is called
    // by hand here because adding the component does not fill the pool.
    ObjectPool& MakePool(int capacity, const char* name = "Pool") {
        GameObject& go = GameObject::Create(name);
        auto& pool = go.AddComponent<ObjectPool>();
        pool.m_template.Set("templates/pooled");
        pool.m_capacity = capacity;
        pool.Init();
        return pool;
    }
    static ObjectHandle Acquire(ObjectPool& pool) {
        return pool.AcquireObject(Vec3(0), Quat(1, 0, 0, 0), Vec3(1));
    }

  private:
    std::vector<std::filesystem::path> m_roots;
};

TEST_F(ObjectPoolTest, InitMakesInactiveChildCopies) {
    ObjectPool& pool = MakePool(3);
    ASSERT_TRUE(pool.Initialized());
    Transform& t = pool.GetTransform();
    ASSERT_EQ(t.ChildCount(), 3);
    // The copies exist from Init onwards but are switched off, so nothing in them runs until they
    // are acquired.
    for (Transform* child : t.Children()) {
        EXPECT_EQ(child->GetGameObject().Name(), "Spark");
        EXPECT_FALSE(child->GetGameObject().ActiveSelf());
    }
}

TEST_F(ObjectPoolTest, AcquireSetsPoseAndActivatesTheFirstFreeCopy) {
    ObjectPool& pool = MakePool(2);
    pool.GetTransform().SetLocalScale(
        Vec3(2));  // the copy's local scale is set as given, not its world scale
    Quat rot = Euler(0, 90, 0);
    ObjectHandle h = pool.AcquireObject(Vec3(1, 2, 3), rot, Vec3(0.5f));
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(h.indexInPool, 0);
    EXPECT_EQ(h.pool.Get(), &pool);
    Transform& t = h.obj->GetTransform();
    EXPECT_TRUE(h.obj->ActiveSelf());
    // Position and rotation are given in world space. Under the pool's scale of 2, the copy ends
    // up at a local position of (0.5, 1, 1.5), hence the tolerant comparison.
    kittest::ExpectNear(t.Position(), Vec3(1, 2, 3));
    EXPECT_LT(Angle(t.Rotation(), rot), 0.01f);
    // The copy's world scale is 2 * 0.5 = 1. If 0.5 were taken as a world scale, the local scale
    // would read 0.25.
    kittest::ExpectNear(t.LocalScale(), Vec3(0.5f));
}

TEST_F(ObjectPoolTest, CapacityTwoWarnsOnTheThirdAndReusesIndexZeroAfterAFree) {
    ObjectPool& pool = MakePool(2);
    LogCapture log;
    ObjectHandle a = Acquire(pool);
    ObjectHandle b = Acquire(pool);
    EXPECT_EQ(a.indexInPool, 0);
    EXPECT_EQ(b.indexInPool, 1);

    ObjectHandle c = Acquire(pool);
    EXPECT_FALSE(c.IsValid());
    EXPECT_EQ(c.indexInPool, -1);
    // A failed acquire still names its pool. Callers must test IsValid, since a set pool does not
    // mean that there is an object.
    EXPECT_EQ(c.pool.Get(), &pool);
    EXPECT_TRUE(log.Contains("ObjectPool Pool capacity 2 reached!"));

    // Kept as a plain pointer to show that the next acquire hands out this very object and not a
    // new one.
    GameObject* first = a.obj.Get();
    EXPECT_TRUE(a.Free());
    EXPECT_FALSE(first->ActiveSelf());
    ObjectHandle d = Acquire(pool);
    EXPECT_EQ(d.indexInPool, 0);
    EXPECT_EQ(d.obj.Get(), first);
    EXPECT_TRUE(first->ActiveSelf());
}

TEST_F(ObjectPoolTest, BadFreesAreRefusedAndLeaveTheCurrentUserAlone) {
    ObjectPool& pool = MakePool(1);
    ObjectPool& other = MakePool(1, "Other");
    ObjectHandle full = Acquire(pool);  // the single copy
    ObjectHandle empty = Acquire(pool);
    ASSERT_FALSE(empty.IsValid());

    // Handles are plain values and can be copied, so several may name the same copy. Freeing
    // through one of them does not change the others.
    ObjectHandle freedTwice = full;
    ASSERT_TRUE(full.Free());
    // After the next acquire this handle and the current one agree in pool, index and object. The
    // pool therefore needs something more than those three to tell an old handle from the present
    // one.
    ObjectHandle stale = full;  // freed, then the copy goes to someone else
    ObjectHandle current = Acquire(pool);
    ASSERT_EQ(current.obj.Get(), full.obj.Get());
    // This handle also has index 0, which exists in both pools, so the index alone would let it
    // free someone else's copy.
    ObjectHandle foreign = Acquire(other);

    struct Case {
        const char* what;
        ObjectHandle handle;
        const char* logged;
    };
    Case cases[] = {
        {"empty", empty, "refused to free an empty handle"},
        {"stale", stale, "refused a stale handle to copy 0"},
        {"foreign", foreign, "refused to free a handle of another pool"},
        {"default", ObjectHandle{{}, Ref<ObjectPool>(pool), -1, 0}, "refused to free an empty handle"},
    };
    for (Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(pool.FreeObject(c.handle)) << c.what;
        EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        EXPECT_TRUE(current.obj->ActiveSelf()) << c.what;
        // One copy is still in use after each refusal: a bad free must not lower the count or
        // switch off the copy of its present user.
        EXPECT_EQ(pool.InUseCount(), 1) << c.what;
    }
    ASSERT_TRUE(current.Free());
    LogCapture log;
    EXPECT_FALSE(freedTwice.Free());
    EXPECT_FALSE(current.Free());
    // With the slot empty, the same kind of old handle is reported as already free. The "stale"
    // message above needs a slot that has a new user.
    EXPECT_EQ(log.Count("which is already free"), 2);
    EXPECT_EQ(pool.InUseCount(), 0);
}

TEST_F(ObjectPoolTest, SceneChangeFreesEveryCopyAndOldHandlesGoStale) {
    runtime.Scenes().RegisterSceneBuilder("next", [](Scene&) {});
    ObjectPool& pool = MakePool(2);
    // Keeps the pool and its child copies alive through the load, so what is tested is the pool's
    // own reaction and not its destruction.
    runtime.Scenes().DontDestroyOnLoad(pool.GetGameObject());
    ObjectHandle a = Acquire(pool);
    ObjectHandle b = Acquire(pool);
    ASSERT_TRUE(runtime.Scenes().LoadScene("next"));
    Frames(1);
    EXPECT_EQ(pool.InUseCount(), 0);
    EXPECT_FALSE(a.obj->ActiveSelf());
    EXPECT_FALSE(b.obj->ActiveSelf());

    ObjectHandle fresh = Acquire(pool);
    EXPECT_EQ(fresh.indexInPool, 0);
    LogCapture log;
    // Both handles have index 0, yet the old one must not free the new user's copy.
    EXPECT_FALSE(a.Free());  // copy 0 now belongs to `fresh`
    EXPECT_TRUE(fresh.obj->ActiveSelf());
}

TEST_F(ObjectPoolTest, DestroyedPoolStopsListeningAndFreeDoesNothing) {
    runtime.Scenes().RegisterSceneBuilder("next", [](Scene&) {});
    ObjectPool& pool = MakePool(1);
    ObjectHandle a = Acquire(pool);
    Destroy(pool.GetGameObject());
    // Destruction takes effect by the end of this frame. From then on the handle's reference to
    // the pool reads as empty, and Free returns false without reaching the pool.
    Frames(1);
    EXPECT_FALSE(a.pool);
    EXPECT_FALSE(a.IsValid());
    EXPECT_FALSE(a.Free());
    ASSERT_TRUE(runtime.Scenes().LoadScene("next"));
    Frames(1);  // no call into the destroyed pool
}

TEST_F(ObjectPoolTest, ACopyDestroyedByItsUserIsRebuiltOnTheNextAcquire) {
    ObjectPool& pool = MakePool(1);
    ObjectHandle a = Acquire(pool);
    // The user destroys the object itself instead of freeing the handle, which leaves the slot
    // taken but without an object.
    Destroy(*a.obj);
    Frames(1);
    EXPECT_TRUE(a.Free());  // the slot comes back even though its copy is gone
    ObjectHandle b = Acquire(pool);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.indexInPool, 0);
    // The replacement is a child of the pool again, like the copies Init makes.
    EXPECT_EQ(&b.obj->GetTransform().Parent()->GetGameObject(), &pool.GetGameObject());
}

TEST_F(ObjectPoolTest, MisuseIsLoggedAndGivesEmptyHandles) {
    GameObject& go = GameObject::Create("Bare");
    auto& bare = go.AddComponent<ObjectPool>();
    LogCapture log;
    EXPECT_FALSE(Acquire(bare).IsValid());
    EXPECT_TRUE(log.Contains("ObjectPool Bare is not initialised"));
    bare.Init();
    // A failed Init leaves the pool uninitialised.
    EXPECT_FALSE(bare.Initialized());
    EXPECT_TRUE(log.Contains("ObjectPool Bare has no template"));

    ObjectPool& pool = MakePool(1);
    pool.Init();
    EXPECT_TRUE(log.Contains("ObjectPool Pool is already initialised"));
    // The second Init must not add a second set of copies, so a capacity of 1 still means one
    // child.
    EXPECT_EQ(pool.GetTransform().ChildCount(), 1);
}

// DestroyTimer: a pooled copy goes back to its pool, anything else is destroyed; unscaled time.
TEST_F(ObjectPoolTest, DestroyTimerReturnsPooledCopiesAndDestroysOthers) {
    // With scaled time standing still, the timers can end only if they count unscaled time.
    Time::SetTimeScale(0.0f);
    ObjectPool& pool = MakePool(1);
    ObjectHandle h = Acquire(pool);
    auto& pooledTimer = h.obj->AddComponent<kit::DestroyTimer>();
    pooledTimer.m_duration = 0.5f;
    // Handing over the handle is what ties this timer to the pool. The plain object's timer gets
    // none and destroys its object.
    pooledTimer.CreateWithObjectHandle(h);

    GameObject& plain = GameObject::Create("plain");
    plain.AddComponent<kit::DestroyTimer>().m_duration = 0.5f;
    Ref<GameObject> plainRef(plain);

    // 28 frames are about 0.47 s, just under the 0.5 s limit. The four that follow bring it to
    // about 0.53 s.
    Frames(28);
    EXPECT_TRUE(h.obj->ActiveSelf());
    EXPECT_TRUE(plainRef);
    Frames(4);
    EXPECT_FALSE(plainRef);
    // The handle still reaches its object after the return: the copy was switched off, not
    // destroyed.
    ASSERT_TRUE(h.IsValid());
    EXPECT_FALSE(h.obj->ActiveSelf());
    EXPECT_EQ(pool.InUseCount(), 0);

    // Handed out again with its new handle, the copy's timer runs again.
    ObjectHandle again = Acquire(pool);
    ASSERT_EQ(again.obj.Get(), h.obj.Get());
    // The timer needs the new handle. The old one went stale with the second acquire, and the pool
    // would refuse it when the time is up.
    again.obj->GetComponent<kit::DestroyTimer>()->CreateWithObjectHandle(again);
    Frames(32);
    EXPECT_FALSE(again.obj->ActiveSelf());
    EXPECT_EQ(pool.InUseCount(), 0);
}

TEST_F(ObjectPoolTest, DestroyTimerStartOnlyRestartsAStoppedTimerButSetTimerAlways) {
    GameObject& go = GameObject::Create("t");
    auto& timer = go.AddComponent<kit::DestroyTimer>();
    timer.m_duration = 1.0f;
    Frames(30);  // started on the first frame, 0.5 s spent
    EXPECT_NEAR(timer.GetTimer(), 0.5f, 1e-4f);
    // Has no effect on a running timer: the 0.5 s already spent stay spent.
    timer.StartTimer();
    EXPECT_NEAR(timer.GetTimer(), 0.5f, 1e-4f);
    // Sets the new duration and starts counting from zero, even though the timer was running.
    timer.SetTimer(2.0f);
    EXPECT_EQ(timer.GetTimer(), 0.0f);
    Ref<GameObject> ref(go);
    // Had the old duration of 1 s stayed in force, the object would be gone after 60 of these
    // frames. Had the earlier 0.5 s been kept, it would reach 2 s right at the end of them.
    Frames(90);  // 1.5 s of the new 2 s
    EXPECT_TRUE(ref);
    Frames(32);
    EXPECT_FALSE(ref);
}

TEST_F(ObjectPoolTest, DestroyTimerWithoutAutoStartWaits) {
    GameObject& go = GameObject::Create("t");
    auto& timer = go.AddComponent<kit::DestroyTimer>();
    timer.m_autoStart = false;
    timer.m_duration = 0.1f;
    Ref<GameObject> ref(go);
    // 20 frames are about 0.33 s, more than three times the duration, so a timer that had started
    // by itself would be long finished.
    Frames(20);
    EXPECT_TRUE(ref);
    timer.StartTimer();
    Frames(8);
    EXPECT_FALSE(ref);
}

// AutoDestroyParticle: once the particles are gone, a pooled copy goes back, anything else is removed.
TEST_F(ObjectPoolTest, AutoDestroyParticleReturnsPooledEffectsOnceTheirParticlesDie) {
    GameObject& go = GameObject::Create("Effects");
    auto& effects = go.AddComponent<ObjectPool>();
    effects.m_template.Set("templates/effect");
    effects.m_capacity = 1;
    effects.Init();
    ObjectHandle h = Acquire(effects);
    // As with the timer, the component learns from the handle that it sits on a pooled copy.
    // Without it the effect would be removed instead of returned.
    h.obj->GetComponent<kit::AutoDestroyParticle>()->CreateWithObjectHandle(h);
    Frames(2);
    auto* ps = h.obj->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->m_looping);  // switched off, or it would never end
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_TRUE(h.obj->ActiveSelf());
    Frames(20);
    ASSERT_TRUE(h.IsValid());
    EXPECT_FALSE(h.obj->ActiveSelf());
    EXPECT_EQ(effects.InUseCount(), 0);
}

TEST_F(ObjectPoolTest, AutoDestroyParticleRemovesItsTargetOrItself) {
    struct Case {
        const char* what;
        bool withParticles, withTarget;
    };
    for (Case c :
         {Case{"itself", true, false}, Case{"target", true, true}, Case{"no particles", false, false}}) {
        GameObject& holder = GameObject::Create("holder");
        GameObject& fx = GameObject::Create("fx", holder.GetTransform());
        // Kept inactive until particle system and target are in place, so that the component finds
        // them when it starts.
        fx.SetActive(false);
        if (c.withParticles) {
            auto& ps = fx.AddComponent<ParticleSystem>();
            // Emission for 0.1 s plus a lifetime of 0.1 s puts the end at about 0.2 s, or 12
            // frames. The check after 3 frames falls well before it, the one after 20 more well
            // behind.
            ps.m_duration = 0.1f;
            ps.m_startLifetime = Vec2(0.1f);
        }
        auto& auto_ = fx.AddComponent<kit::AutoDestroyParticle>();
        if (c.withTarget) auto_.m_objectToDestroy.Reset(&holder);
        fx.SetActive(true);
        Ref<GameObject> holderRef(holder), fxRef(fx);
        LogCapture log;
        Frames(c.withParticles ? 3 : 2);
        // Without particles there is nothing to wait for, so the object is already gone after two
        // frames, and the log names the reason.
        EXPECT_EQ(static_cast<bool>(fxRef), c.withParticles) << c.what;
        Frames(20);
        EXPECT_FALSE(fxRef) << c.what;
        // With a target the holder is removed, and the effect goes with it as its child. Without
        // one the holder stays.
        EXPECT_EQ(static_cast<bool>(holderRef), !c.withTarget) << c.what;
        EXPECT_EQ(log.Contains("has no particle system"), !c.withParticles) << c.what;
        if (holderRef) Destroy(holder);
        Frames(1);
    }
}

}  // namespace
