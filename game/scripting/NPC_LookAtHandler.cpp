/*
 * Chooses what an NPC's head follows: a node reported through Hear while its time lasts, otherwise
 * the player when in view. Hear only stores the node and the time; Handler, run on each tick,
 * counts the time down, sets look and fades the weight. A change of target waits for zero weight
 * in both directions.
 */
#include "game/scripting/NPC_LookAtHandler.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ik/LookAtIK.h"
#include "game/core/GameManager.h"
#include <algorithm>

namespace game {

void NPC_LookAtHandler::Start() {
    FindSolver();
    // The player is read once, so the game manager must have its current player before this Start
    // runs.
    GameManager* manager = GameManager::Instance();
    engine::Animator* current = manager ? manager->CurrentPlayer.Get() : nullptr;
    player.Reset(current ? &current->GetNode() : nullptr);
    if (!LIK) engine::Log::Error("NPC_LookAtHandler: no LookAtIK on this object; the head will not turn", this);
    if (!player) engine::Log::Error("NPC_LookAtHandler: the game manager has no current player to look at", this);
    if (engine::LookAtIK* solver = LIK.Get()) solver->SetTarget(player.Get());
}

void NPC_LookAtHandler::TickUpdate() { Handler(); }

void NPC_LookAtHandler::Hear(engine::Node& source, float seconds) {
    m_Heard.Reset(&source);
    // A shorter call does not shorten the time left: with 3 s remaining, a call for 1 s changes
    // the source but keeps the 3 s.
    m_HearingLeft = std::max(m_HearingLeft, seconds);
}

void NPC_LookAtHandler::Handler() {
    engine::LookAtIK* solver = LIK.Get();
    if (!solver) return;
    engine::Node* target = player.Get();
    engine::Node* heard = m_Heard.Get();
    if (m_HearingLeft > 0.0f && heard) {
        // This time also pays for the fade-out from the player. From full weight that takes half a
        // second, so a call for 0.3 s runs out before the head turns to the source.
        m_HearingLeft -= GetWorld().GetClock().DeltaTime();
        // The solver swaps targets only while the head rests on its animation, so the head never jumps.
        if (solver->Target() != heard && w > 0.0f) {
            look = false;
        } else {
            solver->SetTarget(heard);
            look = true;
        }
        Fade(*solver);
        return;
    }
    // Also reached when the source is destroyed early; dropping the rest keeps it from lengthening
    // a later, shorter Hear.
    m_HearingLeft = 0.0f;
    if (solver->Target() != target) {
        // Hand the head back: fade out from what was heard, then follow the player again.
        look = false;
        Fade(*solver);
        if (w <= 0.0f) solver->SetTarget(target);
        return;
    }
    if (!target) return;
    const engine::Node& self = GetNode();
    const glm::vec3 to = target->Position() - self.Position();
    const float distance = glm::length(to);
    // Both limits must hold. viewAngle is the whole width of the cone, so 120 would accept less
    // than 60 degrees to either side.
    look = distance <= viewRadius && engine::Mathf::Angle(self.Forward(), engine::Mathf::Normalize(to)) < viewAngle * 0.5f;
    Fade(*solver);
}

PURRVALE_REGISTER(NPC_LookAtHandler) {
    type.Field("viewAngle", &NPC_LookAtHandler::viewAngle);
    type.Field("viewRadius", &NPC_LookAtHandler::viewRadius);
}

} // namespace game
