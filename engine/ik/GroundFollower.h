// The blend weight of a character's ground-following (foot placement) solver, faded by the locomotion.
#pragma once
#include "engine/core/Component.h"
#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

/// Which skeleton the solver places on the ground: four legs, or a full two-legged body.
enum class GroundFollowerBody : uint8_t { Quadruped, Biped };

template <class E>
struct EnumNames;
template <>
struct EnumNames<GroundFollowerBody> {
    static constexpr std::array<std::string_view, 2> names{"Quadruped", "Biped"};
};

/// Sits on a character's object or one of its children. The locomotion raises `weight` on the ground
/// and lowers it in the air; foot placement reads it (1 = feet fully on the ground, 0 = the animation
/// alone). Only the weight lives here: the game drives nothing else of the solver.
///
/// Designer fields: "body" ("Quadruped" or "Biped"), "weight" (0 to 1, default 1).
class GroundFollower : public Component {
public:
    GroundFollowerBody body = GroundFollowerBody::Quadruped;
    float weight = 1.0f;

    /// The first follower of that body on `object` or its active descendants, or null.
    static GroundFollower* FindInChildren(const GameObject& object, GroundFollowerBody body);
};

} // namespace engine
