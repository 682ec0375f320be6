#pragma once
// Internal: the UI components of one object, cached on its RectTransform so the layout, draw and raycast
// passes do not search components every frame. Rebuilt when the object's component list changes.
#include <cstddef>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Graphic;
class Mask;
class CanvasGroup;
class LayoutGroup;
class LayoutElement;
class ContentSizeFitter;
class Canvas;
class Text;

struct UiNodeCache {
    size_t componentCount = static_cast<size_t>(-1);
    Ref<Graphic> graphic;
    Ref<Mask> mask;
    Ref<CanvasGroup> group;
    Ref<LayoutGroup> layout;
    Ref<LayoutElement> element;
    Ref<ContentSizeFitter> fitter;
    Ref<Canvas> canvas;
    Ref<Text> text;
    bool hasDimensionHandlers = false;

    bool Stale(const GameObject& go) const;
    void Refresh(const GameObject& go);
};

}  // namespace engine
