#pragma once
// Demo-scene helpers for the characters: one holds an animator parameter on, one keeps dropping characters
// that die as they appear, so their ragdolls fall and lie on the ground, and one cuts a character in two
// at a set moment of its animation.
#include <string>
#include <vector>

#include "engine/content/Assets.h"
#include "engine/content/Reflection.h"
#include "engine/content/Template.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

namespace game {

/// Sets one bool of the first animator on its object or below to true on the first frame.
class CharacterPoseDemo : public engine::Component {
  public:
    std::string m_parameter;

    static void Reflect(engine::TypeBuilder<CharacterPoseDemo>& t) {
        t.Field("m_parameter", &CharacterPoseDemo::m_parameter);
    }

  protected:
    void OnStart() override;
};

/// Every m_interval scaled seconds, places the next of m_templates at its position, turned by a random yaw,
/// and kills it there; the oldest goes once more than m_maxLying lie around.
class RagdollDropper : public engine::Component {
  public:
    std::vector<engine::AssetRef<engine::Template>> m_templates;
    float m_interval = 4.0f;
    float m_firstDrop = 0.5f;
    int m_maxLying = 3;

    static void Reflect(engine::TypeBuilder<RagdollDropper>& t) {
        t.Field("m_templates", &RagdollDropper::m_templates)
            .Field("m_interval", &RagdollDropper::m_interval)
            .Field("m_firstDrop", &RagdollDropper::m_firstDrop)
            .Field("m_maxLying", &RagdollDropper::m_maxLying);
    }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    float m_next = 0;
    size_t m_index = 0;
    std::vector<engine::Ref<engine::GameObject>> m_dropped;
};

/// Cuts its own object (which carries a Slicable, the character below it) once, m_cutTime scaled seconds
/// after its first frame, the way a blade swinging along m_swing would: by the plane through its position
/// raised by m_cutHeight, with normal m_cutNormal (its object's axes), pushing the halves apart along the
/// swing with m_force. The halves fly off as any cut's do.
class CharacterCutDemo : public engine::Component {
  public:
    float m_cutTime = 1.0f;
    float m_force = 10.0f;
    float m_cutHeight = 1.1f;
    engine::Vec3 m_cutNormal{0.3f, 1, 0};
    engine::Vec3 m_swing{1, 0, 0};

    static void Reflect(engine::TypeBuilder<CharacterCutDemo>& t) {
        t.Field("m_cutTime", &CharacterCutDemo::m_cutTime)
            .Field("m_force", &CharacterCutDemo::m_force)
            .Field("m_cutHeight", &CharacterCutDemo::m_cutHeight)
            .Field("m_cutNormal", &CharacterCutDemo::m_cutNormal)
            .Field("m_swing", &CharacterCutDemo::m_swing);
    }

  protected:
    void OnStart() override;
    void OnUpdate() override;

  private:
    float m_at = 0;
    bool m_done = false;
};

}  // namespace game
