// The interfaces of components that tick through the game manager instead of the engine.
#pragma once

namespace game {

/// Per-frame work reached only through the game manager's broadcast.
class IUpdateOptimizer {
public:
    virtual ~IUpdateOptimizer() = default;
    virtual void AddUpdate() = 0;
    virtual void RemoveUpdate() = 0;
    virtual void TickUpdate() = 0;
};

/// Per-physics-step work reached only through the game manager's broadcast.
class IFixedUpdateOptimizer {
public:
    virtual ~IFixedUpdateOptimizer() = default;
    virtual void AddFixedUpdate() = 0;
    virtual void RemoveFixedUpdate() = 0;
    virtual void FixedTickUpdate() = 0;
};

} // namespace game
