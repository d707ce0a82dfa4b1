// Removes an effect object once its particle system has played one cycle.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// On an explosion or similar effect: the first frame asks for the object to go after the duration of
/// its particle system (on it or below it), and that first request decides.
class ParticleDespawn : public engine::Component {
public:
    float timer = 0.0f;
    float Durration = 0.0f;

    void Update() override;

private:
    bool m_Requested = false;
};

} // namespace game
