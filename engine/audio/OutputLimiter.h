// Keeps the sum of everything playing from clipping: headroom before the mix, a rounded ceiling after it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace engine::output_limiter {

/// The mixer adds its voices with a hard clip at full scale, and a meow over the music over a room's
/// sounds crosses it (a flat-topped, crackling peak). So voices are mixed at kHeadroom of their
/// volume (the mixer's master volume), and the mixed buffer is brought back up by 1 / kHeadroom:
/// unchanged up to kKnee of full scale, peaks above it bent smoothly toward full scale, never past.
constexpr float kHeadroom = 0.5f;
constexpr float kKnee = 0.7f;

/// One sample of the mix (full scale 1) brought back to its level and shaped: odd, rising, below 1.
float Shape(float mixed);

/// The mixer's output buffers, in place.
void ApplyS16(int16_t* samples, size_t count);
void ApplyF32(float* samples, size_t count);

} // namespace engine::output_limiter
