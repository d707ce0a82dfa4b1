// A ray-cast vehicle on a Rigidbody: sprung wheels, an engine with automatic gears, steering, brakes, nitrous and turbo.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

class btRaycastVehicle;
class btRigidBody;
struct btVehicleRaycaster;

namespace engine {

class Animator;
class Node;
class Rigidbody;

/// The settings a level changes while the vehicle drives (speed zones, power-ups). Speeds are in the
/// controller's speed units (`speedUnit` metres per second each).
struct VehicleSettings {
    float maxSpeed = 10.0f;      // the engine stops pushing at this speed
    float currentSpeed = 0.0f;   // applying the settings brings the forward speed to this at once
    int gears = 1;               // how many gears the automatic box may use
    float maxEngineRPM = 250.0f; // the limiter: each gear's top speed is reached here
    float engineTorque = 200.0f; // pull of the engine
    bool nitrous = false;        // the nitrous button works
    bool turbo = false;          // extra pull that grows with the revs
};

/// Needs a Rigidbody on its object (the chassis). The wheels are nodes below the object placed where
/// each wheel's centre rests; the controller casts one ray per wheel down from `suspensionRestLength`
/// above that point, springs the chassis on it, drives, brakes and turns the wheels, and moves the wheel
/// nodes to show it (spin, steer and suspension travel). Wheels ahead of the chassis' centre steer.
///
/// The engine, in speed units: in gear g (1 to `gears`) the wheels turn `speedPerRpm` x
/// `gearSpread`^(g-1) speed units per engine revolution per minute, so each gear tops out where the
/// revs reach `maxEngineRPM`; more gears mean a higher top speed, and nothing pushes beyond `maxSpeed`.
/// The pull is `engineTorque` x `forcePerTorque` newtons in first gear, divided by the gear's spread,
/// fading towards the limiter; turbo adds up to `turboBoost` of it at high revs, and nitrous (while
/// `nitrousButton` is held, for `nitrousSeconds` per enabling) multiplies it by `nitrousBoost` and lifts
/// the limiter by the same factor. The gearbox changes up near the limiter and down when the revs drop.
///
/// Input (read each physics step while the engine is on): throttle = `autoThrottle` + the
/// `throttleAxis`; the axis below zero brakes. Steering follows `steerAxis` (+1 turns right), eased in at
/// `steerSpeed` degrees per second, narrowing to `highSpeedSteer` of `maxSteerAngle` at top speed.
/// With the engine off the vehicle still rolls on its springs and brakes gently to a stop.
///
/// `rider` (optional): its "Steer" (-1..1) and "Speed" (0..1 of the current top speed) float
/// parameters follow the vehicle each frame.
class VehicleController : public Component {
public:
    VehicleController();
    ~VehicleController() override;

    // Wheels and suspension.
    std::vector<Ref<Node>> wheels;
    float wheelRadius = 0.05f;
    /// From the top of the spring (where the wheel's ray starts) down to the wheel's centre at rest. Keep
    /// the top inside the chassis, so that a chassis lying on the ground still finds it below its wheels.
    float suspensionRestLength = 0.09f;
    /// Spring rate per unit of chassis mass (1/s^2): the chassis sinks g / (wheels x stiffness) at rest.
    float suspensionStiffness = 60.0f;
    float suspensionCompression = 3.5f;
    float suspensionDamping = 5.0f;
    float maxSuspensionTravel = 0.06f;
    /// Sideways grip of the tyres; high values never slide.
    float wheelFriction = 10.0f;
    /// How much cornering forces roll the chassis (0: not at all, 1: fully).
    float rollInfluence = 0.1f;
    /// What the wheels stand on.
    LayerMask groundMask = LayerMask::DefaultRaycast();

    // Steering and brakes.
    float maxSteerAngle = 25.0f;
    float steerSpeed = 120.0f;
    float highSpeedSteer = 0.4f;
    /// Newtons at full brake, shared by the wheels.
    float brakeForce = 30.0f;
    /// Newtons of rolling resistance with the engine off or the throttle released.
    float coastBrake = 3.0f;

    // Engine.
    float speedUnit = 0.15f;
    float speedPerRpm = 0.05f;
    float gearSpread = 1.4f;
    float forcePerTorque = 0.06f;
    float turboBoost = 0.4f;
    float nitrousBoost = 1.5f;
    float nitrousSeconds = 2.0f;
    /// Torque that turns the chassis back upright while no wheel touches the ground, per radian of tilt
    /// per unit of mass.
    float airUpright = 8.0f;
    /// Share of the turning about its up axis the board loses per second while it is not steered: a
    /// knock (a ramp's edge, a landing) does not send it off its line.
    float headingHold = 6.0f;

    // The seven settings (see VehicleSettings); the designer's values are the starting profile.
    float maxSpeed = 10.0f;
    int gears = 1;
    float maxEngineRPM = 250.0f;
    float engineTorque = 200.0f;
    bool nitrous = false;
    bool turbo = false;

    // Controls.
    bool engineOn = true;
    float autoThrottle = 0.0f;
    std::string steerAxis = "Horizontal";
    std::string throttleAxis = "Vertical";
    std::string nitrousButton = "Boost";
    Ref<Animator> rider;

    /// Sets all seven settings; the forward speed becomes settings.currentSpeed at once (sideways and
    /// vertical motion are kept), and an enabled nitrous is refilled.
    void ApplySettings(const VehicleSettings& settings);
    VehicleSettings Settings() const;
    /// Forward speed in speed units (negative when rolling backwards).
    float CurrentSpeed() const;
    void SetCurrentSpeed(float speed);
    /// The top speed the engine can reach now: the top gear's at the limiter, at most maxSpeed.
    float TopSpeed() const;
    int Gear() const { return m_Gear; }
    float EngineRPM() const { return m_Rpm; }
    float SteerAngle() const { return m_Steer; }
    float NitrousLeft() const { return m_NitrousLeft; }
    bool NitrousBurning() const { return m_NitrousBurning; }
    int WheelsOnGround() const { return m_WheelsOnGround; }
    int WheelCount() const { return static_cast<int>(m_Wheels.size()); }

    void SetEngineOn(bool on) { engineOn = on; }

    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;
    void Update() override;

private:
    struct Wheel {
        Node* node = nullptr;
        uint32_t index = 0, generation = 0; // to notice the node going away
        glm::vec3 rest{0.0f};               // centre at rest, in the chassis node's frame
        glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
        bool steers = false;
    };
    bool EnsureVehicle();
    void Release();
    float GearSpeedPerRpm(int gear) const;
    void Drive(float dt);
    void Upright(float dt);

    Rigidbody* m_Body = nullptr;
    btRigidBody* m_Chassis = nullptr;
    std::unique_ptr<btVehicleRaycaster> m_Raycaster;
    std::unique_ptr<btRaycastVehicle> m_Vehicle;
    std::vector<Wheel> m_Wheels;
    glm::vec3 m_FramePosition{0.0f};
    glm::quat m_FrameRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool m_WarnedNoBody = false;

    AxisId m_SteerAxis, m_ThrottleAxis;
    ButtonId m_NitrousButton;
    int m_Gear = 1;
    float m_Rpm = 0.0f;
    float m_Steer = 0.0f; // degrees, + right
    float m_NitrousLeft = 0.0f;
    bool m_NitrousBurning = false;
    bool m_NitrousWasOn = false;
    bool m_Steering = false;
    int m_WheelsOnGround = 0;
    int m_SteerParam = 0, m_SpeedParam = 0;
};

} // namespace engine
