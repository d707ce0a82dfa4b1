/*
 * Adds up frame time, looks the curve up at that time and adds the scaled value to the heading
 * read back from the node.
 */
#include "game/props/Rotator.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void Rotator::Update() {
    time += GetWorld().GetClock().DeltaTime();
    const float step = curve.Evaluate(time) * speed;
    engine::Node& node = GetNode();
    node.SetRotation(engine::Mathf::Euler(0.0f, node.EulerAngles().y + step, 0.0f));
}

PURRVALE_REGISTER(Rotator) {
    type.Field("curve", &Rotator::curve);
    type.Field("speed", &Rotator::speed);
}

} // namespace game
