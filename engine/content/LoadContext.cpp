/*
 * Records load errors and postponed object references, each with the JSON path spelled by the
 * scopes open at that moment, because the path is gone once they close.
 */
#include "engine/content/LoadContext.h"

#include "engine/core/Log.h"

namespace engine {

std::string LoadError::ToString() const {
    return file + ": " + (path.empty() ? "/" : path) + ": " + message;
}

// No steps give an empty string, the root. The key "a/b~c" becomes "/a~1b~0c", so its slash is not
// mistaken for a step.
std::string LoadContext::Path() const {
    std::string p;
    for (auto& part : m_path) {
        p += '/';
        for (char c : part) {
            if (c == '~')
                p += "~0";
            else if (c == '/')
                p += "~1";
            else
                p += c;
        }
    }
    return p;
}

void LoadContext::Error(const std::string& message) {
    m_errors.push_back({m_file, Path(), message});
}

int LoadContext::LogErrors() const {
    for (auto& e : m_errors) LogError("{0}", e.ToString());
    return static_cast<int>(m_errors.size());
}

void LoadContext::DeferRef(std::string objectPath, std::function<bool(Object*)> assign) {
    m_refs.push_back({std::move(objectPath), Path(), std::move(assign)});
}

}  // namespace engine
