/*
 * Passes the scene's clip to the world's MusicPlayer on each enable; an empty clip is passed on
 * too, and Play treats that as a request to fade out.
 */
#include "engine/audio/SceneMusic.h"
#include "engine/audio/MusicPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

void SceneMusic::OnEnable() {
    if (MusicPlayer* player = GetWorld().Service<MusicPlayer>()) {
        player->Play(clip);
        return;
    }
    Log::Warning("SceneMusic: no MusicPlayer in the loaded scenes to play \"" + clip + "\"", this);
}

PURRVALE_REGISTER(SceneMusic) { type.Field("clip", &SceneMusic::clip); }

} // namespace engine
