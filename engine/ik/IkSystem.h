// The inverse-kinematics phase of the frame: solves every enabled look-at, limb and finger solver after animation.
#pragma once
#include "engine/core/System.h"
#include "engine/ik/IkSolver.h"
#include <array>
#include <vector>

namespace engine {

class World;

/// Made once per world after the animation and camera systems (its late step must follow theirs) and
/// destroyed before the world; it becomes world.Service<IkSystem>(). Solvers enabled before it existed
/// join when it is made. Nothing here allocates per frame: the lists change only when solvers are
/// enabled or disabled, and a removal during the walk leaves a hole closed after it.
class IkSystem : public System {
public:
    explicit IkSystem(World& world);
    ~IkSystem() override;
    IkSystem(const IkSystem&) = delete;
    IkSystem& operator=(const IkSystem&) = delete;

    void LateFrame(World& world) override;
    /// Runs every solver once, stage by stage (what LateFrame does).
    void SolveAll();

    int SolverCount() const;

private:
    friend class IkSolver;
    void Add(IkSolver& solver);
    void Remove(IkSolver& solver);

    World& m_World;
    std::array<std::vector<IkSolver*>, IkSolver::kStageCount> m_Solvers;
    bool m_HasHoles = false;
};

} // namespace engine
