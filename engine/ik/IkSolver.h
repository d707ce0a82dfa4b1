// Base of the inverse-kinematics components the frame solves after animation and before drawing.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <cstdint>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class IkSystem;
class Node;

/// One joint a solver turns. The animation rewrites the joints it drives every frame and leaves the
/// others alone, so before each solve a joint is read back: a rotation other than the one the solver
/// wrote last time is a fresh animated pose and becomes the base; an unchanged one means nothing
/// else wrote it and the solve starts again from the base it kept. The solver's work therefore never
/// piles up from frame to frame, whether or not a clip drives the joint.
struct IkJoint {
    Ref<Node> node;
    glm::quat base{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat written{1.0f, 0.0f, 0.0f, 0.0f};
    bool captured = false;

    /// Puts the joint back in its base pose (read fresh as described); null when the node is gone.
    Node* Restore();
    /// Remembers what the solve left on the joint.
    void Commit();
    /// Leaves the node in its base pose and forgets it (when the solver stops).
    void Release();
};

/// Solvers join the world's IkSystem while enabled; the system calls Solve once per frame, all look-at
/// solvers first (they bend the spine the arms hang from), then the hand effectors, then finger poses.
class IkSolver : public Component {
public:
    enum class Stage : uint8_t { LookAt, Limbs, Fingers };
    static constexpr int kStageCount = 3;

    ~IkSolver() override;
    virtual Stage SolveStage() const = 0;
    /// Called by the system once per frame, after animation.
    virtual void Solve() = 0;
    /// Gives every joint back its base pose (the solver is switched off or leaves).
    virtual void ReleaseJoints() = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class IkSystem;
    IkSystem* m_System = nullptr;
    int m_Slot = -1;
};

} // namespace engine
