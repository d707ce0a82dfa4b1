/*
 * Eases an object along a list of points and their matching orientations. Start checks the lists
 * and aims at entry 0; Update does nothing unless that check passed, then picks the next target on
 * arrival and takes one step towards it.
 */
#include "game/props/Move.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include <string>

namespace game {

// A path without points, or with fewer orientations than points, would index past its lists; it is
// reported once and the object stays where it is.
void Move::Start() {
    m_Usable = !points.empty() && orients.size() >= points.size();
    if (!m_Usable) {
        engine::Log::Error(points.empty() ? std::string("Move.points: no waypoints; the object stays put")
                                          : "Move.orients: " + std::to_string(orients.size()) + " orientations for " +
                                                std::to_string(points.size()) + " points; the object stays put",
                           this);
        return;
    }
    targetPos = points[0];
    targetOr = orients[0];
    indexp = indexo = 0;
}

void Move::Update() {
    if (!m_Usable) return;
    engine::Node& node = GetNode();
    currentPosiition = node.Position();
    const glm::vec3 toTarget = targetPos - currentPosiition;
    // Compared without a square root, so an accuracy of 0.25 means within 0.5 units. The test is
    // strict: an accuracy of 0 is never met.
    if (glm::dot(toTarget, toTarget) < accuracy) {
        const int32_t count = static_cast<int32_t>(points.size());
        // Both indexes are checked against the number of points, so surplus orientations are not
        // used. With three points they go 0, 1, 2 and then stay at 2.
        if (indexp + 1 == count) targetPos = points[0];
        else targetPos = points[static_cast<size_t>(++indexp)];
        if (indexo + 1 == count) targetOr = orients[0];
        else targetOr = orients[static_cast<size_t>(++indexo)];
    }
    // A target chosen just above already counts in this frame. From 10 units away the first step
    // is 0.1 and the next 0.099, so the object slows as it nears.
    node.SetPositionAndRotation(engine::Mathf::Lerp(currentPosiition, targetPos, 0.01f),
                                engine::Mathf::Lerp(node.Rotation(), engine::Mathf::Euler(targetOr), 0.01f));
}

PURRVALE_REGISTER(Move) {
    type.Field("points", &Move::points);
    type.Field("orients", &Move::orients);
    type.Field("accuracy", &Move::accuracy);
}

} // namespace game
