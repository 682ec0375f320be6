#pragma once
// Where a load error happened: the file and the JSON path of the value (RFC 6901 pointer).
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Object;

struct LoadError {
    std::string file;
    std::string path;
    std::string message;
    /// "file: /json/path: message"
    std::string ToString() const;
};

class LoadContext {
  public:
    explicit LoadContext(std::string file) : m_file(std::move(file)) {}

    const std::string& File() const { return m_file; }
    std::string Path() const;
    void Error(const std::string& message);
    void ErrorAt(const std::string& jsonPath, const std::string& message) {
        m_errors.push_back({m_file, jsonPath, message});
    }
    const std::vector<LoadError>& Errors() const { return m_errors; }
    bool Ok() const { return m_errors.empty(); }
    /// Writes every error to the log and returns how many there were.
    int LogErrors() const;

    /// Scope guard for one step of the JSON path.
    class Scope {
      public:
        Scope(LoadContext& ctx, std::string key) : m_ctx(ctx) { m_ctx.m_path.push_back(std::move(key)); }
        ~Scope() { m_ctx.m_path.pop_back(); }

      private:
        LoadContext& m_ctx;
    };
    Scope Push(std::string key) { return Scope(*this, std::move(key)); }
    Scope Push(size_t index) { return Scope(*this, std::to_string(index)); }

    // References inside a template are resolved after the whole tree exists.
    struct PendingRef {
        std::string objectPath;  // relative to the template root
        std::string jsonPath;
        std::function<bool(Object* gameObject)> assign;  // false when the object lacks the wanted component
    };
    void DeferRef(std::string objectPath, std::function<bool(Object*)> assign);
    std::vector<PendingRef>& PendingRefs() { return m_refs; }
    /// False while only checking types (no instance tree to resolve against).
    bool resolveRefs = true;

  private:
    std::string m_file;
    std::vector<std::string> m_path;
    std::vector<LoadError> m_errors;
    std::vector<PendingRef> m_refs;
};

}  // namespace engine
