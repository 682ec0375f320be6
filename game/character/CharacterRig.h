#pragma once
// Builds a humanoid character when it is created: a skeleton of bone objects under "Rig" (Hips, Spine,
// Chest, Neck, Head, arms down to Hand_L / Hand_R, legs down to Foot_L / Foot_R), one skinned mesh of
// primitives on the first SkinnedMeshRenderer below it, the limb bodies of the RagdollPuppet on its object,
// and the item in the left hand. Everything comes from the authored proportions, so a template stays a few
// lines and the look can be tuned there. The model faces its own -Z axis; the feet stand at its origin.
//
// Material slots of the renderer: 0 skin, 1 top, 2 legs, 3 dark (boots, belt, eyes, hair, bow), 4 accent
// (armour, headgear, shield). Each slot is its own sub-mesh, so cut halves keep the colours.
//
// An object that already has its "Rig" (a clone) keeps those bones and bodies; only the mesh is built.
#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace engine {
class GameObject;
class SkinnedMeshRenderer;
}  // namespace engine

namespace game {

enum class CharacterHeadgear { Hair, Helmet, Hood, Crown };
enum class CharacterItem { None, Shield, Bow };

class CharacterRig : public engine::Component {
  public:
    /// Overall size: 1 is a man of about 1.9 m (head included).
    float m_scale = 1.0f;
    /// Girth of torso and limbs.
    float m_bulk = 1.0f;
    float m_headSize = 1.0f;
    CharacterHeadgear m_headgear = CharacterHeadgear::Hair;
    bool m_shoulderPads = false;
    CharacterItem m_leftHandItem = CharacterItem::None;

    static void Reflect(engine::TypeBuilder<CharacterRig>& t);

    /// Bone names, in the order of the renderer's bones.
    static const char* const kBoneNames[];
    static const int kBoneCount;

  protected:
    void OnCreate() override;

  private:
    void BuildSkeleton(engine::GameObject& rig);
    void BuildMesh(engine::SkinnedMeshRenderer& renderer);
    void BuildLimbs();
    void BuildItem();
};

}  // namespace game
