// The cut-scene phase of the frame: advances every playing director in game time and owns the shared timelines.
#pragma once
#include "engine/core/System.h"
#include "engine/timeline/TimelineLibrary.h"
#include <filesystem>
#include <vector>

namespace engine {

class PlayableDirector;
class World;

/// Made once per world, before the AnimationSystem (so directors lay their clips over the characters
/// before the animators evaluate in the same phase), and destroyed before the world's scenes go:
///   TimelineSystem timelines(world, contentRoot / "timelines");  // joins the frame, world.Service<TimelineSystem>()
class TimelineSystem : public System {
public:
    /// `folder` holds the timeline files; empty means the source tree's content/timelines.
    explicit TimelineSystem(World& world, std::filesystem::path folder = {});
    ~TimelineSystem() override;
    TimelineSystem(const TimelineSystem&) = delete;
    TimelineSystem& operator=(const TimelineSystem&) = delete;

    TimelineLibrary& Library() { return m_Library; }
    void Animate(World& world) override;

private:
    friend class PlayableDirector;
    void Register(PlayableDirector& director);
    void Unregister(PlayableDirector& director);

    World& m_World;
    TimelineLibrary m_Library;
    std::vector<PlayableDirector*> m_Directors;  // removals leave holes while walking
    bool m_HasHoles = false;
};

} // namespace engine
