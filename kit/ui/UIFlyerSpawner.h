#pragma once
// Releases flyers (UIMoveToTarget copies) in timed bursts around a start point; jobs queue behind each
// other. Each job runs for its duration on unscaled time and makes at most one burst a frame, so a slow
// frame rate gives fewer bursts rather than a pile in one frame.
#include <deque>
#include <optional>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/math/Curve.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "kit/time/Timer.h"
#include "kit/ui/UIMoveToTarget.h"

namespace kit {

struct UIFlyerSpawnerData {
    engine::AssetRef<engine::Template> flyerTemplate;
    /// Replaces the flyer's image sprite when set.
    engine::SpritePtr sprite;
    engine::Ref<engine::RectTransform> startTransform;
    engine::Ref<engine::RectTransform> endTransform;
    /// Scatter radius around the start, in canvas units.
    float radius = 1;
    /// Flyers per burst over the spawn progress 0..1.
    engine::Curve spawnCurve = engine::Curve::Constant(0, 1, 1);
    float duration = 0.5f;
    int numSpawnBursts = 10;

    /// Every field copied; the curve by its keys, so a queued job keeps its own.
    UIFlyerSpawnerData Clone() const { return *this; }
    static void Reflect(engine::TypeBuilder<UIFlyerSpawnerData>& t);
};

class UIFlyerSpawner : public engine::Component {
  public:
    engine::Ref<engine::RectTransform> m_flyerParent;

    static void Reflect(engine::TypeBuilder<UIFlyerSpawner>& t) {
        t.Field("m_flyerParent", &UIFlyerSpawner::m_flyerParent);
    }

    /// Queues a job; the data is copied.
    void Spawn(const UIFlyerSpawnerData& data);
    /// Flyers made and not yet landed.
    int FlyersActive() const;
    bool IsBusy() const { return m_currentData.has_value() || !m_spawnQueue.empty(); }

  protected:
    void OnUpdate() override;

  private:
    void SpawnOne(const UIFlyerSpawnerData& data);

    std::vector<engine::Ref<UIMoveToTarget>> m_flyers;
    std::deque<UIFlyerSpawnerData> m_spawnQueue;
    std::optional<UIFlyerSpawnerData> m_currentData;
    Timer m_timer;
    float m_lastProgress = 0;
    float m_tc = 0;
};

}  // namespace kit
