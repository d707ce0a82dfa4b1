/*
 * Decides on each tick whether the character's look-at fades in or out, from the angle between its
 * forward direction and the camera. Start finds the solver, and the base class supplies the
 * ticking and the fade. Without a camera or solver the weight stays as it is.
 */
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

void LookAtIKHandler::Start() { FindSolver(); }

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
    // With viewAngle 150 the limit is 75 degrees: a camera 40 degrees off forward fades the
    // look-at out, one at 120 fades it in.
    look = angle >= viewAngle * 0.5f;
    Fade(*solver);
}

PURRVALE_REGISTER(LookAtIKHandler) {
    type.Field("camera", &LookAtIKHandler::camera);
    type.Field("viewAngle", &LookAtIKHandler::viewAngle);
}

} // namespace game
