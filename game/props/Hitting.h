// A class-wide handle with one flag, for tests and tools that want to know whether something was hit.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace game {

class Hitting : public engine::Component {
public:
    static engine::Ref<Hitting> instance;
    bool Hit = false;

    void Start() override;
};

} // namespace game
