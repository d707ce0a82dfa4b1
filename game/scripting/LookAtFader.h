// The weight fade and solver look-up every look-at handler shares.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/UpdateOptimizer.h"

namespace engine {
class LookAtIK;
} // namespace engine

namespace game {

/// Base of LookAtIKHandler and NPC_LookAtHandler. Ticks through the game manager while enabled; each
/// subclass decides `look` in its TickUpdate and calls Fade, which moves the weight `w` towards 1 or 0
/// at kFadeRate per second of game time and hands it to the solver.
class LookAtFader : public engine::Component, public IUpdateOptimizer {
public:
    static constexpr float kFadeRate = 2.0f;

    engine::Ref<engine::LookAtIK> LIK;
    bool look = false;
    float w = 0.0f;

    void OnEnable() override;
    void OnDisable() override;
    void AddUpdate() override;
    void RemoveUpdate() override;
    // Declared again here so the handler bound in AddUpdate is this class's own method: bound through
    // the interface's, it would be called with the wrong object address.
    void TickUpdate() override = 0;

protected:
    LookAtFader() = default; // only the handlers themselves are placed

    /// Takes the LookAtIK on this object into LIK (empty when there is none).
    void FindSolver();
    /// One frame of fading `w` towards `look`, then the solver's weight set to it.
    void Fade(engine::LookAtIK& solver);

private:
    static float BoolToFloat(bool value, float p, float n) { return value ? p : n; }
};

} // namespace game
