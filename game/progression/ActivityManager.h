// Enables the activity of the saved level among the house scene's activities and completes or unlocks on the scene's request.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class Activity;

/// The container's direct children, in order, are the activities of levels 0, 1, 2, ...; each carries
/// an Activity. Set up once per scene load, by the game manager's initialisation broadcast (or by its
/// own start when InitFromGameManager is off).
class ActivityManager : public engine::Component {
public:
    static constexpr const char* kSkipSuffix = " Skip";

    /// The stored instance as it is: no search when it is empty.
    static ActivityManager* Instance();
    static engine::Ref<ActivityManager> _Instance;

    bool InitFromGameManager = true;
    /// The container of the activities.
    engine::Ref<engine::GameObject> Activities;
    /// The container's children, filled at set-up; index = level number.
    std::vector<engine::Ref<engine::GameObject>> Activity;
    engine::Ref<game::Activity> currentActivity;

    void Awake() override;
    void Start() override;

    void Init();
    /// Enables the saved level's activity, disables every other one.
    void NextActivity();
    /// The current activity's completion hand-over at once, then the " Skip" line.
    void CurrentActivityComplete();
    /// The unlock rule: completing the highest unlocked level opens the next.
    void NexActivityUnlock();
    /// Writes `level` as the level to play.
    void NexActivityUnlock(int level);

    /// The activity object of `level`: from the list once set up, else straight from the container
    /// (for callers whose start runs before the set-up). Null when there is none.
    engine::GameObject* ActivityObject(int level) const;

private:
    void GetActivites();
};

} // namespace game
