#include "game/scripting/LookAtIKHandler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ik/LookAtIK.h"
#include "engine/render/Camera.h"
#include "game/core/GameManager.h"

namespace game {

void LookAtIKHandler::Start() { LIK.Reset(GetGameObject().GetComponent<engine::LookAtIK>()); }

void LookAtIKHandler::OnEnable() { AddUpdate(); }
void LookAtIKHandler::OnDisable() { RemoveUpdate(); }

void LookAtIKHandler::AddUpdate() {
    if (GameManager* manager = GameManager::Instance()) manager->m_TickUpdate.Add(HandlerList::Bind<&LookAtIKHandler::TickUpdate>(this));
}

void LookAtIKHandler::RemoveUpdate() {
    if (GameManager* manager = GameManager::Instance()) manager->m_TickUpdate.Remove(HandlerList::Bind<&LookAtIKHandler::TickUpdate>(this));
}

void LookAtIKHandler::TickUpdate() { Handler(); }

void LookAtIKHandler::Handler() {
    engine::Camera* cam = camera.Get();
    engine::LookAtIK* solver = LIK.Get();
    if (!cam || !solver) {
        if (!m_Warned) engine::Log::Error(std::string("LookAtIKHandler: ") + (cam ? "no LookAtIK on this object" : "camera is not set"), this);
        m_Warned = true;
        return;
    }
    const engine::Node& self = GetNode();
    const glm::vec3 d = engine::Mathf::Normalize(cam->GetNode().Position() - self.Position());
    const float angle = engine::Mathf::Angle(self.Forward(), d);
    look = angle >= viewAngle * 0.5f;
    w = engine::Mathf::MoveTowards(w, BoolToFloat(look, 1.0f, 0.0f), kFadeRate * GetWorld().GetClock().DeltaTime());
    solver->SetWeight(w);
}

PURRVALE_REGISTER(LookAtIKHandler) {
    type.Field("camera", &LookAtIKHandler::camera);
    type.Field("viewAngle", &LookAtIKHandler::viewAngle);
}

} // namespace game
