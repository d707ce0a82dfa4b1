// The engine systems of one run of a world, made in the order the game runs them.
#pragma once
#include "engine/audio/AudioSystem.h"
#include <filesystem>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>

namespace engine {

class AnimationSystem;
class IkSystem;
class PhysicsWorld;
class TimelineSystem;
class UiSystem;
class VirtualCameraSystem;
class World;

/// Which systems a run has, and their settings. The program has them all; a test world takes the
/// ones it needs and still gets them in the program's order.
struct EngineSystemsSettings {
    bool physics = false, timelines = false, animation = false, ui = false, cameras = false, ik = false, audio = false;
    /// Where the timeline and animation systems read their files (empty: each system's default).
    std::filesystem::path timelineFolder, animationFolder;
    AudioSettings audioSettings;
    /// Given: the UI's screen and every camera's default screen, in pixels.
    std::optional<glm::ivec2> screenSize;

    /// Every system, reading the content under `contentRoot`.
    static EngineSystemsSettings All(const std::filesystem::path& contentRoot, bool headless);
};

/// Makes the chosen systems on `world` (each adds itself to the world's systems and services) and
/// destroys them in reverse. Within a phase of the frame the world runs systems in the order they were
/// added, which this fixes: physics; timelines (cut-scenes lay their clips over characters before the
/// animators evaluate); animation; the UI; the virtual cameras; inverse kinematics (after animation
/// and the cameras, so poses are final before the solvers bend them for drawing); audio.
class EngineSystems {
public:
    EngineSystems(World& world, const EngineSystemsSettings& settings);
    ~EngineSystems();
    EngineSystems(const EngineSystems&) = delete;
    EngineSystems& operator=(const EngineSystems&) = delete;

    // Null for a system that was not chosen.
    PhysicsWorld* Physics() const { return m_Physics.get(); }
    TimelineSystem* Timelines() const { return m_Timelines.get(); }
    AnimationSystem* Animation() const { return m_Animation.get(); }
    UiSystem* Ui() const { return m_Ui.get(); }
    VirtualCameraSystem* Cameras() const { return m_Cameras.get(); }
    IkSystem* Ik() const { return m_Ik.get(); }
    AudioSystem* Audio() const { return m_Audio.get(); }

private:
    std::unique_ptr<PhysicsWorld> m_Physics;
    std::unique_ptr<TimelineSystem> m_Timelines;
    std::unique_ptr<AnimationSystem> m_Animation;
    std::unique_ptr<UiSystem> m_Ui;
    std::unique_ptr<VirtualCameraSystem> m_Cameras;
    std::unique_ptr<IkSystem> m_Ik;
    std::unique_ptr<AudioSystem> m_Audio;
};

} // namespace engine
