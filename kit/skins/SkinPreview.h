#pragma once
// Pictures of skins for the screens, rendered from the skins' own visuals into render textures: a sword
// visual posed on a diagonal, a trail as a swoosh ribbon drawn with the trail renderer's own colours and
// widths. The studio is a hidden stage far below the world with its own orthographic camera; each visual
// is made, rendered once and destroyed, and the picture is kept per skin. Without a GPU the textures stay
// blank. Main thread only.
#include <map>
#include <memory>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"
#include "engine/mesh/Mesh.h"
#include "engine/render/Texture.h"
#include "kit/skins/SkinData.h"

namespace engine {
class Camera;
class TrailRenderer;
}  // namespace engine

namespace kit {

class SkinPreviewStudio : public engine::Component {
  public:
    /// Far below anything a level shows, so no game camera sees the stage.
    static constexpr float kStageDepth = -5000.0f;
    int32_t m_textureSize = 256;

    static void Reflect(engine::TypeBuilder<SkinPreviewStudio>& t) {
        t.Field("m_textureSize", &SkinPreviewStudio::m_textureSize);
    }

    /// The studio of the scene, made on a new object when there is none.
    static SkinPreviewStudio& Get();
    /// The picture of a row (rendered on the first request); null for a row without a visual.
    engine::RenderTexturePtr Preview(int skinIndex, const SkinData& row);
    /// A swoosh mesh for a trail: `segments` quads along a quarter arc of `radius`, head at the end,
    /// coloured and sized by the trail's gradient and width curve.
    static engine::MeshPtr BuildRibbon(const engine::TrailRenderer& trail, float radius, int segments);

  protected:
    void OnCreate() override;
    void OnDestroy() override;

  private:
    engine::Camera* StageCamera();
    engine::Ref<engine::Camera> m_camera;
    std::map<int, engine::RenderTexturePtr> m_cache;
};

}  // namespace kit
