// A flat, unlit, alpha-blended picture in its object's plane: footprints, decals, signs.
#pragma once
#include "engine/render/MeshRenderer.h"

namespace engine {

/// A mesh renderer with the defaults a sprite wants: the unit quad (1 x 1 in the node's XY plane,
/// facing -Z), unlit, blended by alpha, casting no shadow. Its "color" tints the "texture" (a file
/// in content/textures; none: a plain quad of that colour). Every MeshRenderer field still applies,
/// so a designer may give it another flat shape such as a squashed "Cylinder" for a round pad.
class SpriteRenderer : public MeshRenderer {
public:
    SpriteRenderer();
};

} // namespace engine
