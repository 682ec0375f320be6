#include <gtest/gtest.h>

// Kept apart from the camera tests: the UI and camera headers cannot be included together yet.
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "kit/behaviours/DisableMeshRenderer.h"
#include "kit/behaviours/FrameFixture.h"

using namespace engine;

namespace {

using DisableMeshRendererTest = kittest::FrameTest;

TEST_F(DisableMeshRendererTest, HidesEveryKindOfDrawing) {
    GameObject& go = GameObject::Create("marker");
    auto& mesh = go.AddComponent<MeshRenderer>();
    auto& sprite = go.AddComponent<SpriteRenderer>();
    auto& image = go.AddComponent<UiImage>();
    auto& text = go.AddComponent<Text>();
    go.AddComponent<kit::DisableMeshRenderer>();
    Frames(1);
    EXPECT_FALSE(mesh.Enabled());
    EXPECT_FALSE(sprite.Enabled());
    EXPECT_FALSE(image.Enabled());
    EXPECT_FALSE(text.Enabled());
}

}  // namespace
