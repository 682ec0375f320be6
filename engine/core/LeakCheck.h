#pragma once
// What is still alive when the game shuts down. Pools that outlive the runtime (process-wide tables, caches
// of records) register a count of the records they still hand out; after the runtime is gone every count
// should be zero. The scene objects' own table (engine objects and components) is always checked; the
// runtime runs the check when it goes away.
// Main thread only.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

/// Adds a pool to the shutdown check under a name for the log line ("physics bodies"). A second
/// registration under the same name replaces the first.
void RegisterLeakCheck(std::string name, std::function<size_t()> liveCount);
/// Removes a pool from the check (a pool that goes away before shutdown).
void UnregisterLeakCheck(const std::string& name);

/// Logs one warning per pool still holding records ("3 engine objects still in use at shutdown") in
/// debug builds; release builds stay quiet. Returns the number of leaking pools either way.
size_t ReportShutdownLeaks();

}  // namespace engine
