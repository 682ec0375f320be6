#pragma once
// A canvas with a UIManager on a manual 1/60 s clock, and small window templates made in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Template.h"
#include "engine/ui/UiFixture.h"
#include "kit/events/EventManager.h"
#include "kit/ui/UIManager.h"

namespace kituitest {

class UiKitTest : public test::UiTest {
  protected:
    /// The real content: the window templates and animation assets under test are content files.
    UiKitTest() : m_roots(engine::Assets::Roots()) {
        kit::EventManager::Reset();
        engine::Assets::SetRoots({SLICEWAY_CONTENT_DIR, SLICEWAY_GENERATED_CONTENT_DIR});
        engine::Assets::ClearCache();
    }
    ~UiKitTest() override {
        kit::EventManager::Reset();
        engine::Assets::SetRoots(m_roots);
        engine::Assets::ClearCache();
    }

    /// The canvas object carries the manager; Init with the game's layers (message box 5, popups 2,
    /// background -1) unless the test sets templates first and calls it itself.
    kit::UIManager& MakeManager(bool init = true) {
        engine::Canvas& canvas = MakeCanvas();
        auto& manager = canvas.GetGameObject().AddComponent<kit::UIManager>();
        if (init) Init(manager);
        return manager;
    }
    static void Init(kit::UIManager& manager) { manager.Init(nullptr, nullptr, 5, 2, -1); }

    /// A centred 400 x 300 element named `name` with one button; `component` is its element type and
    /// `extra` more JSON for it (after a comma).
    std::shared_ptr<engine::Template> Window(const std::string& name,
                                             const std::string& component = "UIWindow",
                                             const std::string& extra = "") {
        std::string json = R"({"name": ")" + name + R"(", "components": [
            {"type": "RectTransform", "m_sizeDelta": [400, 300]}, {"type": "UiImage"},
            {"type": ")" + component +
                           "\"" + (extra.empty() ? "" : ", " + extra) + R"(}],
          "children": [{"name": "Button", "components": [
            {"type": "RectTransform", "m_sizeDelta": [100, 50]}, {"type": "UiImage"}, {"type": "Button"}]}]})";
        engine::LoadContext ctx("test/" + name);
        auto tmpl = engine::Template::FromJson("test/" + name, engine::Json::parse(json), ctx);
        EXPECT_TRUE(tmpl) << (ctx.Errors().empty() ? "" : ctx.Errors()[0].ToString());
        return tmpl;
    }

    /// Names of the elements under the manager's parent, bottom to top.
    static std::vector<std::string> Stack(const kit::UIManager& manager) {
        std::vector<std::string> names;
        engine::Transform* parent = manager.ParentOfElements();
        for (int i = manager.StartChildIndex(); i < parent->ChildCount(); ++i)
            if (!parent->GetChild(i)->GetGameObject().IsDestroyRequested())
                names.push_back(parent->GetChild(i)->GetGameObject().Name());
        return names;
    }
    std::vector<std::filesystem::path> m_roots;

    static bool ButtonInteractable(const kit::UIElement& element) {
        auto* b = element.GetGameObject().GetComponentInChildren<engine::Button>(true);
        return b && b->Interactable();
    }
};

}  // namespace kituitest
