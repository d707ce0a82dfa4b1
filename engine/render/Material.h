// How a surface is shaded: a colour, an optional texture, and whether it is lit and blended.
#pragma once
#include "engine/core/Color.h"

namespace engine {

class Texture;

struct Material {
    Color color = Color::White();
    const Texture* texture = nullptr;  // none: plain colour
    bool unlit = false;                // colour as it is, no light or shadow
    bool transparent = false;          // blended by alpha, drawn after opaque things, far to near
    bool receiveShadows = true;
};

} // namespace engine
