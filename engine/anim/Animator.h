// The animation controller of a character: parameters, layered state machines, cross-fades and root motion.
#pragma once
#include "engine/core/Component.h"

namespace engine {

class Animator : public Component {
public:
};

} // namespace engine
