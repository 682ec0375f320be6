#pragma once
// A runtime on a manual clock (1/60 s per frame) with input pumped each frame, the tween and UI modules,
// and helpers that build canvases and elements in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiModule.h"

namespace test {

/// Applies queued input at the start of each frame, as the render module does.
class InputPump final : public engine::EngineModule {
  public:
    void BeginFrame() override { engine::Input::NewFrame(); }
};

class UiTest : public ::testing::Test {
  protected:
    UiTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {
        engine::Input::Reset();
        engine::Input::SetScreenSize({1920, 1080});
        engine::UiScreen::ClearSafeArea();
        engine::Tweens::Clear();
        runtime.AddModule(std::make_unique<InputPump>());
        engine::InstallUiModules(runtime);
    }
    ~UiTest() override {
        engine::Input::Reset();
        engine::UiScreen::ClearSafeArea();
    }

    void Frames(int n = 1) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }

    /// A root canvas with a scaler (reference 1920 x 1080) and an event system.
    engine::Canvas& MakeCanvas(float match = 0.0f) {
        engine::GameObject& go = engine::GameObject::Create("Canvas");
        go.AddComponent<engine::RectTransform>();
        auto& canvas = go.AddComponent<engine::Canvas>();
        auto& scaler = go.AddComponent<engine::CanvasScaler>();
        scaler.m_referenceResolution = {1920, 1080};
        scaler.m_matchWidthOrHeight = match;
        go.AddComponent<engine::EventSystem>();
        return canvas;
    }

    static engine::RectTransform& MakeRect(engine::Transform& parent, const std::string& name,
                                           engine::Vec2 anchorMin, engine::Vec2 anchorMax, engine::Vec2 pivot,
                                           engine::Vec2 position, engine::Vec2 size) {
        engine::GameObject& go = engine::GameObject::Create(name, parent);
        auto& rt = go.AddComponent<engine::RectTransform>();
        rt.SetAnchors(anchorMin, anchorMax);
        rt.SetPivot(pivot);
        rt.SetSizeDelta(size);
        rt.SetAnchoredPosition(position);
        return rt;
    }
    /// A centred rectangle of `size` at `position` from the parent's centre.
    static engine::RectTransform& MakeBox(engine::Transform& parent, const std::string& name,
                                          engine::Vec2 position, engine::Vec2 size) {
        return MakeRect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }
    static engine::UiImage& AddImage(engine::RectTransform& rt) {
        return rt.GetGameObject().AddComponent<engine::UiImage>();
    }

    /// Press at `from`, move through `path`, release at the last point; one frame per step.
    void Gesture(engine::Vec2 from, std::initializer_list<engine::Vec2> path) {
        engine::Input::InjectPointer(from, engine::PointerPhase::Down);
        Frames(1);
        engine::Vec2 last = from;
        for (engine::Vec2 p : path) {
            engine::Input::InjectPointer(p, engine::PointerPhase::Move);
            Frames(1);
            last = p;
        }
        engine::Input::InjectPointer(last, engine::PointerPhase::Up);
        Frames(1);
    }
    void Tap(engine::Vec2 at) { Gesture(at, {}); }

    engine::Runtime runtime;
};

}  // namespace test
