// The input reader of a pet character: the player's controls as one camera-relative move per frame for its PetGroundMechanics.
#pragma once
#include "game/character/InputReader.h"

namespace game {

class PetGroundMechanics;

/// Reads the controls exactly as ControllerInputManager does (see InputReader) and drives the
/// PetGroundMechanics on its object. It is a type of its own so that the game manager's roster
/// switches, which look for ControllerInputManager, leave it alone.
class PetControllerInputManager : public InputReader<PetGroundMechanics> {};

} // namespace game
