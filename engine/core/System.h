// A subsystem plugged into the world's frame (physics, animation, UI, cameras, drawing, scene loading).
#pragma once

namespace engine {

class World;

/// Each hook is called once per frame (FixedStep once per physics step) at its place in the frame:
/// input, physics steps, pointer events, per-frame calls, routines, animation, late calls and
/// cameras, destruction, drawing, end of frame. Systems run in the order they were added.
class System {
public:
    virtual ~System() = default;
    virtual void BeginFrame(World&) {}
    /// After the per-physics-step calls: simulate, then deliver the contacts collected.
    virtual void FixedStep(World&) {}
    virtual void PointerEvents(World&) {}
    virtual void Animate(World&) {}
    virtual void LateFrame(World&) {}
    virtual void Render(World&) {}
    virtual void EndFrame(World&) {}
};

} // namespace engine
