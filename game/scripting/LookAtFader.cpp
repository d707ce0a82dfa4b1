/*
 * Keeps a look-at handler in the GameManager's tick list while it is enabled, and fades its
 * weight. The list calls the subclass's TickUpdate, which sets look and passes the solver to Fade.
 */
#include "game/scripting/LookAtFader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/ik/LookAtIK.h"
#include "game/core/GameManager.h"

namespace game {

void LookAtFader::OnEnable() { AddUpdate(); }
void LookAtFader::OnDisable() { RemoveUpdate(); }

void LookAtFader::AddUpdate() {
    if (GameManager* manager = GameManager::Instance()) manager->m_TickUpdate.Add(HandlerList::Bind<&LookAtFader::TickUpdate>(this));
}

void LookAtFader::RemoveUpdate() {
    if (GameManager* manager = GameManager::Instance()) manager->m_TickUpdate.Remove(HandlerList::Bind<&LookAtFader::TickUpdate>(this));
}

void LookAtFader::FindSolver() { LIK.Reset(GetGameObject().GetComponent<engine::LookAtIK>()); }

void LookAtFader::Fade(engine::LookAtIK& solver) {
    // At rate 2 a frame of 0.1 s moves w by 0.2, so a full fade takes half a second.
    w = engine::Mathf::MoveTowards(w, BoolToFloat(look, 1.0f, 0.0f), kFadeRate * GetWorld().GetClock().DeltaTime());
    solver.SetWeight(w);
}

} // namespace game
