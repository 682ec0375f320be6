/*
 * Keeps one level at a time as the current one, built from a list of templates. Init hands over to
 * Load, which announces the change, drops the old level, builds the new one and announces it
 * again. Replacing the list clears both level and index, so the next Load reports -1 as the
 * previous index.
 */
#include "kit/content/SceneContentManager.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/content/SceneContentRoot.h"
#include "kit/events/EventManager.h"
#include "kit/events/Events.h"

namespace kit {

ENGINE_REGISTER_COMPONENT(kit::SceneContentManager);

void SceneContentManager::Init(int firstSceneIndex, bool) {
    Load(firstSceneIndex);
}

void SceneContentManager::SetSceneContentsArray(std::vector<engine::AssetRef<engine::Template>> contents) {
    if (engine::GameObject* current = m_currentScene.Get()) engine::Destroy(*current);
    m_currentScene.Reset();
    m_currentSceneIndex = -1;
    m_sceneContents = std::move(contents);
}

void SceneContentManager::Load(int sceneIndex) {
    int count = SceneCount();
    if (count == 0) {
        engine::LogError("No level contents to load");
        return;
    }
    // Kept aside because the second event still needs it after m_currentSceneIndex has been
    // overwritten.
    int prev = m_currentSceneIndex;
    if (sceneIndex < 0) sceneIndex = 0;
    // With 3 levels, 5 becomes 5 % 3 = 2, so counting upwards starts over after the last level.
    int newIndex = sceneIndex % count;

    LoadingSceneContentEvent before;
    before.prevSceneIndex = prev;
    before.newSceneIndex = newIndex;
    before.newSceneLoaded = false;
    EventManager::ProcessEventNow(before);

    // The old level stays until the end of the frame; both coexist until then.
    if (engine::GameObject* current = m_currentScene.Get()) engine::Destroy(*current);
    m_currentScene.Reset();
    engine::GameObject* instance = engine::Instantiate(m_sceneContents[static_cast<size_t>(newIndex)]);
    m_currentSceneIndex = newIndex;
    if (!instance) return;  // the template failed to load; already logged
    m_currentScene.Reset(instance);

    // A level without this component stays current, but the second event is not sent for it.
    if (!instance->GetComponent<SceneContentRoot>()) {
        engine::LogError("Level Content has no 'SceneContentRoot' Component! Add it!");
        return;
    }
    LoadingSceneContentEvent after;
    after.prevSceneIndex = prev;
    after.newSceneIndex = newIndex;
    after.newSceneLoaded = true;
    EventManager::ProcessEventNow(after);
}

}  // namespace kit
