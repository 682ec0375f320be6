// Steady play must not allocate on the main thread: every per-frame buffer is scratch kept between frames.
// This program replaces the global operator new/delete to count the main thread's allocations, so it is a
// test program of its own. Allocations inside the GL driver do not exist here (the recording back end).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiModule.h"
#include "game/player/Player.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "game/stats/RunStats.h"
#include "kit/spline/Spline3DMovement.h"

namespace {

std::atomic<bool> s_counting{false};
std::atomic<long> s_allocations{0};
thread_local bool t_mainThread = false;

void* Allocate(std::size_t size, std::size_t align) {
    if (t_mainThread && s_counting.load(std::memory_order_relaxed))
        s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    void* p = align > alignof(std::max_align_t)
                  ? std::aligned_alloc(align, (size + align - 1) / align * align)
                  : std::malloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size, 0);
}
void* operator new[](std::size_t size) {
    return Allocate(size, 0);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, 0);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine;

/// A stroke up and down between the two middle targets: the sword and its trail move, nothing is touched
/// (a cut makes new meshes and objects, which allocates by design). Returns the most trail points seen.
int Swipe(Runtime& runtime, const std::vector<TrailRenderer*>& trails, int frames) {
    int most = 0;
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames - 1);
        Vec2 p(640.0f, 360.0f + 80.0f * std::sin(t * 6.2831853f));
        Input::InjectPointer(p, i == 0            ? PointerPhase::Down
                                : i + 1 == frames ? PointerPhase::Up
                                                  : PointerPhase::Move);
        runtime.Step();
        for (TrailRenderer* trail : trails) most = std::max(most, trail->PointCount());
    }
    return most;
}

/// A small HUD, so the canvas and the 2D draw list take part.
void AddHud() {
    GameObject& go = GameObject::Create("HUD");
    go.AddComponent<RectTransform>();
    go.AddComponent<Canvas>();
    GameObject& label = GameObject::Create("Score", go.GetTransform());
    auto& rt = label.AddComponent<RectTransform>();
    rt.SetSizeDelta({300, 60});
    label.AddComponent<Text>().SetText("Score 120");
    GameObject& bar = GameObject::Create("Bar", go.GetTransform());
    bar.AddComponent<RectTransform>().SetSizeDelta({200, 20});
    bar.AddComponent<UiImage>();
}

TEST(SteadyPlayAllocationTest, TrainingGroundFramesWithASwipeAllocateNothingOnTheMainThread) {
    t_mainThread = true;
    Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    game::SwordCollisionHandler::s_timeLastSliceSound = -1e9f;
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    RenderOptions ro;
    ro.backend = RenderBackend::Null;
    runtime.AddModule(CreateRenderModule(ro));
    InstallUiModules(runtime);
    Input::Reset();
    Input::SetScreenSize({1280, 720});
    ASSERT_TRUE(runtime.Scenes().LoadScene("training-ground"));
    runtime.Step();
    AddHud();

    // Warm-up: targets spawn, every buffer reaches its working size, one stroke grows the trail's.
    for (int i = 0; i < 120; ++i) runtime.Step();
    std::vector<TrailRenderer*> trails;
    runtime.ActiveScene().FindObjectsOfType(trails, true);
    Swipe(runtime, trails, 40);
    for (int i = 0; i < 180; ++i) runtime.Step();

    const int cutsBefore = game::RunStats::Get().cuts;
    s_allocations = 0;
    s_counting = true;
    const int trailPoints = Swipe(runtime, trails, 40);
    for (int i = 0; i < 60; ++i) runtime.Step();
    s_counting = false;
    ASSERT_EQ(game::RunStats::Get().cuts, cutsBefore) << "the stroke must miss: a cut makes new meshes";
    ASSERT_GT(trailPoints, 2) << "the sword's trail must draw during the stroke";
    EXPECT_EQ(s_allocations.load(), 0) << "allocations on the main thread over 100 steady frames";
    Input::Reset();
}

TEST(SteadyPlayAllocationTest, RidingALevelAllocatesNothingOnTheMainThread) {
    t_mainThread = true;
    Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
    LayerMatrix::LoadGlobal();
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    RenderOptions ro;
    ro.backend = RenderBackend::Null;
    runtime.AddModule(CreateRenderModule(ro));
    InstallUiModules(runtime);
    Input::Reset();
    Input::SetScreenSize({1280, 720});
    AssetRef<Template> asset;
    asset.Set("levels/level_01");
    GameObject* level = Instantiate(asset);
    ASSERT_NE(level, nullptr);
    runtime.Step();
    auto* player = level->GetComponentInChildren<game::Player>();
    ASSERT_NE(player, nullptr);
    // The resting blade cuts what the ride runs into, and a cut allocates by design: ride a stretch of the
    // path with nothing beside it, over the hill.
    player->SetToDefaultSpeedOrGreater();
    player->m_splineMovement->m_currentDistance = 52;
    for (int i = 0; i < 60; ++i) runtime.Step();
    const float before = player->m_splineMovement->m_currentDistance;
    const int cutsBefore = game::RunStats::Get().cuts;
    s_allocations = 0;
    s_counting = true;
    for (int i = 0; i < 100; ++i) runtime.Step();
    s_counting = false;
    ASSERT_GT(player->m_splineMovement->m_currentDistance, before + 3.0f) << "the player must ride";
    ASSERT_EQ(game::RunStats::Get().cuts, cutsBefore) << "nothing may be cut on this stretch";
    EXPECT_EQ(s_allocations.load(), 0) << "allocations on the main thread over 100 riding frames";
    Destroy(*level);
    runtime.Step();
}

}  // namespace
