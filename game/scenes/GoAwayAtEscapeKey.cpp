/*
 * Polls the input service each frame and switches its own object off; in a world without that
 * service nothing happens.
 */
#include "game/scenes/GoAwayAtEscapeKey.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/input/Input.h"

namespace game {

void GoAwayAtEscapeKey::Update() {
    const engine::Input* input = GetWorld().Service<engine::Input>();
    if (input && input->GetKeyUp(engine::KeyCode::Escape)) GetGameObject().SetActive(false);
}

PURRVALE_REGISTER(GoAwayAtEscapeKey) {}

} // namespace game
