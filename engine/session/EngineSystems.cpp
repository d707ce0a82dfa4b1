/*
 * Builds the systems a run asks for, one flag each, and passes the same world to all of them. A
 * system whose flag is off is not constructed and its pointer stays null.
 */
#include "engine/session/EngineSystems.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/ik/IkSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/timeline/TimelineSystem.h"
#include "engine/ui/UiSystem.h"
#include "engine/vcam/VirtualCameraSystem.h"

namespace engine {

EngineSystemsSettings EngineSystemsSettings::All(const std::filesystem::path& contentRoot, bool headless) {
    EngineSystemsSettings s;
    // Sets every flag but leaves screenSize empty, so a caller who wants a fixed screen has to add
    // it.
    s.physics = s.timelines = s.animation = s.ui = s.cameras = s.ik = s.audio = true;
    s.timelineFolder = contentRoot / "timelines";
    s.animationFolder = contentRoot / "animation";
    s.audioSettings.contentRoot = contentRoot;
    s.audioSettings.headless = headless;
    return s;
}

EngineSystems::EngineSystems(World& world, const EngineSystemsSettings& settings) {
    // Keep this order equal to the declaration order of the members, which alone decides the order
    // of destruction.
    if (settings.physics) m_Physics = std::make_unique<PhysicsWorld>(world);
    if (settings.timelines) m_Timelines = std::make_unique<TimelineSystem>(world, settings.timelineFolder);
    if (settings.animation) m_Animation = std::make_unique<AnimationSystem>(world, settings.animationFolder);
    if (settings.ui) {
        m_Ui = std::make_unique<UiSystem>(world);
        if (settings.screenSize) m_Ui->SetScreenSize(settings.screenSize->x, settings.screenSize->y);
    }
    // Outside the UI branch, so that cameras get the size in a run without a UI too.
    if (settings.screenSize) Camera::SetDefaultScreenSize(*settings.screenSize);
    if (settings.cameras) m_Cameras = std::make_unique<VirtualCameraSystem>(world);
    if (settings.ik) m_Ik = std::make_unique<IkSystem>(world);
    if (settings.audio) m_Audio = std::make_unique<AudioSystem>(world, settings.audioSettings);
}

EngineSystems::~EngineSystems() = default; // members go in reverse: audio first, physics last

} // namespace engine
