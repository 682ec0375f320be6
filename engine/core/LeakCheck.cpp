/*
 * Keeps a list of named counters and polls them on request to find pools that still hold records.
 * A counter runs only during the report, so whatever it reads must still exist then.
 */
#include "engine/core/LeakCheck.h"

#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SlotPool.h"

namespace engine {
namespace {
struct Check {
    std::string name;
    std::function<size_t()> liveCount;
};
std::vector<Check>& Checks() {
    static std::vector<Check> checks;
    return checks;
}
}  // namespace

void RegisterLeakCheck(std::string name, std::function<size_t()> liveCount) {
    // Dropping the older entry first keeps names unique.
    UnregisterLeakCheck(name);
    Checks().push_back({std::move(name), std::move(liveCount)});
}

void UnregisterLeakCheck(const std::string& name) {
    std::erase_if(Checks(), [&](const Check& c) { return c.name == name; });
}

size_t ReportShutdownLeaks() {
    size_t leaking = 0;
    auto report = [&](const std::string& name, size_t live) {
        if (live == 0) return;
        // Counts pools, not records: 3 objects and 5 bodies return 2.
        ++leaking;
        ReportSlotLeaks(name, live);
    };
    report("engine objects", Object::LiveCount());
    for (const Check& c : Checks()) report(c.name, c.liveCount());
    return leaking;
}

}  // namespace engine
