/*
 * At start, looks up four kinds of drawing component on the object and disables what it finds.
 * Kinds that are absent are skipped, and the object itself is not deactivated.
 */
#include "kit/behaviours/DisableMeshRenderer.h"

#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::DisableMeshRenderer);

void DisableMeshRenderer::OnStart() {
    if (auto* c = GetComponent<engine::MeshRenderer>()) c->SetEnabled(false);
    if (auto* c = GetComponent<engine::SpriteRenderer>()) c->SetEnabled(false);
    if (auto* c = GetComponent<engine::UiImage>()) c->SetEnabled(false);
    if (auto* c = GetComponent<engine::Text>()) c->SetEnabled(false);
}

}  // namespace kit
