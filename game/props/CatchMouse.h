// Counts the mice the cat catches and completes the current activity at the number the mission asks for.
#pragma once
#include "engine/core/Component.h"

namespace game {

class CatchMouse : public engine::Component {
public:
    int hitt = 0;

    /// One catch; `needed` is how many the mission asks for. Completes the activity when the count
    /// reaches it, once: later catches pass the number and never complete again.
    void Hit(int needed);
};

} // namespace game
