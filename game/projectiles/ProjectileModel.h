#pragma once
// Merges the mesh parts below its object (shaft, head, fletching...) into one mesh on the object itself,
// one sub-mesh per material, and removes the parts: a volley of hundreds of projectiles then draws and
// moves one object per model instead of several. Instances that share m_key share one merged mesh, built
// by the first (so every instance of a template must have the same parts). Runs when created.
#include <string>

#include "engine/content/Reflection.h"
#include "engine/core/Component.h"

namespace game {

class ProjectileModel : public engine::Component {
  public:
    std::string m_key;
    bool m_castShadows = true;

    static void Reflect(engine::TypeBuilder<ProjectileModel>& t) {
        t.Field("m_key", &ProjectileModel::m_key).Field("m_castShadows", &ProjectileModel::m_castShadows);
    }

  protected:
    void OnCreate() override;
};

}  // namespace game
