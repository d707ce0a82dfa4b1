/*
 * Rotates a node each frame about one chosen axis, with c carrying the direction. Start derives c
 * from Clock_Wise, and Change_Rotation keeps the two in step.
 */
#include "game/props/Fan.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void Fan::Start() { c = Clock_Wise ? -1 : 1; }

void Fan::Update() {
    // At speed 250, a frame of 0.02 seconds turns it 5 degrees, or -5 when c is -1.
    const float angle = float(c) * GetWorld().GetClock().DeltaTime() * speed;
    if (x) GetNode().Rotate({angle, 0.0f, 0.0f});
    else if (y) GetNode().Rotate({0.0f, angle, 0.0f});
    else if (z) GetNode().Rotate({0.0f, 0.0f, angle});
}

void Fan::Change_Rotation() {
    // Uses the flag before it flips: true gives 1, then becomes false, matching the rule in Start.
    c = Clock_Wise ? 1 : -1;
    Clock_Wise = !Clock_Wise;
}

PURRVALE_REGISTER(Fan) {
    type.Field("speed", &Fan::speed);
    type.Field("x", &Fan::x);
    type.Field("y", &Fan::y);
    type.Field("z", &Fan::z);
    type.Field("Clock_Wise", &Fan::Clock_Wise);
    type.Operation("Change_Rotation", &Fan::Change_Rotation);
}

} // namespace game
