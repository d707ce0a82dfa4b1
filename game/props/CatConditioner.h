// The food bowl's volume: counts the fish pushed into it and completes the fish level at the fifth.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

/// Goes on the object with the bowl's trigger volume. Each object tagged "fish" counts once, the
/// first time it enters (a fish nudged out and back in is not a new fish); the fifth completes, with
/// a delay of one second, the activity on the second child of the activities container; later ones
/// change nothing.
class CatConditioner : public engine::Component {
public:
    static constexpr int kFishToWin = 5;
    static constexpr int kFishActivity = 1;
    static constexpr float kCompleteDelay = 1.0f;

    int f = 0;

    void Awake() override;
    void OnTriggerEnter(engine::Component& other) override;

private:
    std::vector<engine::Ref<engine::GameObject>> m_Counted;
};

} // namespace game
