#include "engine/ui/Graphic.h"
#include "engine/data/Registry.h"

namespace engine {

PURRVALE_REGISTER(Graphic) {
    type.Field("color", &Graphic::color);
    type.Field("raycastTarget", &Graphic::raycastTarget);
}

} // namespace engine
