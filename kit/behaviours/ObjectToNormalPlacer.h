#pragma once
// Holds the object to place and the parent for authoring tools; it does nothing at run time.
#include "engine/content/Reflection.h"

namespace kit {

class ObjectToNormalPlacer : public engine::Component {
  public:
    engine::Ref<engine::GameObject> m_objectToPlace;
    engine::Ref<engine::GameObject> m_parent;

    static void Reflect(engine::TypeBuilder<ObjectToNormalPlacer>& t) {
        t.Field("m_objectToPlace", &ObjectToNormalPlacer::m_objectToPlace)
            .Field("m_parent", &ObjectToNormalPlacer::m_parent);
    }
};

}  // namespace kit
