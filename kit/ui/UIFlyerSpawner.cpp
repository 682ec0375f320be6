/*
 * Works through spawn jobs one after the other. Spawn appends a copy of the job to m_spawnQueue;
 * OnUpdate takes the front job when none is current, and from the next update on its timer decides
 * when SpawnOne builds a burst of flyers. m_flyers keeps references to what was built, and each
 * update ends by dropping the finished ones.
 */
#include "kit/ui/UIFlyerSpawner.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIFlyerSpawner);

void UIFlyerSpawnerData::Reflect(engine::TypeBuilder<UIFlyerSpawnerData>& t) {
    t.Field("flyerTemplate", &UIFlyerSpawnerData::flyerTemplate)
        .Field("sprite", &UIFlyerSpawnerData::sprite)
        .Field("startTransform", &UIFlyerSpawnerData::startTransform)
        .Field("endTransform", &UIFlyerSpawnerData::endTransform)
        .Field("radius", &UIFlyerSpawnerData::radius)
        .Field("spawnCurve", &UIFlyerSpawnerData::spawnCurve)
        .Field("duration", &UIFlyerSpawnerData::duration)
        .Field("numSpawnBursts", &UIFlyerSpawnerData::numSpawnBursts);
}

void UIFlyerSpawner::Spawn(const UIFlyerSpawnerData& data) {
    m_spawnQueue.push_back(data.Clone());
}

// Skips flyers already marked for destruction, because m_flyers is swept once per update and may
// still hold them.
int UIFlyerSpawner::FlyersActive() const {
    int n = 0;
    for (auto& f : m_flyers)
        if (f && !f->GetGameObject().IsDestroyRequested()) ++n;
    return n;
}

void UIFlyerSpawner::SpawnOne(const UIFlyerSpawnerData& data) {
    const engine::RectTransform* startRect = data.startTransform.Get();
    const engine::Template* tmpl = data.flyerTemplate.Get().get();
    if (!startRect || !tmpl) {
        engine::LogWarning("flyer not spawned: {0}", !startRect ? "no start point" : "no flyer template");
        return;
    }
    const engine::Transform* start = &startRect->GetTransform();
    engine::Transform* parent = m_flyerParent ? &m_flyerParent->GetTransform() : &GetTransform();
    const engine::RectTransform* parentRect = engine::RectTransform::Of(parent->GetGameObject());
    const engine::Canvas* canvas = parentRect ? parentRect->GetCanvas() : nullptr;
    float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    float angle = engine::Random::Range(0.0f, 360.0f) * engine::kPi / 180.0f;
    // The canvas scale turns the radius into world distance: radius 100 at scale 2 scatters up to
    // 200 away. The distance is drawn evenly, so flyers gather more densely near the start.
    float distance = engine::Random::Range(0.0f, data.radius) * scale;
    engine::Vec3 at = start->Position() + engine::Vec3(std::cos(angle), std::sin(angle), 0) * distance;
    engine::GameObject& go = engine::Instantiate(*tmpl, at, start->Rotation(), parent);
    auto* flyer = go.GetComponent<UIMoveToTarget>();
    if (!flyer) {
        engine::LogError("flyer template \"{0}\" has no UIMoveToTarget", tmpl->Id());
        // A copy without the mover would never be tracked in m_flyers, so it is removed at once.
        engine::Destroy(go);
        return;
    }
    flyer->Create(data.endTransform.Get());
    if (data.sprite)
        if (auto* image = go.GetComponent<engine::UiImage>()) image->SetSprite(data.sprite);
    m_flyers.emplace_back(*flyer);
}

void UIFlyerSpawner::OnUpdate() {
    if (m_currentData) {
        const UIFlyerSpawnerData& data = *m_currentData;
        m_timer.UpdateUnscaled();
        float p = m_timer.Progress();
        // m_tc collects progress not yet spent on bursts. With 10 bursts the step is 0.1; a first
        // frame that advances progress by 0.2 makes one burst and carries 0.1 over.
        m_tc += p - m_lastProgress;
        float step = data.numSpawnBursts > 0 ? 1.0f / static_cast<float>(data.numSpawnBursts) : 1.0f;
        if (m_tc > step) {
            // The curve value is cut to a whole number: 2.9 gives 2 flyers, and zero or less gives
            // none.
            int n = static_cast<int>(data.spawnCurve.Evaluate(p));
            for (int i = 0; i < n; ++i) SpawnOne(data);
            m_tc -= step;
        }
        bool done = m_timer.Elapsed();
        m_lastProgress = p;
        // data refers into m_currentData, so the job is cleared only after its last use; the next
        // one is taken in a later update.
        if (done) {
            m_timer.Stop();
            m_currentData.reset();
        }
    } else if (!m_spawnQueue.empty()) {
        m_currentData = std::move(m_spawnQueue.front());
        m_spawnQueue.pop_front();
        m_timer.Start(m_currentData->duration);
        m_lastProgress = 0;
        m_tc = 0;
    }
    // Walks backwards so that an erase shifts only entries already checked.
    for (size_t i = m_flyers.size(); i-- > 0;)
        if (!m_flyers[i] || m_flyers[i]->GetGameObject().IsDestroyRequested())
            m_flyers.erase(m_flyers.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace kit
