/*
 * Frees the device-format sound and its resampled copies through the mixer.
 */
#include "engine/audio/AudioClip.h"
#include <SDL2/SDL_mixer.h>

namespace engine {

AudioClip::~AudioClip() {
    for (PitchedChunk& p : m_Pitched) Mix_FreeChunk(p.chunk);
    if (m_Chunk) Mix_FreeChunk(m_Chunk);
}

} // namespace engine
