// UI costs per frame: laying out and building the draw list of a canvas, and advancing tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/render/Draw2D.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

using namespace engine;

namespace {

// Each element is its own child object with a rect transform. The transform is returned rather
// than the object, so callers chain through GetGameObject() to add the components that make it a
// panel, row, icon or label.
RectTransform& Rect(Transform& parent, Vec2 pos, Vec2 size) {
    GameObject& go = GameObject::Create("e", parent);
    auto& rt = go.AddComponent<RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
}

// 2,000 elements the way screens are built: 40 masked panels, each a vertical list of 12 rows with a
// background, an icon, a label and a button (text on one row in four).
void BM_CanvasLayoutDraw2000(benchmark::State& state) {
    // The runtime is created first because the objects below live in it. No frame is stepped here:
    // the loop calls the canvas directly, so the rest of a frame stays out of the timing.
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    Input::SetScreenSize({1920, 1080});
    GameObject& root = GameObject::Create("Canvas");
    root.AddComponent<RectTransform>();
    auto& canvas = root.AddComponent<Canvas>();
    root.AddComponent<CanvasScaler>();
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = Texture::FromImage(engine::Image(32, 32, Rgba8{255, 255, 255, 255}));
    sprite->rect = {0, 0, 32, 32};
    // Borders of 8 on a 32-pixel sprite leave a 16-pixel centre, so each sliced panel background
    // draws as several patches instead of one quad.
    sprite->border = {8, 8, 8, 8};
    int elements = 0;
    // A full panel counts 28 elements: itself, 12 rows, 12 icons and the labels of rows 0, 4 and
    // 8. Forty panels give 1,120, so the limit of 2,000 is not reached here.
    for (int p = 0; p < 40 && elements < 2000; ++p) {
        RectTransform& panel =
            Rect(root.GetTransform(), {-800.0f + (p % 8) * 220.0f, -400.0f + (p / 8) * 200.0f}, {200, 600});
        panel.GetGameObject().AddComponent<Mask>();
        auto& bg = panel.GetGameObject().AddComponent<UiImage>();
        bg.m_sprite = sprite;
        bg.m_type = ImageType::Sliced;
        auto& list = panel.GetGameObject().AddComponent<VerticalLayoutGroup>();
        // Twelve rows of 46 with 11 gaps of 4 take 596 units, which just fits the panel height of
        // 600.
        list.m_spacing = 4;
        list.m_childForceExpandHeight = false;
        ++elements;
        for (int r = 0; r < 12 && elements < 2000; ++r) {
            RectTransform& row = Rect(panel.GetTransform(), {0, 0}, {200, 46});
            row.GetGameObject().AddComponent<UiImage>().m_color = Color(0.2f, 0.3f, 0.4f, 1);
            row.GetGameObject().AddComponent<Button>();
            RectTransform& icon = Rect(row.GetTransform(), {-70, 0}, {40, 40});
            icon.GetGameObject().AddComponent<UiImage>().m_sprite = sprite;
            elements += 2;
            if (r % 4 == 0 && elements < 2000) {
                RectTransform& label = Rect(row.GetTransform(), {20, 0}, {120, 40});
                auto& text = label.GetGameObject().AddComponent<Text>();
                text.SetText("Item " + std::to_string(r));
                text.m_fontSize = 24;
                ++elements;
            }
        }
    }
    // The remaining 880 elements are plain images directly under the canvas, outside the masks and
    // lists, which brings the total to exactly 2,000.
    while (elements < 2000) {
        Rect(root.GetTransform(), {0, 0}, {10, 10}).GetGameObject().AddComponent<UiImage>();
        ++elements;
    }
    DrawList2D list;
    for (auto _ : state) {
        // Without the clear, every iteration would append to the previous one's geometry, and the
        // vertex counter below, read after the loop, would no longer describe a single frame.
        list.Clear();
        // Layout comes before drawing so that the draw list is built from the rectangles just
        // computed.
        canvas.UpdateLayout();
        canvas.BuildDrawList(list);
        benchmark::DoNotOptimize(list.Vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * elements);
    state.counters["elements"] = elements;
    state.counters["vertices"] = static_cast<double>(list.Vertices().size());
}
BENCHMARK(BM_CanvasLayoutDraw2000)->Unit(benchmark::kMicrosecond);

// 10,000 running tweens of several kinds (floats, colours, transform tweens with a target, a few
// sequences), advanced by one frame per iteration.
void BM_Tweens10000(benchmark::State& state) {
    Runtime runtime(RuntimeOptions{1.0 / 60.0, nullptr});
    Tweens::Clear();
    // Sized once up front: the tweens below keep raw pointers to the elements, so neither this
    // vector nor the colours may grow afterwards.
    std::vector<float> floats(6000);
    std::vector<Color> colors(2000);
    std::vector<GameObject*> objects;
    int count = 0;
    for (size_t i = 0; i < floats.size(); ++i, ++count) {
        float* f = &floats[i];
        // Durations run from 1.0 to 1.6 s and the easing changes with the index, so the tweens do
        // not all turn round on the same frame or share one curve.
        Tweens::To<float>([f] { return *f; }, [f](float v) { *f = v; }, 1.0f, 1.0f + (i % 7) * 0.1f)
            .SetEase(static_cast<Ease>(1 + i % 31))
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (size_t i = 0; i < colors.size(); ++i, ++count) {
        Color* c = &colors[i];
        Tweens::To<Color>([c] { return *c; }, [c](Color v) { *c = v; }, Color(0, 0, 0, 0), 2.0f)
            .SetLoops(-1)
            .SetUpdate(true);
    }
    for (int i = 0; i < 1800; ++i, ++count) {
        GameObject& go = GameObject::Create("t");
        objects.push_back(&go);
        TweenScale(go, 2.0f, 1.5f).SetLoops(-1, LoopType::Yoyo);
    }
    for (int i = 0; i < 200; ++i, ++count) {
        // Sequences reuse the first 200 scaled objects. They move the position while the other
        // tween changes the scale, so the two do not write the same value. Each sequence counts as
        // one tween, for 6,000 + 2,000 + 1,800 + 200 = 10,000.
        GameObject& go = *objects[i];
        Sequence s = Tweens::NewSequence();
        s.Append(TweenLocalPosition(go, Vec3(1, 0, 0), 0.5f)).AppendInterval(0.2f).AppendCallback([] {});
        s.SetLoops(-1);
    }
    Tweens::Update(0, 0);  // start them all
    for (auto _ : state) Tweens::Update(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["tweens"] = count;
    // The tweens hold pointers into the local vectors, which are destroyed before the runtime, so
    // they must be dropped while those vectors still exist.
    Tweens::Clear();
}
BENCHMARK(BM_Tweens10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
