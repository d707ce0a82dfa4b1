#include "engine/audio/OutputLimiter.h"
#include <algorithm>
#include <cmath>

namespace engine::output_limiter {

float Shape(float mixed) {
    const float level = mixed / kHeadroom;
    const float size = std::fabs(level);
    if (!(size > kKnee)) return std::isnan(level) ? 0.0f : level;
    // Slope 1 at the knee, so the bend does not click; tanh keeps it under full scale.
    const float bent = kKnee + (1.0f - kKnee) * std::tanh((size - kKnee) / (1.0f - kKnee));
    return std::copysign(bent, level);
}

void ApplyS16(int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float shaped = Shape(static_cast<float>(samples[i]) / 32768.0f);
        samples[i] = static_cast<int16_t>(std::clamp(std::lround(shaped * 32767.0f), -32767L, 32767L));
    }
}

void ApplyF32(float* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) samples[i] = Shape(samples[i]);
}

} // namespace engine::output_limiter
