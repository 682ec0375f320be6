#pragma once
// Clips the drawing and the hits of everything below it to its rectangle (its on-screen bounds).
// The object's own graphic is drawn as the mask's background unless m_showMaskGraphic is off.
#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeBuilder;

class Mask final : public Component {
  public:
    bool m_showMaskGraphic = true;
    static void Reflect(TypeBuilder<Mask>& t);
};

/// Fades, disables and hides from raycasts a whole subtree.
class CanvasGroup final : public Component {
  public:
    /// Multiplies the alpha of every graphic below (nested groups multiply).
    float m_alpha = 1.0f;
    /// Off: selectables below are not interactable.
    bool m_interactable = true;
    /// Off: graphics below are not hit by raycasts.
    bool m_blocksRaycasts = true;
    /// Groups above this one have no effect below it.
    bool m_ignoreParentGroups = false;
    static void Reflect(TypeBuilder<CanvasGroup>& t);

    float Alpha() const { return m_alpha; }
    void SetAlpha(float a) { m_alpha = a < 0 ? 0 : (a > 1 ? 1 : a); }

    /// Whether the groups from `object` up (enabled ones, until one that ignores its parents) allow
    /// interaction / raycasts.
    static bool AllowsInteraction(const GameObject& object);
    static bool AllowsRaycasts(const GameObject& object);
};

}  // namespace engine
