// The animation phase of the frame: evaluates every enabled animator once and owns the shared controllers and clips.
#pragma once
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/System.h"
#include <filesystem>
#include <vector>

namespace engine {

class Animator;
class World;

/// Made once per world, before its scenes load, and destroyed before the world:
///   AnimationSystem animation(world);   // joins the frame and becomes world.Service<AnimationSystem>()
/// Animators register themselves while enabled. Each frame, in the order they were enabled, each one runs
/// its state machines (transitions, consumed triggers, state behaviours), writes its pose into its child
/// nodes, then hands its root motion to OnAnimatorMove or applies it.
class AnimationSystem : public System {
public:
    /// `folder` holds the controller and clip files; empty means the source tree's content/animation.
    explicit AnimationSystem(World& world, std::filesystem::path folder = {});
    ~AnimationSystem() override;
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    /// Switches the content folder: every animator lets go of its controller and binds again from the new
    /// folder on its next use.
    void SetContentFolder(std::filesystem::path folder);
    const std::filesystem::path& ContentFolder() const { return m_Library.Folder(); }
    AnimationLibrary& Library() { return m_Library; }

    void Animate(World& world) override;

    /// Enabled animators, in evaluation order.
    int AnimatorCount() const;

private:
    friend class Animator;
    void Register(Animator& animator);
    void Unregister(Animator& animator);

    World& m_World;
    AnimationLibrary m_Library;
    std::vector<Animator*> m_Animators;  // removals leave holes while walking, closed after the walk
    bool m_HasHoles = false;
};

} // namespace engine
