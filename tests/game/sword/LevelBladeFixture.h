#pragma once
// The first level as authored (camera, blade, targets, configuration) on a manual 1/60 s clock, with the
// pointer driven by the test at a chosen window size. No renderer: the camera maps through the input's
// screen size.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/render/Camera.h"
#include "engine/tween/TweenModule.h"
#include "game/level/LevelManager.h"
#include "game/slicing/SlicingConfig.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "game/sword/Sword.h"
#include "kit/camera/CameraTransition.h"

namespace test {

class LevelBladeTest : public ::testing::Test {
  protected:
    LevelBladeTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        engine::LayerMatrix::LoadGlobal();
        game::SetSlicingDataOverride(nullptr);  // the authored configuration
        game::SetEquippedWeapon(game::WeaponType::Sword);
        game::SwordCollisionHandler::s_timeLastSliceSound = -1e9f;
        runtime.AddModule(std::make_unique<engine::TweenModule>());
        engine::Input::Reset();
    }
    ~LevelBladeTest() override { engine::Input::Reset(); }

    /// Builds the level at this window size and runs it into play.
    void Load(engine::IVec2 size) {
        screen = size;
        engine::Input::SetScreenSize(size);
        kit::CameraTransition::SetInitialScene(true);  // every load is a run's first level: no fly-in
        engine::AssetRef<engine::Template> level;
        level.Set("levels/level_01");
        levelObject = engine::Instantiate(level);
        ASSERT_NE(levelObject, nullptr);
        Frame();
        Frame();
        sword = levelObject->GetComponentInChildren<game::Sword>();
        ASSERT_NE(sword, nullptr);
        ASSERT_TRUE(game::LevelManager::Instance() && game::LevelManager::Instance()->IsGameplay());
        steel = sword->GetTransform().Find("Mesh/Steel");
        tip = sword->GetTransform().Find("Mesh/Tip");
        ASSERT_TRUE(steel && tip);
        ASSERT_FALSE(sword->m_colliders.empty());
        collider = sword->m_colliders.front().Get();
        ASSERT_NE(collider, nullptr);
    }

    void Frame() {
        engine::Input::NewFrame();
        runtime.Step();
        if (onFrame) onFrame();
    }
    void Pointer(engine::Vec2 p, engine::PointerPhase phase) {
        engine::Input::InjectPointer(p, phase);
        Frame();
    }
    /// Finger down at `from`, `frames` moves to `to`, finger up.
    void Swipe(engine::Vec2 from, engine::Vec2 to, int frames) {
        Pointer(from, engine::PointerPhase::Down);
        for (int i = 1; i <= frames; ++i)
            Pointer(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)),
                    engine::PointerPhase::Move);
        Pointer(to, engine::PointerPhase::Up);
    }
    /// A pixel `fraction` of the way from the centre to the screen's edge in `direction` (x and y in -1..1).
    engine::Vec2 Towards(engine::Vec2 direction, float fraction) const {
        engine::Vec2 half(static_cast<float>(screen.x) * 0.5f, static_cast<float>(screen.y) * 0.5f);
        engine::Vec2 p = half + direction * half * fraction;
        // Just inside the screen: a pointer off it does not count as a touch.
        return glm::clamp(p, engine::Vec2(0), half * 2.0f - engine::Vec2(1));
    }
    engine::Vec3 OnScreen(engine::Vec3 world) const {
        return engine::Camera::Main()->WorldToScreenPoint(world);
    }

    engine::Runtime runtime;
    engine::IVec2 screen{1280, 720};
    engine::GameObject* levelObject = nullptr;
    game::Sword* sword = nullptr;
    engine::Transform* steel = nullptr;  // the drawn blade
    engine::Transform* tip = nullptr;
    engine::Collider* collider = nullptr;
    /// Runs after every frame (checks that must hold throughout a swipe).
    std::function<void()> onFrame;
};

inline std::string SizeName(engine::IVec2 s) {
    return std::to_string(s.x) + "x" + std::to_string(s.y);
}

}  // namespace test
