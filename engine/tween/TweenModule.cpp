#include "engine/tween/TweenModule.h"

#include "engine/core/Time.h"
#include "engine/tween/Tween.h"

namespace engine {

TweenModule::TweenModule() = default;

// Tweens of a previous runtime hold callbacks into objects that are gone.
TweenModule::~TweenModule() {
    Tweens::Clear();
}

void TweenModule::BeginFrame() {
    Tweens::Update(Time::DeltaTime(), Time::UnscaledDeltaTime());
}

}  // namespace engine
