/*
 * Makes the cat meow on a button press and tells people nearby to look at it. Update relies on the
 * base class for permission, and TryMeow takes the cooldown, draws a clip, shows it and then
 * notifies the listeners.
 */
#include "game/character/CatMeow.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/scripting/NPC_LookAtHandler.h"
#include <cmath>
#include <glm/glm.hpp>

namespace game {

void CatMeow::Start() {
    // The base start must come first, since Preload does nothing until the audio source has been
    // cached.
    CatAction::Start();
    for (const std::string& clip : Clips) Preload(clip);
}

void CatMeow::Update() {
    if (Pressed()) TryMeow();
}

bool CatMeow::TryMeow() {
    // The clip list is tested first, so having nothing to play does not use up the cooldown.
    if (Clips.empty() || !Begin(Cooldown)) return false;
    const int count = static_cast<int>(Clips.size());
    int pick = 0;
    if (count > 1) {
        // Draw among the others, then step over the last one: never the same meow twice running.
        const int others = m_Last >= 0 && m_Last < count ? count - 1 : count;
        pick = engine::Mathf::RandomRange(0, others);
        // With 4 clips and 1 played last, the draw is 0 to 2: 0 stays, 1 becomes 2 and 2 becomes
        // 3.
        if (others < count && pick >= m_Last) ++pick;
    }
    m_Last = pick;
    ++m_Count;
    Show(Clips[static_cast<size_t>(pick)], Volume);
    TellPeople();
    return true;
}

void CatMeow::TellPeople() {
    engine::Node& cat = GetNode();
    const glm::vec3 at = cat.Position();
    m_People.clear();
    GetWorld().FindObjectsOfType(m_People);
    for (NPC_LookAtHandler* person : m_People) {
        if (!person->Enabled()) continue;
        const glm::vec3 to = person->GetNode().Position() - at;
        // Height and flat distance are tested separately, so the hearing range is an upright
        // cylinder and someone a floor above can be excluded even when directly overhead.
        if (std::abs(to.y) > HearingHeight || glm::length(glm::vec3(to.x, 0.0f, to.z)) > HearingRadius) continue;
        person->Hear(cat, LookSeconds);
    }
}

PURRVALE_REGISTER(CatMeow) {
    type.Field("Clips", &CatMeow::Clips);
    type.Field("Volume", &CatMeow::Volume);
    type.Field("Cooldown", &CatMeow::Cooldown);
    type.Field("HearingRadius", &CatMeow::HearingRadius);
    type.Field("HearingHeight", &CatMeow::HearingHeight);
    type.Field("LookSeconds", &CatMeow::LookSeconds);
    type.Operation("Meow", &CatMeow::Meow);
}

} // namespace game
