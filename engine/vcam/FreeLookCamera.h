// The orbit rig: a camera on a spline through three orbits around its Follow target, turned by a heading axis and raised by a vertical axis.
#pragma once
#include "engine/core/LayerMask.h"
#include "engine/vcam/AxisState.h"
#include "engine/vcam/PerlinNoise.h"
#include "engine/vcam/VirtualCameraBase.h"
#include <array>
#include <vector>

namespace engine {

class Collider;
class PhysicsWorld;

/// One ring around the target: its height above the target and its radius, metres.
struct Orbit {
    float Height = 0.0f;
    float Radius = 0.0f;
};

/// The three orbits, top (index 0), middle (1), bottom (2).
using FreeLookOrbits = std::array<Orbit, 3>;
/// One noise stage per orbit rig, same order as the orbits.
using FreeLookNoise = std::array<PerlinNoise, 3>;

/// `[[4.5, 1.75], [2.5, 3], [0.4, 1.3]]` or `[{"Height": 4.5, "Radius": 1.75}, ...]`, top first.
template <>
struct FieldCodec<FreeLookOrbits> {
    static constexpr const char* kName = "orbits";
    static bool Read(const nlohmann::json& j, FreeLookOrbits& out, ReadContext& ctx);
    static void Write(const FreeLookOrbits& o, nlohmann::json& out);
};

/// One noise stage object for all three rigs, or an array of three (top, middle, bottom).
template <>
struct FieldCodec<FreeLookNoise> {
    static constexpr const char* kName = "rig noise";
    static bool Read(const nlohmann::json& j, FreeLookNoise& out, ReadContext& ctx);
    static void Write(const FreeLookNoise& n, nlohmann::json& out);
};

/// Game code drives the rig through these public members (their names are also the designer field
/// names), besides those of VirtualCameraBase ("Priority", "Follow", "LookAt", "FieldOfView"):
///   m_XAxis    heading in degrees around the target: [-180, 180], wrapping; max speed 300/s, accel
///              0.1 s, decel 0.1 s, input "Mouse X", inverted (dragging right swings the view left,
///              as if the finger pulled the world). Starts at 0: looking along +Z.
///   m_YAxis    place between the bottom (0) and the top (1) orbit: [0, 1], clamped, starts at 0.5;
///              max speed 2/s, accel 0.2 s, decel 0.1 s, input "Mouse Y", not inverted.
///   m_Orbits   top (4.5, 1.75), middle (2.5, 3), bottom (0.4, 1.3) as (height, radius).
///   "SplineCurvature" float, 0.2: how round the path through the orbits bends (0: straight lines).
///   "Binding"  "WorldSpace" (default: heading 0 is along world +Z) or "LockToTargetWithWorldUp"
///              (heading counts from the target's own heading).
///   "PositionDamping" float, 1: seconds the rig's centre takes to close 99% of the gap to a moving
///              target. Orbiting itself is never damped.
///   "LookAtOffset" vector3, (0, 0, 0): world-space offset of the aim point from LookAt.
///   "Noise"    the rigs' noise stages: one object for all three or an array (top, middle, bottom).
///   "CollideAgainst" layer mask, none: the solid colliders the camera keeps out of. With any layer
///              set the camera is a ball of "CameraRadius" (0.12 m) that is swept, never teleported,
///              from where it was toward where it should be, sliding along what it touches. Where it
///              should be is the rig's place or, when a sphere cast from the aim point (LookAt plus
///              LookAtOffset, or Follow) finds something in the way, the cast's stop, however near
///              the cat that is. The ball carries the rig's own motion (follow and orbit) at once;
///              the correction toward that place is limited to "CorrectionSpeed" (5 m/s) and, going
///              back out, eased over "ReturnDamping" seconds (0.35): a door frame that suddenly blocks
///              the view makes the camera travel round it, not jump. A ball that has had something
///              solid between itself and the aim point for "LostSightCut" seconds (0.3) cuts to the
///              cast's stop: travelling round cannot bring it back from the far side of a wall, which
///              a fast swing through a doorway or a door closing behind the cat leaves it on.
///
/// Each update, at most once per frame, the axes read their named inputs from the world's Input (an
/// axis with an empty InputAxisName keeps the InputAxisValue code wrote), ramp, and move. With t the
/// vertical axis's place in its range, the camera sits on a smooth spline through the three orbits
/// (bottom at t = 0, middle at 0.5, top at 1), turned by the heading about world up, around Follow's
/// position; it aims at LookAt, or without one looks along the heading. The shake blends the two rigs
/// around t: middle to top with weight (t - 0.5) * 2 above the middle, bottom to middle with t * 2 below.
class FreeLookCamera : public VirtualCameraBase {
public:
    static constexpr int TopRig = 0, MiddleRig = 1, BottomRig = 2;

    AxisState m_XAxis{-180.0f, 180.0f, true, 300.0f, 0.1f, 0.1f, "Mouse X", true};
    AxisState m_YAxis{0.0f, 1.0f, false, 2.0f, 0.2f, 0.1f, "Mouse Y", false};
    FreeLookOrbits m_Orbits{{{4.5f, 1.75f}, {2.5f, 3.0f}, {0.4f, 1.3f}}};
    float SplineCurvature = 0.2f;
    CameraBinding Binding = CameraBinding::WorldSpace;
    float PositionDamping = 1.0f;
    glm::vec3 LookAtOffset{0.0f};
    FreeLookNoise Noise;
    LayerMask CollideAgainst{0u};
    float CameraRadius = 0.12f;
    float CorrectionSpeed = 5.0f;
    float ReturnDamping = 0.35f;
    float LostSightCut = 0.3f;

    /// How far the camera stood from the aim point at the last update, and how far the rig wanted it
    /// (equal when nothing is in the way or collision is off).
    float CurrentDistance() const { return m_Distance; }
    float WantedDistance() const { return m_WantedDistance; }
    /// Whether the last update cut the camera back into sight of the aim point (see LostSightCut).
    bool CutBackIntoSight() const { return m_CutBack; }

    /// The noise stage of orbit rig `rig` (TopRig, MiddleRig, BottomRig); out-of-range values clamp.
    PerlinNoise& RigNoise(int rig);

    /// The camera's offset from the rig's centre at spline place t in [0, 1], before the heading turns
    /// it: (0, height, -radius) on each orbit, on a curve between them.
    glm::vec3 SplinePoint(float t) const;

    /// Moves the axes for this frame now, if the camera has not done so yet this frame.
    void UpdateAxes(float deltaTime);

protected:
    void ComputeState(float deltaTime, bool snap, CameraState& state) override;

private:
    /// Where the camera ball goes this update when the rig wants it at `wanted`, aiming at `pivot`.
    glm::vec3 KeepOutOfColliders(const glm::vec3& pivot, const glm::vec3& wanted, float deltaTime, bool snap);
    /// Sweeps the ball from `from` by `move`, sliding along what it meets; returns where it stops.
    glm::vec3 SweepBall(PhysicsWorld& physics, const glm::vec3& from, glm::vec3 move) const;

    glm::vec3 m_Centre{0.0f};
    glm::vec3 m_Ball{0.0f};        // the camera's place after collision, last update
    glm::vec3 m_LastWanted{0.0f};  // the rig's own place, last update
    float m_Distance = 0.0f;
    float m_WantedDistance = 0.0f;
    float m_OutOfSight = 0.0f;     // seconds the aim point has been hidden from the ball
    bool m_CutBack = false;
    std::vector<Collider*> m_Overlaps; // scratch for the overlap check, kept to avoid allocating
};

} // namespace engine
