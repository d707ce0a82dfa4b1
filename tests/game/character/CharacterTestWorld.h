// The test floor scene with real physics, animation and input, and helpers to drive its characters frame by frame.
#pragma once
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/session/EngineSystems.h"
#include "game/character/ControllerInputManager.h"
#include "game/character/GroundMechanics.h"
#include "game/character/PetControllerInputManager.h"
#include "game/character/PetGroundMechanics.h"
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace character_test {

constexpr double kFrame = 1.0 / 60.0;

// Landmarks of content/scenes/TestFloor.json.
constexpr float kRampDegrees = 20.0f;
constexpr float kLedgeTop = 1.02606f;      // the ramp's top end and the ledge's surface
constexpr float kLedgeFarEdgeZ = 6.81908f; // the ledge drops to the floor beyond this
constexpr float kWallNearZ = 5.85f;        // the wall's face towards the cat

/// Heading in degrees about +Y: 0 looks along +z, 90 along +x.
inline float Yaw(const engine::Node& node) {
    const glm::vec3 f = node.Forward();
    return std::atan2(f.x, f.z) * engine::Mathf::kRad2Deg;
}

/// World, physics, animation, input and the TestFloor scene; the cat is its "Cat" object.
struct TestFloor {
    engine::World world;
    /// The engine systems this world needs, made in the order the game runs them.
    engine::EngineSystems systems{world, [] {
        engine::EngineSystemsSettings s;
        s.physics = s.animation = true;
        return s;
    }()};
    engine::PhysicsWorld& physics = *systems.Physics();
    engine::AnimationSystem& animation = *systems.Animation();
    engine::Input input;
    engine::SceneManager scenes{world, engine::ContentPaths(PURRVALE_SOURCE_CONTENT)};
    engine::Scene* scene = nullptr;

    engine::GameObject* player = nullptr;
    float h = 0.0f, v = 0.0f;  // the stick, held until changed
    double dt = kFrame;        // the frame time

    TestFloor() {
        world.SetService<engine::Input>(&input);
        engine::Log::ClearHistory();
        scene = scenes.LoadScene("TestFloor");
        if (scene) world.SetActiveScene(*scene);
    }

    /// The character the stick drives: the floor's "Cat" unless PlayAs chose another.
    engine::GameObject& Cat() const { return player ? *player : *world.Find("Cat"); }
    /// Swaps the floor's cat for a copy of another character prefab, standing where the cat stood.
    void PlayAs(const std::string& prefab) {
        engine::GameObject& cat = *world.Find("Cat");
        player = &Spawn(prefab, cat.GetNode().Position());
        cat.SetActive(false);
    }
    game::GroundMechanics& Locomotion() const { return *Cat().GetComponent<game::GroundMechanics>(); }
    game::ControllerInputManager& Reader() const { return *Cat().GetComponent<game::ControllerInputManager>(); }
    engine::Rigidbody& Body(const engine::GameObject& o) const { return *o.GetComponent<engine::Rigidbody>(); }
    engine::Animator& Anim(const engine::GameObject& o) const { return *o.GetComponent<engine::Animator>(); }

    /// A copy of a prefab at a place, turned by `yaw` degrees.
    engine::GameObject& Spawn(const std::string& prefab, const glm::vec3& at, float yaw = 0.0f) {
        engine::GameObject* o = scenes.Instantiate(prefab, at, engine::Mathf::Euler(0.0f, yaw, 0.0f));
        EXPECT_NE(o, nullptr) << prefab;
        return *o;
    }
    /// Places an object now, at rest.
    void Place(engine::GameObject& o, const glm::vec3& at, float yaw = 0.0f) const {
        o.GetNode().SetPositionAndRotation(at, engine::Mathf::Euler(0.0f, yaw, 0.0f));
        if (auto* body = o.GetComponent<engine::Rigidbody>()) body->SetVelocity(glm::vec3(0.0f));
    }

    /// One frame; `press` and `release` make a button go down (and come back up) inside it.
    void Frame(engine::ButtonId press = {}, bool releaseInSameFrame = true) {
        input.BeginFrame();
        input.SetAxis(engine::Input::HorizontalAxis, engine::InputSource::Script, h);
        input.SetAxis(engine::Input::VerticalAxis, engine::InputSource::Script, v);
        if (press.IsValid()) {
            input.SetButton(press, engine::InputSource::Script, true);
            if (releaseInSameFrame) input.SetButton(press, engine::InputSource::Script, false);
        }
        world.Frame(dt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / dt))); }
    /// A static box of `size` whose top face's centre is at `top` (a fence, a worktop).
    engine::GameObject& Block(const std::string& name, const glm::vec3& top, const glm::vec3& size) {
        engine::GameObject& o = scene->CreateObject(name);
        o.SetLayer(engine::Layers::NameToLayer("Ground"));
        o.GetNode().SetPosition(top - glm::vec3(0.0f, size.y * 0.5f, 0.0f));
        o.GetNode().SetLocalScale(size);
        o.AddComponent<engine::BoxCollider>();
        physics.SyncTransforms();
        return o;
    }
    void Press(engine::ButtonId button) { Frame(button); }
};

} // namespace character_test
