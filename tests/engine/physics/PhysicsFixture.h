#pragma once
// A runtime whose every frame is exactly one physics step of 0.02 s, with helpers that build bodies and
// colliders, and a component that records the contact and trigger hooks it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMatrix.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace test {

class PhysicsTest : public ::testing::Test {
  protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest()
        : runtime(engine::RuntimeOptions{kStep, nullptr}), savedMatrix(engine::LayerMatrix::Global()) {
        engine::LayerMatrix::Global().SetAll(true);
        engine::Physics::SetGravity({0, -9.81f, 0});
        runtime.Step();  // the first frame has no time, hence no step
    }
    ~PhysicsTest() override { engine::LayerMatrix::Global().Assign(savedMatrix); }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) runtime.Step();
    }
    engine::Scene& scene() { return runtime.ActiveScene(); }
    engine::PhysicsWorld& world() { return *engine::PhysicsWorld::Of(&scene()); }

    /// A body-less box: static until its transform moves.
    engine::GameObject& StaticBox(const std::string& name, engine::Vec3 position, engine::Vec3 size) {
        engine::GameObject& go = engine::GameObject::Create(name);
        go.GetTransform().SetPosition(position);
        go.AddComponent<engine::BoxCollider>().m_size = size;
        return go;
    }
    /// The ground: a 40 x 1 x 40 box whose top face is y = 0.
    engine::GameObject& Ground() { return StaticBox("Ground", {0, -0.5f, 0}, {40, 1, 40}); }

    engine::GameObject& DynamicBox(const std::string& name, engine::Vec3 position,
                                   engine::Vec3 size = engine::Vec3(1), float mass = 1) {
        engine::GameObject& go = StaticBox(name, position, size);
        go.AddComponent<engine::Rigidbody>().m_mass = mass;
        return go;
    }

    engine::Runtime runtime;
    engine::LayerMatrix savedMatrix;
};

/// Records every contact and trigger hook, with the other side's object name.
class HookRecorder : public engine::Component {
  public:
    struct Entry {
        std::string hook;
        std::string other;
        engine::Collision collision;
    };
    std::vector<Entry> entries;

    int Count(const std::string& hook) const {
        int n = 0;
        for (auto& e : entries) n += e.hook == hook;
        return n;
    }
    const Entry* First(const std::string& hook) const {
        for (auto& e : entries)
            if (e.hook == hook) return &e;
        return nullptr;
    }

  protected:
    void OnContactEnter(const engine::Collision& c) override { Add("contact enter", c); }
    void OnContactExit(const engine::Collision& c) override { Add("contact exit", c); }
    void OnTriggerEnter(engine::Collider& other) override {
        entries.push_back({"trigger enter", Name(other), {}});
    }
    void OnTriggerExit(engine::Collider& other) override {
        entries.push_back({"trigger exit", Name(other), {}});
    }

  private:
    static std::string Name(engine::Component& c) { return c.GetGameObject().Name(); }
    void Add(const char* hook, const engine::Collision& c) {
        entries.push_back({hook, c.gameObject ? c.gameObject->Name() : std::string("?"), c});
    }
};

}  // namespace test
