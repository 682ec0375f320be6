#include "engine/ui/UiModule.h"

#include "engine/render/Draw2D.h"
#include "engine/render/Renderer.h"
#include "engine/tween/TweenModule.h"
#include "engine/ui/Canvas.h"

namespace engine {

UiModule::UiModule() {
    Connect();
}

void UiModule::Connect() {
    Renderer* r = Renderer::Current();
    if (r == m_connectedTo) return;
    m_connectedTo = r;
    m_connection =
        r ? r->buildOverlays.Connect([](Renderer& renderer) { BuildOverlays(renderer); }) : Connection();
}

// The render module may be created after this one.
void UiModule::BeginFrame() {
    Connect();
}

void UiModule::BuildOverlays(Renderer& renderer) {
    // Reused every frame: building the overlays allocates nothing once the buffers have grown.
    static std::vector<Canvas*> canvases;
    Canvas::All(canvases);
    for (Canvas* canvas : canvases) {
        canvas->UpdateLayout();
        canvas->BuildDrawList(renderer.AddOverlay(canvas->m_sortingOrder));
    }
}

void InstallUiModules(Runtime& runtime) {
    if (!runtime.GetModule<TweenModule>()) runtime.AddModule(std::make_unique<TweenModule>());
    if (!runtime.GetModule<UiModule>()) runtime.AddModule(std::make_unique<UiModule>());
}

}  // namespace engine
