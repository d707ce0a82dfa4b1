// The food bowl's volume: counts the fish pushed into it and completes the fish level at the fifth.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// Goes on the object with the bowl's trigger volume. Objects tagged "fish" count once each time
/// they enter; the fifth completes, with a delay of one second, the activity on the second child of
/// the activities container; later ones change nothing.
class CatConditioner : public engine::Component {
public:
    static constexpr int kFishToWin = 5;
    static constexpr int kFishActivity = 1;
    static constexpr float kCompleteDelay = 1.0f;

    int f = 0;

    void OnTriggerEnter(engine::Component& other) override;
};

} // namespace game
