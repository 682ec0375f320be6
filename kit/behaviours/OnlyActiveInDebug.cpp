#include "kit/behaviours/OnlyActiveInDebug.h"

#include "engine/core/Scene.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::OnlyActiveInDebug);
ENGINE_REGISTER_COMPONENT(kit::OnlyActiveInEditor);

namespace {
// Destruction waits for the end of the frame; deactivating first keeps the object out of this frame.
void RemoveNow(engine::GameObject& go) {
    go.SetActive(false);
    engine::Destroy(go);
}
}  // namespace

void OnlyActiveInDebug::OnCreate() {
    RemoveNow(GetGameObject());
}
void OnlyActiveInEditor::OnCreate() {
    RemoveNow(GetGameObject());
}

}  // namespace kit
