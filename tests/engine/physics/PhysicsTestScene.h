// Shared pieces of the physics tests: a world with its physics, object builders and a contact probe.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/core/reflect/Registry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include <functional>
#include <string>
#include <vector>

namespace physics_test {

constexpr float kStep = 0.02f;
constexpr float kGravity = 9.81f;

/// Counts the contact calls it receives and remembers who the other collider was.
class ContactProbe : public engine::Component {
public:
    explicit ContactProbe(std::vector<std::string>* journal = nullptr) : m_Journal(journal) {}

    int triggerEnters = 0, triggerExits = 0, collisionEnters = 0;
    engine::Component* lastOther = nullptr;
    std::function<void(ContactProbe&, engine::Component&)> onTriggerEnter, onCollisionEnter;

    void OnTriggerEnter(engine::Component& other) override {
        ++triggerEnters;
        Note("enter", other);
        if (onTriggerEnter) onTriggerEnter(*this, other);
    }
    void OnTriggerExit(engine::Component& other) override {
        ++triggerExits;
        Note("exit", other);
    }
    void OnCollisionEnter(engine::Component& other) override {
        ++collisionEnters;
        Note("collision", other);
        if (onCollisionEnter) onCollisionEnter(*this, other);
    }

private:
    void Note(const char* what, engine::Component& other) {
        lastOther = &other;
        if (m_Journal) m_Journal->push_back(GetGameObject().Name() + " " + what + " " + other.GetGameObject().Name());
    }
    std::vector<std::string>* m_Journal;
};

/// Runs a callback in every FixedUpdate, before the simulation of that step.
class StepDriver : public engine::Component {
public:
    std::function<void(StepDriver&)> onStep;
    int steps = 0;
    void FixedUpdate() override {
        ++steps;
        if (onStep) onStep(*this);
    }
};

/// A world with physics; each frame of kStep runs exactly one physics step.
struct PhysicsScene {
    engine::World world;
    engine::PhysicsWorld physics{world};

    engine::GameObject& Object(const std::string& name, const glm::vec3& position = glm::vec3(0.0f), int layer = 0,
                               engine::GameObject* parent = nullptr) {
        engine::GameObject& o = world.BaseScene().CreateObject(name, parent);
        o.SetLayer(layer);
        o.GetNode().SetPosition(position);
        return o;
    }
    /// A static box (add a Rigidbody for a moving one).
    engine::BoxCollider& Box(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                             bool trigger = false, int layer = 0) {
        engine::GameObject& o = Object(name, position, layer);
        // Settings before the component is added: it joins the simulation as it is added.
        auto c = std::make_unique<engine::BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return static_cast<engine::BoxCollider&>(o.Attach(std::move(c)));
    }
    engine::SphereCollider& Sphere(const std::string& name, const glm::vec3& position, float radius, bool trigger = false,
                                   int layer = 0) {
        engine::GameObject& o = Object(name, position, layer);
        auto c = std::make_unique<engine::SphereCollider>();
        c->radius = radius;
        c->isTrigger = trigger;
        return static_cast<engine::SphereCollider&>(o.Attach(std::move(c)));
    }
    /// A floor whose top is at y = 0.
    engine::BoxCollider& Floor(int layer = 0) { return Box("Floor", {0, -0.5f, 0}, {20, 1, 20}, false, layer); }

    static engine::Rigidbody& Body(engine::GameObject& o, float mass = 1.0f, bool gravity = true, bool kinematic = false) {
        auto body = std::make_unique<engine::Rigidbody>();
        body->mass = mass;
        body->useGravity = gravity;
        body->isKinematic = kinematic;
        return static_cast<engine::Rigidbody&>(o.Attach(std::move(body)));
    }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kStep);
    }
};

} // namespace physics_test
