#pragma once
// Base of the camera's full-screen effects: an image effect that owns the materials it makes and lets them
// go when it is destroyed. Effects on one camera run in component order, each reading the picture the
// previous one wrote (the renderer's chain). Main thread.
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace kit {

class BasePostEffect : public engine::ImageEffect {
  public:
    /// Materials made by CreateMaterial, oldest first.
    std::vector<engine::MaterialPtr> m_createdMaterials;

    /// A new material on `shader`, kept until RemoveCreatedMaterials. The second argument is unused and
    /// there for callers that pass the material they would otherwise reuse. Null shader: the standard one.
    engine::MaterialPtr CreateMaterial(engine::ShaderPtr shader,
                                       const engine::MaterialPtr& m2Create = nullptr);
    /// Drops every created material, first to last.
    void RemoveCreatedMaterials();
    /// One-pixel strips along the left, right, bottom and top edges of `dest`, drawn with `material` in an
    /// orthographic projection at depth 0.1. Nothing without a render module.
    static void DrawBorder(engine::RenderTexture& dest, const engine::Material& material);
    /// The four strips DrawBorder draws, in pixels of a target of this size.
    static std::vector<engine::Rect> BorderRects(int width, int height);

  protected:
    void OnDestroy() override;
};

}  // namespace kit
