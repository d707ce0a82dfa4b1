/*
 * Drives and steers a physics body from one input axis. Update samples the axis into h every
 * frame, and FixedUpdate uses the latest sample for the heading and the roll, then turns the
 * wheels by the body's speed. Without a Rigidbody, FixedUpdate returns before any of this.
 */
#include "game/props/Movement_Controler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include <cstdio>

namespace game {

void Movement_Controler::Start() {
    Rigi.Reset(GetGameObject().GetComponent<engine::Rigidbody>());
    if (!Rigi) engine::Log::Warning("Movement_Controler: no Rigidbody on its object; the toy stands still", this);
    if (Wheels.size() < 4)
        engine::Log::Warning("Movement_Controler.Wheels: fewer than four wheels; only those given turn", this);
}

void Movement_Controler::Update() {
    const engine::Input* input = GetWorld().Service<engine::Input>();
    // With no input service the axis reads as 0, so the vehicle keeps its heading and drives
    // straight on.
    h = input ? input->GetAxis(engine::Input::HorizontalAxis) : 0.0f;
}

void Movement_Controler::FixedUpdate() {
    engine::Rigidbody* body = Rigi.Get();
    if (!body) return;
    engine::Node& node = GetNode();
    const float dt = GetWorld().GetClock().DeltaTime();

    body->AddForce(node.Forward() * movementForwardSpeed, engine::ForceMode::Acceleration);
    // The heading builds up in lookVal and is not read back from the node, so the lag of the blend
    // below does not eat into the steering.
    lookVal += h * turnSpeed;
    // The last argument is the share of the remaining turn made in this step: a turnSpeed of 10
    // and a step of 0.02 s give 0.2, a fifth. The target has no pitch or roll, so the blend also
    // levels the object.
    node.SetRotation(engine::Mathf::Slerp(node.Rotation(), engine::Mathf::Euler(0.0f, lookVal, 0.0f), turnSpeed * dt));
    if (engine::Node* roll = mesh.Get()) {
        glm::vec3 euler = roll->LocalEulerAngles();
        // Set outright, not added, so the roll returns to 0 as soon as the steering does; the
        // other two angles are kept.
        euler.z = h * Tilt_Multiplier * dt;
        roll->SetLocalEulerAngles(euler);
    }
    const glm::vec3 velocity = body->Velocity();
    // A length has no sign, so the wheels turn the same way even when the body is pushed
    // backwards.
    const float wheelTurn = glm::length(velocity) * Rotation_Multiplier;
    for (size_t i = 0; i < Wheels.size() && i < 4; ++i)
        if (engine::GameObject* wheel = Wheels[i].Get()) wheel->GetNode().Rotate({wheelTurn, 0.0f, 0.0f});

    char line[96];
    std::snprintf(line, sizeof line, "Velocity = (%.2f, %.2f, %.2f)", velocity.x, velocity.y, velocity.z);
    engine::Log::Info(line);
}

PURRVALE_REGISTER(Movement_Controler) {
    type.Field("movementForwardSpeed", &Movement_Controler::movementForwardSpeed);
    type.Field("turnSpeed", &Movement_Controler::turnSpeed);
    type.Field("Tilt_Multiplier", &Movement_Controler::Tilt_Multiplier);
    type.Field("Rotation_Multiplier", &Movement_Controler::Rotation_Multiplier);
    type.Field("mesh", &Movement_Controler::mesh);
    type.Field("Wheels", &Movement_Controler::Wheels);
}

} // namespace game
