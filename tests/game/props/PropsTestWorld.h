// A world with physics and input for the prop tests, stepped at a fixed frame time.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include <glm/glm.hpp>
#include <string>

namespace props_test {

struct PropsWorld {
    engine::World world;
    engine::Input input;
    engine::PhysicsWorld physics{world};
    double frame = 1.0 / 60.0;

    PropsWorld() { world.SetService<engine::Input>(&input); }
    ~PropsWorld() { world.SetService<engine::Input>(nullptr); }

    engine::GameObject& Object(const std::string& name, const glm::vec3& position = glm::vec3(0.0f),
                               engine::GameObject* parent = nullptr) {
        engine::GameObject& o = world.BaseScene().CreateObject(name, parent);
        o.GetNode().SetPosition(position);
        return o;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            input.BeginFrame();
            world.Frame(frame);
        }
    }
    /// Runs frames until `seconds` of game time have passed since the world began.
    void RunUntil(double seconds) {
        while (world.GetClock().Time() < seconds - 1e-9) Step();
    }
    double Now() const { return world.GetClock().Time(); }
};

} // namespace props_test
