/*
 * Drives three small demo behaviours from the scene clock: an animator flag set at start, a
 * repeating ragdoll drop and a single delayed cut. The two timed ones store a due time in OnStart
 * and compare it with the clock in OnUpdate.
 */
#include "game/character/CharacterDemo.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/slicing/SwordCollisionHandler.h"
#include "kit/ragdoll/RagdollPuppet.h"

ENGINE_REGISTER_COMPONENT(game::CharacterPoseDemo);
ENGINE_REGISTER_COMPONENT(game::RagdollDropper);
ENGINE_REGISTER_COMPONENT(game::CharacterCutDemo);

namespace game {

using namespace engine;

void CharacterPoseDemo::OnStart() {
    if (auto* animator = GetGameObject().GetComponentInChildren<Animator>(); animator && !m_parameter.empty())
        animator->SetBool(m_parameter, true);
}

void RagdollDropper::OnStart() {
    m_next = Time::TimeSinceStart() + m_firstDrop;
}

void RagdollDropper::OnUpdate() {
    if (m_templates.empty() || Time::TimeSinceStart() < m_next) return;
    // Counted from now, so a long frame causes one late drop and no burst; the 0.1 second floor
    // stops a zero interval from spawning every frame.
    m_next = Time::TimeSinceStart() + std::max(m_interval, 0.1f);
    const AssetRef<Template>& tmpl = m_templates[m_index++ % m_templates.size()];
    Quat yaw = AngleAxis(Random::Range(0.0f, 360.0f), kUp);
    GameObject* character = Instantiate(tmpl, GetTransform().Position(), yaw);
    if (!character) return;
    if (auto* puppet = character->GetComponent<kit::RagdollPuppet>()) puppet->Kill();
    // References whose object is already gone are removed first, so they do not count towards the
    // limit.
    std::erase_if(m_dropped, [](const Ref<GameObject>& r) { return !r; });
    m_dropped.emplace_back(character);
    // The floor of 1 keeps the newest character even when m_maxLying is 0 or negative.
    while (static_cast<int>(m_dropped.size()) > std::max(m_maxLying, 1)) {
        if (GameObject* oldest = m_dropped.front().Get()) Destroy(*oldest);
        m_dropped.erase(m_dropped.begin());
    }
}

void CharacterCutDemo::OnStart() {
    m_at = Time::TimeSinceStart() + m_cutTime;
}

void CharacterCutDemo::OnUpdate() {
    if (m_done || Time::TimeSinceStart() < m_at) return;
    m_done = true;
    const Transform& t = GetTransform();
    Vec3 normal = SafeNormalize(t.TransformDirection(m_cutNormal));
    // A zero m_cutNormal would define no plane, so the cut becomes horizontal.
    if (normal == Vec3(0)) normal = kUp;
    // On an unturned object the default swing is +X, which makes the contact normal below up cross
    // +X, or -Z.
    Vec3 swing = t.TransformDirection(m_swing);
    Vec3 point = t.Position() + kUp * m_cutHeight;
    // A contact normal across the swing: the cut pushes the halves apart along it.
    Vec3 across = SafeNormalize(glm::cross(kUp, swing));
    SwordCollisionHandler::SliceObject(GetGameObject(), m_force, normal, point, across, swing);
}

}  // namespace game
