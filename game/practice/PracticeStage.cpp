/*
 * Keeps one percentage and one target reference per slot, in two vectors that share the slot as
 * index. Begin fills both, and each later cut reports back through OnTargetCut, which updates the
 * slot and emits OnCut for listeners.
 */
#include "game/practice/PracticeStage.h"

#include "engine/core/GameObject.h"
#include "game/practice/PracticeTarget.h"

namespace game {

ENGINE_REGISTER_COMPONENT(game::PracticeStage);

void PracticeStage::Reflect(engine::TypeBuilder<PracticeStage>& t) {
    t.Field("m_title", &PracticeStage::m_title).Field("m_duration", &PracticeStage::m_duration);
}

void PracticeStage::Begin() {
    m_percent.clear();
    m_targets.clear();
    for (PracticeTarget* target : GetGameObject().GetComponentsInChildren<PracticeTarget>()) {
        // TargetCount() is the size of m_percent, so the slot handed out is the index the pushes
        // below fill.
        target->SetStage(this, TargetCount());
        m_targets.emplace_back(*target);
        m_percent.push_back(target->CutOffPercent());
    }
}

float PracticeStage::SlotPercent(int slot) const {
    return slot >= 0 && slot < TargetCount() ? m_percent[static_cast<size_t>(slot)] : 0.0f;
}

float PracticeStage::Score() const {
    if (m_percent.empty()) return 0;
    float sum = 0;
    for (float p : m_percent) sum += p;
    return sum / static_cast<float>(m_percent.size());
}

PracticeTarget* PracticeStage::Target(int slot) const {
    return slot >= 0 && slot < TargetCount() ? m_targets[static_cast<size_t>(slot)].Get() : nullptr;
}

void PracticeStage::OnTargetCut(PracticeTarget& next) {
    int slot = next.Slot();
    if (slot < 0 || slot >= TargetCount()) return;
    auto i = static_cast<size_t>(slot);
    // Taken before the stored value is replaced: a slot going from 30 to 45 reports 15.
    float gained = next.CutOffPercent() - m_percent[i];
    m_percent[i] = next.CutOffPercent();
    // The slot moves on to the standing part, since the target that was cut is being destroyed.
    m_targets[i].Reset(&next);
    OnCut.Emit(slot, gained, next.GetTransform().Position());
}

}  // namespace game
