/*
 * Turns the sound names into loaded clips on the first request and hands out that same list
 * afterwards.
 */
#include "game/character/GroundSurface.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace game {

const std::vector<const engine::AudioClip*>& GroundSurface::Clips(engine::AudioSystem& audio) {
    if (!m_Resolved) {
        // Set before the loop, so a list that comes out empty is not looked up again either.
        m_Resolved = true;
        for (const std::string& name : clips)
            if (const engine::AudioClip& clip = audio.GetClip(name); clip.IsLoaded()) m_Clips.push_back(&clip);
    }
    return m_Clips;
}

PURRVALE_REGISTER(GroundSurface) {
    type.Field("surface", &GroundSurface::surface);
    type.Field("clips", &GroundSurface::clips);
}

} // namespace game
