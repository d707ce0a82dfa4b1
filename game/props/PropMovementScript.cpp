/*
 * Runs two independent loops, one for position and one for rotation, each switched by its own
 * flag. Start records the pose that Update returns to on arrival, so it has to run before the
 * first Update.
 */
#include "game/props/PropMovementScript.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <algorithm>
#include <cmath>

namespace game {

namespace {
bool WithinOnEveryAxis(const glm::vec3& a, const glm::vec3& b, float tolerance) {
    return std::abs(a.x - b.x) < tolerance && std::abs(a.y - b.y) < tolerance && std::abs(a.z - b.z) < tolerance;
}
} // namespace

void PropMovementScript::Start() {
    engine::Node& node = GetNode();
    startPosition = node.Position();
    startRotation = node.EulerAngles();
    // The arrival test is strict, so a tolerance of 0 would never be met and the loop would never
    // restart.
    TrahsHold = std::max(TrahsHold, 0.15f);
    startRotation.y = std::clamp(startRotation.y, -66.0f, 66.0f);
}

void PropMovementScript::Update() {
    engine::Node& node = GetNode();
    const float dt = GetWorld().GetClock().DeltaTime();
    if (isMoving) {
        const glm::vec3 next = engine::Mathf::MoveTowards(node.Position(), targetPosition, speed * dt);
        // The test looks at the position about to be set, so a step that arrives is replaced by
        // the jump back. With a target at x = 10 and a tolerance of 0.15, the object restarts once
        // the next x passes 9.85.
        node.SetPosition(WithinOnEveryAxis(targetPosition, next, TrahsHold) ? startPosition : next);
    }
    if (isRotating) {
        const glm::vec3 turned =
            engine::Mathf::RotateTowards(node.LocalEulerAngles(), targetRotation, speedRotation * dt, 1.0f);
        // startRotation was read through EulerAngles, so it goes back through the matching setter,
        // while the steps towards the target read and write local angles.
        if (WithinOnEveryAxis(targetRotation, turned, TrahsHold)) node.SetEulerAngles(startRotation);
        else node.SetLocalEulerAngles(turned);
    }
}

PURRVALE_REGISTER(PropMovementScript) {
    type.Field("TrahsHold", &PropMovementScript::TrahsHold);
    type.Field("isMoving", &PropMovementScript::isMoving);
    type.Field("targetPosition", &PropMovementScript::targetPosition);
    type.Field("speed", &PropMovementScript::speed);
    type.Field("isRotating", &PropMovementScript::isRotating);
    type.Field("targetRotation", &PropMovementScript::targetRotation);
    type.Field("speedRotation", &PropMovementScript::speedRotation);
}

} // namespace game
