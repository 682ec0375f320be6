/*
 * Forwards drag events by walking up the transform hierarchy to the nearest object with an enabled
 * handler of that kind. Each event searches anew, so the begin, drag and end of one gesture may
 * land on different objects if handlers are switched on or off in between.
 */
#include "kit/ui/UIPropagateEvents.h"

#include <vector>

#include "engine/core/GameObject.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::UIPropagateEvents);

namespace {

// Calls `call` on every enabled H of the first object from `from` upwards that has one; false if none.
template <class H, class F>
bool SendUp(engine::GameObject* from, F&& call) {
    for (engine::Transform* t = from ? &from->GetTransform() : nullptr; t; t = t->Parent()) {
        std::vector<engine::Ref<engine::Component>> handlers;
        for (auto& c : t->GetGameObject().Components())
            if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) handlers.emplace_back(c.get());
        // An object whose handlers are all disabled is passed over, and the search goes on above
        // it.
        if (handlers.empty()) continue;
        // Handlers may destroy each other while this runs.
        for (auto& ref : handlers)
            if (engine::Component* c = ref.Get(); c && !c->IsDestroyRequested()) call(*dynamic_cast<H*>(c));
        return true;
    }
    return false;
}

}  // namespace

void UIPropagateEvents::Reflect(engine::TypeBuilder<UIPropagateEvents>& t) {
    t.Field("m_propagateObjectOverride", &UIPropagateEvents::m_propagateObjectOverride);
}

engine::GameObject* UIPropagateEvents::Start() const {
    // Starting at the parent keeps the search from finding this component itself, which would call
    // back into itself without end; an override must not lead the search back here either.
    if (engine::GameObject* o = m_propagateObjectOverride.Get()) return o;
    engine::Transform* parent = GetTransform().Parent();
    return parent ? &parent->GetGameObject() : nullptr;
}

void UIPropagateEvents::OnBeginDrag(engine::PointerEventData& e) {
    SendUp<engine::IBeginDragHandler>(Start(), [&](engine::IBeginDragHandler& h) { h.OnBeginDrag(e); });
}

void UIPropagateEvents::OnDrag(engine::PointerEventData& e) {
    SendUp<engine::IDragHandler>(Start(), [&](engine::IDragHandler& h) { h.OnDrag(e); });
}

void UIPropagateEvents::OnEndDrag(engine::PointerEventData& e) {
    SendUp<engine::IEndDragHandler>(Start(), [&](engine::IEndDragHandler& h) { h.OnEndDrag(e); });
}

}  // namespace kit
