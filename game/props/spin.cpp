/*
 * Turns the node by frame time times RotationSpeed, so the rate does not depend on the frame rate.
 */
#include "game/props/spin.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

void spin::Update() { GetNode().Rotate({0.0f, GetWorld().GetClock().DeltaTime() * RotationSpeed, 0.0f}); }

PURRVALE_REGISTER(spin) { type.Field("RotationSpeed", &spin::RotationSpeed); }

} // namespace game
