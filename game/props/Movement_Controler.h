// A small toy vehicle that always drives forward and is steered by the horizontal input axis.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <vector>

namespace engine {
class GameObject;
class Node;
class Rigidbody;
} // namespace engine

namespace game {

/// Each physics step: accelerate along its forward, add the steering to the heading and blend
/// towards it, roll the body with the steering and spin the first four wheels with the speed.
/// It writes "Velocity = (x, y, z)" to the console every physics step while it runs, so a scene
/// should keep it switched off where nobody is watching.
class Movement_Controler : public engine::Component {
public:
    engine::Ref<engine::Rigidbody> Rigi; // run time, from its own object
    float movementForwardSpeed = 0.0f;   // metres per second squared, whatever the mass
    float turnSpeed = 10.0f;             // degrees of heading per step at full steering; also the blend rate
    float Tilt_Multiplier = 0.0f;
    float Rotation_Multiplier = 0.0f;    // wheel degrees per unit of speed per step
    engine::Ref<engine::Node> mesh;      // the body that rolls
    float h = 0.0f;                      // run time: "Horizontal", read each frame
    float lookVal = 0.0f;                // run time: heading, degrees
    std::vector<engine::Ref<engine::GameObject>> Wheels; // at least four; the first four turn

    void Start() override;
    void Update() override;
    void FixedUpdate() override;
};

} // namespace game
