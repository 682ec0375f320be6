#include "engine/core/Object.h"

#include "engine/core/SlotPool.h"

namespace engine {
namespace {
// Never destroyed: objects owned by other statics may outlive any pool destroyed at exit.
SlotPool<Object*, InstanceId>& Pool() {
    static auto* pool = new SlotPool<Object*, InstanceId>();
    return *pool;
}
}  // namespace

Object::Object() : m_id(Pool().Emplace(this)) {}

Object::~Object() {
    Pool().Remove(m_id);
}

Object* Object::Resolve(InstanceId id) {
    Object** object = Pool().Get(id);
    return object ? *object : nullptr;
}

size_t Object::LiveCount() {
    return Pool().LiveCount();
}

}  // namespace engine
