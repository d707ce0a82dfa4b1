// Makes its own object's canvas group transparent each time the object is shown.
#pragma once
#include "engine/core/Component.h"

namespace game {

class fader : public engine::Component {
public:
    /// Alpha 0 on the own object's canvas group, at once.
    void Wait();

    void OnEnable() override;
};

} // namespace game
