#pragma once
// A runtime on a manual clock: each Step() advances exactly 1/60 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/Reflection.h"
#include "engine/core/Runtime.h"

namespace test {

class RuntimeTest : public ::testing::Test {
  protected:
    RuntimeTest() : runtime(engine::RuntimeOptions{1.0 / 60.0, nullptr}) {}
    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    engine::Scene& scene() { return runtime.ActiveScene(); }
    engine::Runtime runtime;
};

/// Records every hook it sees into a shared log, tagged with its name.
class Recorder : public engine::Component {
  public:
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    std::string m_label = "r";
    engine::Ref<engine::GameObject> m_other;
    static void Reflect(engine::TypeBuilder<Recorder>& t) {
        t.Field("m_label", &Recorder::m_label).Field("m_other", &Recorder::m_other);
    }

  protected:
    void Rec(const char* hook) { Log().push_back(m_label + ":" + hook); }
    void OnCreate() override { Rec("create"); }
    void OnEnable() override { Rec("enable"); }
    void OnDisable() override { Rec("disable"); }
    void OnStart() override { Rec("start"); }
    void OnUpdate() override { Rec("update"); }
    void OnLateUpdate() override { Rec("late"); }
    void OnDestroy() override { Rec("destroy"); }
};

}  // namespace test
