// Turns the player's controls into one camera-relative move request per frame for its character.
#pragma once
#include "game/character/InputReader.h"

namespace game {

class GroundMechanics;

/// The player's input reader (see InputReader): drives the GroundMechanics on its object.
class ControllerInputManager : public InputReader<GroundMechanics> {};

} // namespace game
