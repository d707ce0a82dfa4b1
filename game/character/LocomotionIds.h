// Ids of the animation parameters and the state the ground locomotions drive, hashed at compile time.
#pragma once
#include "engine/anim/AnimatorHash.h"

namespace game::locomotion_ids {

inline constexpr int kForward = engine::AnimatorHash("Forward");
inline constexpr int kTurn = engine::AnimatorHash("Turn");
inline constexpr int kOnGround = engine::AnimatorHash("OnGround");
inline constexpr int kCanMove = engine::AnimatorHash("CanMove");
inline constexpr int kJumpHeight = engine::AnimatorHash("JumpHeight");
inline constexpr int kJumpForward = engine::AnimatorHash("JumpForward");
inline constexpr int kGroundedState = engine::AnimatorHash("Grounded");

} // namespace game::locomotion_ids
