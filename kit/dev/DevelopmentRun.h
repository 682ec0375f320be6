#pragma once
// Whether this run is a development run. Developer shortcuts (scene reloads and the like) act only in one;
// normal play, the default, never sees them. Set once at start-up by whoever knows (the command line,
// tests). Main thread only.
namespace kit {

class DevelopmentRun {
  public:
    static bool IsOn();
    static void Set(bool on);
};

}  // namespace kit
