/*
 * Drives a Rigidbody as a Bullet raycast vehicle. Each FixedUpdate makes sure the vehicle still
 * matches the simulation body, lets Drive turn input into engine force, brake and steering, steps
 * the vehicle, and then corrects the spin in the air or while not steering. Update only shows the
 * result, posing the wheel nodes and feeding the rider's animator. m_Wheels and Bullet's own wheel
 * list are filled in the same loop and share indices, which Drive and Update depend on.
 */
#include "engine/vehicle/VehicleController.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace engine {

using bullet::ToBt;
using bullet::ToGlm;

namespace {

/// The wheels' rays, through the engine's own ray test (exact on boxes of any size): the nearest solid
/// of the ground mask that is not part of the chassis. Triggers are passed through, so a wheel never
/// stands on a trigger volume.
struct GroundRaycaster : btVehicleRaycaster {
    PhysicsWorld* physics = nullptr;
    const Rigidbody* chassis = nullptr;
    LayerMask mask;
    // Kept between calls so that the rays, one per wheel and step, reuse the same storage.
    std::vector<RaycastHit> hits;

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        if (!physics) return nullptr;
        const glm::vec3 origin = ToGlm(from), span = ToGlm(to - from);
        const float length = glm::length(span);
        if (!(length > 0.0f)) return nullptr;
        physics->RaycastAll(origin, span, hits, length, mask, QueryTriggers::Ignore);
        // The first hit that passes is taken, so this relies on the hits being ordered nearest
        // first.
        for (const RaycastHit& hit : hits) {
            if (hit.rigidbody && hit.rigidbody == chassis) continue;
            result.m_hitPointInWorld = ToBt(hit.point);
            result.m_hitNormalInWorld = ToBt(glm::normalize(hit.normal));
            // Bullet multiplies this fraction by the ray length to get the suspension length: a
            // hit 0.3 m along a 0.6 m ray gives 0.5.
            result.m_distFraction = hit.distance / length;
            // The friction solver needs a body on the other side: static ground is the fixed body.
            if (hit.rigidbody)
                if (btRigidBody* body = hit.rigidbody->SimulationBody()) return body;
            // A rigidbody without a simulation body ends up here too and counts as fixed ground.
            return &btTypedConstraint::getFixedBody();
        }
        // Bullet reads a null result as a wheel without ground contact.
        return nullptr;
    }
};

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

void VehicleController::OnEnable() {
    if (Input* input = GetWorld().Service<Input>()) {
        m_SteerAxis = input->Axis(steerAxis);
        m_ThrottleAxis = input->Axis(throttleAxis);
        m_NitrousButton = input->Button(nitrousButton);
    }
    m_SteerParam = Animator::StringToHash("Steer");
    m_SpeedParam = Animator::StringToHash("Speed");
    // The gear survives a disable, while the gear count may have been changed in the meantime.
    m_Gear = std::clamp(m_Gear, 1, std::max(1, gears));
    // The tank is filled only when nitrous goes from off to on, so disabling and re-enabling the
    // component does not refill a half-empty one.
    if (nitrous && !m_NitrousWasOn) m_NitrousLeft = nitrousSeconds;
    m_NitrousWasOn = nitrous;
}

void VehicleController::OnDisable() { Release(); }

void VehicleController::Release() {
    // The vehicle holds a plain pointer to the raycaster, so it has to go first.
    m_Vehicle.reset();
    m_Raycaster.reset();
    m_Chassis = nullptr;
    m_Body = nullptr;
    m_Wheels.clear();
}

// Returns true when m_Vehicle is ready for this step, building it if necessary. On failure
// everything is released, so Update finds no vehicle, and the next FixedUpdate tries again.
bool VehicleController::EnsureVehicle() {
    Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    PhysicsWorld* physics = GetWorld().Service<PhysicsWorld>();
    btRigidBody* chassis = body ? body->SimulationBody() : nullptr;
    if (!physics || !chassis) {
        // Only a missing Rigidbody is reported, and only once; a body that has no simulation body
        // yet is passed over silently.
        if (!body && !m_WarnedNoBody) {
            m_WarnedNoBody = true;
            Log::Warning("VehicleController needs a Rigidbody on its object", this);
        }
        Release();
        return false;
    }
    // Rebuilt when the chassis' frame moved (its colliders changed): the wheels hang from it.
    if (m_Vehicle && m_Body == body && m_Chassis == chassis && body->SimulationFramePosition() == m_FramePosition &&
        body->SimulationFrameRotation() == m_FrameRotation)
        return true;
    Release();
    m_Body = body;
    m_Chassis = chassis;
    m_FramePosition = body->SimulationFramePosition();
    m_FrameRotation = body->SimulationFrameRotation();

    auto raycaster = std::make_unique<GroundRaycaster>();
    raycaster->physics = physics;
    raycaster->chassis = body;
    raycaster->mask = groundMask;
    raycaster->hits.reserve(8);
    m_Raycaster = std::move(raycaster);

    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = suspensionStiffness;
    tuning.m_suspensionCompression = suspensionCompression;
    tuning.m_suspensionDamping = suspensionDamping;
    // Bullet takes this limit in centimetres: a travel of 0.3 m becomes 30.
    tuning.m_maxSuspensionTravelCm = maxSuspensionTravel * 100.0f;
    tuning.m_frictionSlip = wheelFriction;
    m_Vehicle = std::make_unique<btRaycastVehicle>(tuning, chassis, m_Raycaster.get());
    // Right, up and forward are the chassis body's X, Y and Z axes.
    m_Vehicle->setCoordinateSystem(0, 1, 2);

    // Everything in the chassis' simulated frame (at its centre of mass).
    const Node& node = GetNode();
    // m_FrameRotation turns the chassis frame into the node's, so its inverse brings node-space
    // directions into the frame Bullet works in.
    const glm::quat toChassis = glm::inverse(m_FrameRotation);
    const glm::vec3 down = toChassis * glm::vec3(0, -1, 0);
    const glm::vec3 axle = toChassis * glm::vec3(-1, 0, 0);
    const glm::quat nodeInverse = glm::inverse(node.Rotation());
    for (const Ref<Node>& ref : wheels) {
        Node* wheelNode = ref.Get();
        // Empty references are skipped, so an index into m_Wheels need not match the one in the
        // designer's list.
        if (!wheelNode) continue;
        Wheel wheel;
        wheel.node = wheelNode;
        wheel.rest = nodeInverse * (wheelNode->Position() - node.Position());
        wheel.restRotation = glm::normalize(nodeInverse * wheelNode->Rotation());
        // Wheels ahead of the centre of mass steer: with the centre at z 0.1, a wheel at 0.5
        // steers and one at -0.5 does not. The small margin keeps a wheel level with the centre
        // from steering through rounding.
        wheel.steers = wheel.rest.z > m_FramePosition.z + 1e-4f;
        // The suspension hangs from a point one rest length above the wheel's modelled place. With
        // the wheel at y 0.1 and a rest length of 0.2 that point is at 0.3, and a suspension at
        // rest length puts the wheel back at 0.1.
        const glm::vec3 connection = toChassis * (wheel.rest + glm::vec3(0, suspensionRestLength, 0) - m_FramePosition);
        btWheelInfo& info = m_Vehicle->addWheel(ToBt(connection), ToBt(down), ToBt(axle), suspensionRestLength,
                                                wheelRadius, tuning, wheel.steers);
        info.m_rollInfluence = rollInfluence;
        info.m_wheelsDampingRelaxation = suspensionDamping;
        info.m_wheelsDampingCompression = suspensionCompression;
        m_Wheels.push_back(wheel);
    }
    m_Wheels.shrink_to_fit();
    if (m_Wheels.empty()) Log::Warning("VehicleController has no wheels: it cannot roll", this);
    return true;
}

float VehicleController::GearSpeedPerRpm(int gear) const {
    // Each gear covers gearSpread times the speed of the one below at equal revs: with a spread of
    // 1.5, third gear gives 2.25 times the speed of first. Gears below 1 count as first.
    return speedPerRpm * std::pow(gearSpread, static_cast<float>(std::max(gear, 1) - 1));
}

float VehicleController::TopSpeed() const {
    // Depends on whether nitrous burned in the last Drive, so the result can change from step to
    // step.
    const float limiter = maxEngineRPM * (m_NitrousBurning ? nitrousBoost : 1.0f);
    return std::min(maxSpeed, limiter * GearSpeedPerRpm(std::max(gears, 1)));
}

float VehicleController::CurrentSpeed() const {
    const Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    if (!body || !(speedUnit > 0.0f)) return 0.0f;
    // Measured along the node's forward axis, so it is negative when rolling backwards. speedUnit
    // is the metres per second in one unit: at 0.5, 10 m/s reads as 20.
    return glm::dot(body->Velocity(), GetNode().Forward()) / speedUnit;
}

void VehicleController::SetCurrentSpeed(float speed) {
    Rigidbody* body = GetGameObject().GetComponent<Rigidbody>();
    if (!body) return;
    const glm::vec3 forward = GetNode().Forward();
    const glm::vec3 v = body->Velocity();
    // Only the forward part is replaced; sideways and vertical motion stay. Facing +Z with a
    // velocity of (1, -2, 5), a speed of 10 at speedUnit 1 gives (1, -2, 10).
    body->SetVelocity(v - forward * glm::dot(v, forward) + forward * (speed * speedUnit));
    body->WakeUp();
}

void VehicleController::ApplySettings(const VehicleSettings& s) {
    maxSpeed = s.maxSpeed;
    gears = std::max(1, s.gears);
    maxEngineRPM = s.maxEngineRPM;
    engineTorque = s.engineTorque;
    turbo = s.turbo;
    // Applying settings with nitrous refills the tank even if it was already on. Setting
    // m_NitrousWasOn below keeps FixedUpdate from treating this as a second switch-on.
    if (s.nitrous) m_NitrousLeft = nitrousSeconds;
    nitrous = s.nitrous;
    m_NitrousWasOn = nitrous;
    if (!nitrous) m_NitrousBurning = false;
    m_Gear = std::min(m_Gear, gears);
    SetCurrentSpeed(s.currentSpeed);
}

VehicleSettings VehicleController::Settings() const {
    // Values are matched by position, so this order has to follow VehicleSettings.
    return {maxSpeed, CurrentSpeed(), gears, maxEngineRPM, engineTorque, nitrous, turbo};
}

void VehicleController::FixedUpdate() {
    if (!EnsureVehicle()) return;
    const float dt = GetWorld().GetClock().FixedDeltaTime();
    if (!(dt > 0.0f)) return;
    if (nitrous && !m_NitrousWasOn) m_NitrousLeft = nitrousSeconds; // switched on by a designer or a call
    m_NitrousWasOn = nitrous;
    // Drive must precede updateVehicle, which turns the forces, brakes and steering set there into
    // impulses for this step.
    Drive(dt);
    // A sleeping body would not be moved by the simulation, so it is kept awake while the
    // controller runs.
    m_Chassis->activate(true);
    m_Vehicle->updateVehicle(dt);
    m_WheelsOnGround = 0;
    // Contacts are counted after updateVehicle, because that call casts the wheel rays.
    for (int i = 0; i < m_Vehicle->getNumWheels(); ++i)
        if (m_Vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact) ++m_WheelsOnGround;
    if (m_WheelsOnGround == 0) Upright(dt);
    if (!m_Steering && headingHold > 0.0f) {
        // Straight ahead unless steered: damp the spin about the board's own up axis.
        const glm::vec3 up = GetNode().Up();
        const glm::vec3 spin = ToGlm(m_Chassis->getAngularVelocity());
        const float yaw = glm::dot(spin, up);
        // With headingHold 4 and a step of 0.02 s, 0.92 of the yaw rate is kept. The floor at 0
        // stops a large product from reversing the spin.
        const float keep = std::max(0.0f, 1.0f - headingHold * dt);
        m_Chassis->setAngularVelocity(ToBt(spin - up * (yaw * (1.0f - keep))));
    }
}

void VehicleController::Drive(float dt) {
    const Input* input = GetWorld().Service<Input>();
    float steerInput = 0.0f, throttle = 0.0f;
    bool nitrousHeld = false;
    if (engineOn) {
        // A forward pedal adds to autoThrottle up to full: 0.6 with a pedal of 0.3 gives 0.9,
        // while a pedal of -0.2 gives -0.2. With the engine off both throttle and steering stay at
        // 0.
        float pedal = 0.0f;
        if (input) {
            if (m_SteerAxis.IsValid()) steerInput = std::clamp(input->GetAxis(m_SteerAxis), -1.0f, 1.0f);
            if (m_ThrottleAxis.IsValid()) pedal = std::clamp(input->GetAxis(m_ThrottleAxis), -1.0f, 1.0f);
            if (m_NitrousButton.IsValid()) nitrousHeld = input->GetButton(m_NitrousButton);
        }
        // Pulling back always brakes, whatever the automatic throttle says.
        throttle = pedal < 0.0f ? pedal : std::clamp(autoThrottle + pedal, 0.0f, 1.0f);
    }

    const float speed = glm::dot(ToGlm(m_Chassis->getLinearVelocity()), GetNode().Forward()) / speedUnit;
    const float absSpeed = std::abs(speed);

    // Nitrous burns while held, as long as the tank lasts.
    m_NitrousBurning = nitrous && nitrousHeld && throttle > 0.0f && m_NitrousLeft > 0.0f;
    // The tank is counted in seconds of burning, so how far the throttle is open does not affect
    // how long it lasts.
    if (m_NitrousBurning) m_NitrousLeft = std::max(0.0f, m_NitrousLeft - dt);
    const float limiter = maxEngineRPM * (m_NitrousBurning ? nitrousBoost : 1.0f);

    // The automatic gearbox.
    const int topGear = std::max(1, gears);
    m_Gear = std::clamp(m_Gear, 1, topGear);
    // Changes up above 92% of the limiter and down once the lower gear would turn below 60%. With
    // a limiter of 6000 and 0.01 speed per rpm in first, that is up above 55.2 and down below 36;
    // the gap between them stops the gearbox from hunting.
    if (m_Gear < topGear && absSpeed / GearSpeedPerRpm(m_Gear) > 0.92f * limiter) ++m_Gear;
    if (m_Gear > 1 && absSpeed / GearSpeedPerRpm(m_Gear - 1) < 0.6f * limiter) --m_Gear;
    m_Rpm = absSpeed / GearSpeedPerRpm(m_Gear);

    // Pull, fading towards the limiter; nothing beyond it or beyond the top speed.
    float force = 0.0f, brake = 0.0f;
    const float revs = limiter > 0.0f ? m_Rpm / limiter : 1.0f;
    // The floor keeps the division by top in the steering range below from dividing by zero.
    const float top = std::max(1e-3f, std::min(maxSpeed, limiter * GearSpeedPerRpm(topGear)));
    const float overLimit = speed - top;
    if (throttle > 0.0f && revs < 1.0f && speed < maxSpeed) {
        // Pull drops with the square of the revs: 0.85 of full at half the limiter, falling
        // towards 0.4 near it. Higher gears trade pull for speed, so with a spread of 1.5 third
        // gear has 1/2.25 of first gear's force.
        force = engineTorque * forcePerTorque / std::pow(gearSpread, float(m_Gear - 1)) * throttle * (1.0f - 0.6f * revs * revs);
        if (turbo) force *= 1.0f + turboBoost * Clamp01(revs);
        if (m_NitrousBurning) force *= nitrousBoost;
    } else if (throttle < 0.0f) {
        brake = brakeForce * -throttle;
    } else if (overLimit > 0.02f * top) {
        // Faster than the engine can go (a push, a slope, a lower limit): the engine holds it back.
        brake = engineTorque * forcePerTorque;
    } else if (throttle <= 0.0f) {
        // Only a throttle of exactly 0 gets here, as negative values have already braked. An open
        // throttle at the limiter gets neither pull nor brake until the speed is 2% over the top.
        brake = coastBrake;
    }

    // Steering eases in and narrows with speed.
    const float range = maxSteerAngle * (1.0f - (1.0f - highSpeedSteer) * Clamp01(absSpeed / top));
    const float target = steerInput * range;
    // Tells FixedUpdate whether to hold the heading. Inputs inside this dead band still turn the
    // wheels.
    m_Steering = std::abs(steerInput) > 0.05f;
    const float step = steerSpeed * dt;
    // The angle moves by at most steerSpeed × dt: at 120 degrees per second and 0.02 s, 2.4
    // degrees per step.
    m_Steer += std::clamp(target - m_Steer, -step, step);

    const int n = m_Vehicle->getNumWheels();
    const float perWheelForce = n > 0 ? force / float(n) : 0.0f;
    // Bullet takes the brake as an impulse but the engine force as a force, hence dt here only: a
    // brake of 600 over four wheels at 0.02 s is 3 each.
    const float perWheelBrake = n > 0 ? brake * dt / float(n) : 0.0f;
    for (int i = 0; i < n; ++i) {
        m_Vehicle->applyEngineForce(perWheelForce, i);
        m_Vehicle->setBrake(force != 0.0f ? 0.0f : perWheelBrake, i);
        // The simulation turns a wheel about its up axis: positive values turn +Z towards +X, to the right.
        m_Vehicle->setSteeringValue(m_Wheels[size_t(i)].steers ? m_Steer * Mathf::kDeg2Rad : 0.0f, i);
    }
}

void VehicleController::Upright(float dt) {
    // In the air the board turns back level, like a rider shifting their weight.
    const glm::quat rotation = GetNode().Rotation();
    const glm::vec3 up = rotation * glm::vec3(0, 1, 0);
    // The axis to turn about to bring up back to vertical. Its length is the sine of the tilt, so
    // the push fades out as the board levels.
    const glm::vec3 axis = glm::cross(up, glm::vec3(0, 1, 0));
    const glm::vec3 spin = ToGlm(m_Chassis->getAngularVelocity());
    // The damping leaves out spin about the board's own up axis, so flat spins in the air are not
    // slowed here.
    const glm::vec3 correction = axis * airUpright - (spin - up * glm::dot(spin, up)) * 2.0f;
    // VelocityChange ignores mass, so airUpright acts alike on light and heavy boards.
    m_Body->AddTorque(correction * dt, ForceMode::VelocityChange);
}

void VehicleController::Update() {
    if (!m_Vehicle) return;
    const Node& node = GetNode();
    for (size_t i = 0; i < m_Wheels.size() && int(i) < m_Vehicle->getNumWheels(); ++i) {
        const Wheel& wheel = m_Wheels[i];
        const btWheelInfo& info = m_Vehicle->getWheelInfo(int(i));
        // Positive when compressed: a rest length of 0.3 with a current length of 0.2 raises the
        // wheel by 0.1.
        const float travel = suspensionRestLength - info.m_raycastInfo.m_suspensionLength;
        const glm::vec3 local = wheel.rest + glm::vec3(0, travel, 0);
        const float steer = wheel.steers ? m_Steer : 0.0f;
        // Bullet keeps adding to the roll angle, so it is wrapped to one turn before the
        // conversion.
        const glm::quat turn = Mathf::Euler(std::fmod(info.m_rotation * Mathf::kRad2Deg, 360.0f), steer, 0.0f);
        wheel.node->SetPositionAndRotation(node.TransformPoint(local), node.Rotation() * wheel.restRotation * turn);
    }
    if (Animator* animator = rider.Get()) {
        // Runs from -1 to 1 for full lock either way, as long as m_Steer is within maxSteerAngle.
        animator->SetFloat(m_SteerParam, maxSteerAngle > 0.0f ? m_Steer / maxSteerAngle : 0.0f);
        const float top = TopSpeed();
        animator->SetFloat(m_SpeedParam, top > 0.0f ? Clamp01(std::abs(CurrentSpeed()) / top) : 0.0f);
    }
}

// Wheel, suspension and ground-mask fields are copied when the vehicle is built, so a change to
// them reaches the simulation at the next rebuild. Axis and button names are read in OnEnable,
// while the engine, gearing and steering limits are read at every step.
PURRVALE_REGISTER(VehicleController) {
    type.Field("wheels", &VehicleController::wheels);
    type.Field("wheelRadius", &VehicleController::wheelRadius);
    type.Field("suspensionRestLength", &VehicleController::suspensionRestLength);
    type.Field("suspensionStiffness", &VehicleController::suspensionStiffness);
    type.Field("suspensionCompression", &VehicleController::suspensionCompression);
    type.Field("suspensionDamping", &VehicleController::suspensionDamping);
    type.Field("maxSuspensionTravel", &VehicleController::maxSuspensionTravel);
    type.Field("wheelFriction", &VehicleController::wheelFriction);
    type.Field("rollInfluence", &VehicleController::rollInfluence);
    type.Field("groundMask", &VehicleController::groundMask);
    type.Field("maxSteerAngle", &VehicleController::maxSteerAngle);
    type.Field("steerSpeed", &VehicleController::steerSpeed);
    type.Field("highSpeedSteer", &VehicleController::highSpeedSteer);
    type.Field("brakeForce", &VehicleController::brakeForce);
    type.Field("coastBrake", &VehicleController::coastBrake);
    type.Field("speedUnit", &VehicleController::speedUnit);
    type.Field("speedPerRpm", &VehicleController::speedPerRpm);
    type.Field("gearSpread", &VehicleController::gearSpread);
    type.Field("forcePerTorque", &VehicleController::forcePerTorque);
    type.Field("turboBoost", &VehicleController::turboBoost);
    type.Field("nitrousBoost", &VehicleController::nitrousBoost);
    type.Field("nitrousSeconds", &VehicleController::nitrousSeconds);
    type.Field("airUpright", &VehicleController::airUpright);
    type.Field("headingHold", &VehicleController::headingHold);
    type.Field("maxSpeed", &VehicleController::maxSpeed);
    type.Field("gears", &VehicleController::gears);
    type.Field("maxEngineRPM", &VehicleController::maxEngineRPM);
    type.Field("engineTorque", &VehicleController::engineTorque);
    type.Field("nitrous", &VehicleController::nitrous);
    type.Field("turbo", &VehicleController::turbo);
    type.Field("engineOn", &VehicleController::engineOn);
    type.Field("autoThrottle", &VehicleController::autoThrottle);
    type.Field("steerAxis", &VehicleController::steerAxis);
    type.Field("throttleAxis", &VehicleController::throttleAxis);
    type.Field("nitrousButton", &VehicleController::nitrousButton);
    type.Field("rider", &VehicleController::rider);
    type.Operation("SetEngineOn", &VehicleController::SetEngineOn);
    type.Operation("SetCurrentSpeed", &VehicleController::SetCurrentSpeed);
}

} // namespace engine
