/*
 * Keeps one active and one persistent scene, and replaces the active one in two stages. A load
 * request ends up in m_pending: LoadScene fills it at once, while LoadSceneAsync queues an
 * operation whose file is parsed on a worker and which PumpAsync moves to m_pending once it is
 * ready and allowed. ActivatePending then clears the old scene and fills a new one from a
 * registered builder or a parsed file. PumpAsync has to run before ActivatePending for an async
 * load to become active in the same frame.
 */
#include <future>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneLoader.h"

namespace engine {

namespace {
using ParseFuture = std::shared_future<std::shared_ptr<const SceneFile>>;

// A function-local static is constructed at first use, so a static initialiser in another source
// file can register a loader whatever order the files are initialised in.
std::shared_ptr<const SceneLoader>& LoaderSlot() {
    static std::shared_ptr<const SceneLoader> loader;
    return loader;
}
}  // namespace

std::shared_ptr<const SceneLoader> SceneLoader::Current() {
    return LoaderSlot();
}

std::shared_ptr<const SceneLoader> SceneLoader::Register(std::shared_ptr<const SceneLoader> loader) {
    // After the swap the by-value parameter holds the previous loader, null on the first
    // registration.
    std::swap(LoaderSlot(), loader);
    return loader;
}

SceneManager::SceneManager()
    : m_active(std::make_unique<Scene>("Untitled", -1)),
      m_persistent(std::make_unique<Scene>("DontDestroyOnLoad", -2)) {}

SceneManager::~SceneManager() {
    Shutdown();
}

void SceneManager::Shutdown() {
    // m_active is null while ActivatePending clears the old scene, hence the checks. The
    // destructor calls this too, so it can run again on scenes already cleared.
    if (m_active) m_active->Clear();
    if (m_persistent) m_persistent->Clear();
}

void SceneManager::SetBuildList(std::vector<std::string> ids) {
    m_buildList = std::move(ids);
}

void SceneManager::DontDestroyOnLoad(GameObject& object) {
    // Works on the root, so passing a child keeps its whole hierarchy alive.
    GameObject& root = object.GetTransform().Root().GetGameObject();
    Scene* from = root.GetScene();
    if (!from || from == m_persistent.get()) return;
    from->RemoveRoot(root);
    from->MoveObjectTo(root, *m_persistent);
    m_persistent->AddRoot(root);
}

bool SceneManager::Resolve(const std::string& nameOrId, int& index, std::string& id) const {
    for (size_t i = 0; i < m_buildList.size(); ++i) {
        const std::string& entry = m_buildList[i];
        // "scenes/Menu" gives "Menu"; without a slash, npos + 1 wraps to 0 and the whole entry is
        // used. If two entries share a short name, the first in the list wins.
        std::string shortName = entry.substr(entry.find_last_of('/') + 1);
        if (entry == nameOrId || shortName == nameOrId) {
            index = static_cast<int>(i);
            id = entry;
            return true;
        }
    }
    if (m_builders.count(nameOrId)) {
        // -1 marks a scene outside the build list.
        index = -1;
        id = nameOrId;
        return true;
    }
    std::string candidate = nameOrId.find('/') == std::string::npos ? "scenes/" + nameOrId : nameOrId;
    auto loader = SceneLoader::Current();
    if (loader && loader->Exists(candidate)) {
        index = -1;
        id = candidate;
        return true;
    }
    return false;
}

bool SceneManager::LoadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_buildList.size())) {
        LogError("Scene index {0} is not in the build list", buildIndex);
        return false;
    }
    // Replaces a scene still waiting, so the last request before ActivatePending wins. The file
    // stays null, which makes ActivatePending read it on the spot if no builder has this name.
    m_pending = std::make_unique<Pending>(Pending{m_buildList[buildIndex], buildIndex, nullptr, nullptr});
    return true;
}

bool SceneManager::LoadScene(const std::string& nameOrId) {
    int index;
    std::string id;
    if (!Resolve(nameOrId, index, id)) {
        LogError("No scene named \"{0}\"", nameOrId);
        return false;
    }
    m_pending = std::make_unique<Pending>(Pending{id, index, nullptr, nullptr});
    return true;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(m_buildList.size())) {
        LogError("Scene index {0} is not in the build list", buildIndex);
        return nullptr;
    }
    auto loader = SceneLoader::Current();
    if (!loader) {
        LogError("Scene \"{0}\" cannot be read: no scene loader is registered", m_buildList[buildIndex]);
        return nullptr;
    }
    auto op = std::make_shared<SceneLoad>();
    op->m_index = buildIndex;
    op->m_name = m_buildList[buildIndex];
    std::string id = op->m_name;
    // File reading and parsing happen on a worker; objects are built on the main thread at activation.
    auto future = std::make_shared<ParseFuture>(
        std::async(std::launch::async, [loader, id] { return loader->Read(id); }).share());
    // The last handle to a std::async result waits for its worker when released, so dropping a
    // load early blocks until Read returns.
    op->m_payload = future;
    op->m_loader = loader;
    op->m_progress = 0.1f;
    m_async.push_back(op);
    return op;
}

void SceneManager::RegisterSceneBuilder(const std::string& name, std::function<void(Scene&)> build) {
    m_builders[name] = std::move(build);
}

void SceneManager::PumpAsync() {
    for (auto it = m_async.begin(); it != m_async.end();) {
        SceneLoad& op = **it;
        auto future = std::static_pointer_cast<ParseFuture>(op.m_payload);
        // Waiting here makes a load ready at its first pump, so the frame it arrives in does not
        // depend on the worker's speed.
        if (m_deterministicLoads) future->wait();
        if (!op.m_ready && future->wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            op.m_ready = true;
            op.m_progress = 0.9f;
        }
        // There is one pending slot. If two loads are ready in the same pump, the first takes it
        // and the second stays queued until a pump that finds the slot empty.
        if (op.m_ready && op.allowSceneActivation && !m_pending) {
            m_pending = std::make_unique<Pending>(Pending{op.m_name, op.m_index, future->get(), op.m_loader});
            // Done is reported once the activation at the end of this frame has happened.
            op.m_progress = 1.0f;
            op.m_done = true;
            it = m_async.erase(it);
            continue;
        }
        ++it;
    }
}

void SceneManager::ActivatePending() {
    if (!m_pending) return;
    // Emptying m_pending first lets a LoadScene call made by code running below queue the next
    // scene instead of being overwritten or lost.
    std::unique_ptr<Pending> pending = std::move(m_pending);
    std::shared_ptr<const SceneFile> file = pending->file;
    auto builder = m_builders.find(pending->name);
    // A parsed file must be built by the loader that read it, since another one refuses it; the
    // registered loader may have changed meanwhile.
    auto loader = file ? pending->loader : SceneLoader::Current();
    if (!file && builder == m_builders.end()) {
        if (loader)
            file = loader->Read(pending->name);
        else
            LogError("Scene \"{0}\" cannot be read: no scene loader is registered", pending->name);
    }

    std::unique_ptr<Scene> old = std::move(m_active);
    old->Clear();
    std::string shortName = pending->name.substr(pending->name.find_last_of('/') + 1);
    m_active = std::make_unique<Scene>(shortName, pending->index);
    // A builder registered under the pending name takes precedence, even over a file already
    // parsed.
    if (builder != m_builders.end()) {
        builder->second(*m_active);
    } else if (file && loader) {
        loader->Build(*file, *m_active);
    }
    LogInfo("Scene \"{0}\" active", shortName);
    // The old scene is already cleared here but still allocated, so its pointer is valid during
    // the call and dangles right after it.
    activeSceneChanged(old.get(), m_active.get());
    old.reset();
}

}  // namespace engine
