// A world with the virtual-camera service and one brain, plus helpers to place cameras, for the vcam tests.
#pragma once
#include "engine/core/Mathf.h"
#include "tests/support/AllocationCounter.h"
#include "engine/core/World.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/FreeLookCamera.h"
#include "engine/vcam/VirtualCamera.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include <gtest/gtest.h>
#include <string>

namespace vcam_test {

// Binary-exact, so elapsed blend times add up without rounding.
inline constexpr double kStep = 0.125;

struct VcamWorld {
    engine::World world;
    engine::VirtualCameraSystem system{world};
    engine::GameObject& brainObject = world.BaseScene().CreateObject("RenderCamera");
    engine::CameraBrain& brain = brainObject.AddComponent<engine::CameraBrain>();

    /// A still camera: no follow, no aim, so its shot is its node's pose.
    engine::VirtualCamera& AddCamera(const std::string& name, glm::vec3 position, int priority = 10,
                                     float fieldOfView = 40.0f, glm::quat rotation = glm::quat(1, 0, 0, 0)) {
        engine::GameObject& o = world.BaseScene().CreateObject(name);
        o.GetNode().SetPositionAndRotation(position, rotation);
        // Set up while inactive, so it joins the queue with its priority.
        o.SetActive(false);
        auto& cam = o.AddComponent<engine::VirtualCamera>();
        cam.Priority = priority;
        cam.FieldOfView = fieldOfView;
        o.SetActive(true);
        return cam;
    }

    engine::GameObject& AddTarget(const std::string& name, glm::vec3 position) {
        engine::GameObject& o = world.BaseScene().CreateObject(name);
        o.GetNode().SetPosition(position);
        return o;
    }

    void Step(int frames = 1, double dt = kStep) {
        for (int i = 0; i < frames; ++i) world.Frame(dt);
    }

    glm::vec3 Shown() const { return brainObject.GetNode().Position(); }
};

inline void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

/// Same rotation (q and -q count as one) within `degrees`.
inline void ExpectSameRotation(const glm::quat& actual, const glm::quat& expected, float degrees = 0.01f) {
    EXPECT_LE(engine::Mathf::Angle(actual, expected), degrees);
}

} // namespace vcam_test
