#pragma once
// The screen-overlay canvas: the root of a UI tree, sized to the screen through its scaler, drawn after
// every camera in hierarchy order (later siblings on top).
//
// A scene normally has one canvas at the root with a RectTransform, a Canvas and a CanvasScaler. The canvas
// places its object at the screen centre, scaled by the scale factor, so world space of its descendants is
// screen pixels and their own units are canvas units (screen pixels / scale factor).
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace engine {

class DrawList2D;
class RectTransform;
template <class T>
class TypeBuilder;

/// Screen facts the UI needs: drawable size (Input::ScreenSize) and the safe area, which tests and phone
/// layouts can override.
class UiScreen {
  public:
    static Vec2 Size();
    /// The part of the screen not covered by notches and rounded corners, in pixels. Defaults to the whole
    /// screen.
    static Rect SafeArea();
    static void SetSafeArea(const Rect& pixels);
    static void ClearSafeArea();
};

class Canvas final : public Component {
  public:
    /// Canvases draw in ascending order; equal orders in hierarchy order of their scenes.
    int m_sortingOrder = 0;
    static void Reflect(TypeBuilder<Canvas>& t);

    /// Canvas units per screen pixel inverse: screen pixels = canvas units * ScaleFactor().
    float ScaleFactor() const { return m_scaleFactor; }
    /// Size of the canvas rectangle in canvas units.
    Vec2 Size() const;
    RectTransform* GetRectTransform() const;

    /// Sizes the canvas to the screen and lays out every rect transform below it (layout groups, fitters,
    /// anchors, dimension notifications). Runs before hit-testing and drawing each frame.
    void UpdateLayout();
    /// Appends the canvas's graphics to `list` in draw order (call UpdateLayout first).
    void BuildDrawList(DrawList2D& list);

    /// Screen point in canvas units from the canvas's bottom-left corner.
    Vec2 ScreenToCanvas(Vec2 screen) const;
    Vec2 CanvasToScreen(Vec2 canvas) const;

    /// Every enabled root canvas (canvases below another canvas are drawn by it), in drawing order.
    static std::vector<Canvas*> All();
    /// Same, into `out` (cleared first): no allocation once `out` has grown.
    static void All(std::vector<Canvas*>& out);

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    float m_scaleFactor = 1.0f;
};

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

/// Decides the canvas scale factor. With ScaleWithScreenSize the reference resolution maps onto the screen,
/// matching its width (0), its height (1) or a blend in between, on a logarithmic scale.
class CanvasScaler final : public Component {
  public:
    CanvasScaleMode m_uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 m_referenceResolution{1920, 1080};
    float m_matchWidthOrHeight = 0.0f;
    /// Scale factor for ConstantPixelSize.
    float m_scaleFactor = 1.0f;
    static void Reflect(TypeBuilder<CanvasScaler>& t);

    float ComputeScaleFactor(Vec2 screen) const;
};

/// Fits its rectangle to the screen's safe area by setting its anchors (put it directly under the canvas).
class SafeArea final : public Component {
  public:
    static void Reflect(TypeBuilder<SafeArea>& t) {}
    void Apply();

  protected:
    void OnCreate() override { Apply(); }
    void OnLateUpdate() override { Apply(); }
};

}  // namespace engine
