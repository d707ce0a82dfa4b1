// What a floor is made of, for the footsteps that fall on it: a name and the sounds a paw makes there.
#pragma once
#include "engine/core/Component.h"
#include <string>
#include <vector>

namespace engine {
class AudioClip;
class AudioSystem;
} // namespace engine

namespace game {

/// Put on an object with a collider the characters walk on (a lawn, a rug). Ground without one sounds
/// like the walker's default (CatFootsteps' "Clips"). "clips" are sound names in content/sounds, one
/// drawn at random per step.
///
/// Designer fields: "surface" (a name, "Grass"), "clips" (sound names).
class GroundSurface : public engine::Component {
public:
    std::string surface;
    std::vector<std::string> clips;

    /// The clips, looked up in `audio` on the first call and kept (missing ones left out).
    const std::vector<const engine::AudioClip*>& Clips(engine::AudioSystem& audio);

private:
    std::vector<const engine::AudioClip*> m_Clips;
    bool m_Resolved = false;
};

} // namespace game
