/*
 * Registers the designer fields; the tint is left out and starts white.
 */
#include "engine/ui/Graphic.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"

namespace engine {

PURRVALE_REGISTER(Graphic) {
    type.Field("color", &Graphic::color);
    type.Field("raycastTarget", &Graphic::raycastTarget);
}

} // namespace engine
