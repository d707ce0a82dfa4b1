// The physics simulation of one world: bodies, colliders, the layer matrix, contact and trigger calls, queries.
#pragma once
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/physics/RaycastHit.h"
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <vector>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btSphereShape;
class btTransform;

namespace engine {

class Collider;
class Component;
class GameObject;
class Rigidbody;
class World;

/// One per World: `PhysicsWorld physics(world);` plugs it into the frame and makes it the world's
/// service, which the physics components look up when they are enabled. Components that exist
/// already join it when it is made.
///
/// A physics step (FixedStep, after the components' FixedUpdate) takes in what game code changed
/// (settings, node moves, forces), simulates exactly one fixed step, writes the dynamic bodies back
/// to their nodes, then calls OnTriggerEnter / OnTriggerExit / OnCollisionEnter on every component
/// (disabled ones too) of the two objects of each pair that started or stopped touching, and of the
/// objects of their bodies. Trigger pairs need a body on at least one side. A collider that is
/// disabled or deactivated while touching something gets no exit call.
///
/// The calls of a step describe the poses the step started from: an overlap that the previous
/// step's motion (or a node move since) brought about is reported in this step.
///
/// Queries see the colliders as of the last step (or SyncTransforms).
///
/// Steps and queries do not allocate once the scene has settled, with one exception owed to the
/// simulation library: a body with two or more solid colliders allocates a little whenever it starts
/// a new pair (and in each OverlapSphere that reaches it). Must be destroyed before its World.
class PhysicsWorld : public System {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    World& GetWorld() const { return *m_World; }

    glm::vec3 Gravity() const { return m_Gravity; }
    void SetGravity(const glm::vec3& gravity);

    /// Whether queries asked with QueryTriggers::UseGlobal report triggers (default true).
    bool QueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }

    /// Whether colliders of layers a and b touch (and trigger) each other; all pairs do by default.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;

    // Queries. Directions need not be normalised; a zero direction finds nothing. Colliders that
    // contain the ray's origin (or overlap the sphere's start) are not reported.

    /// The closest collider along the ray within maxDistance.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::DefaultRaycast(), QueryTriggers triggers = QueryTriggers::UseGlobal);
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                 LayerMask mask = LayerMask::DefaultRaycast(), QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Every collider along the ray, one hit each, nearest first; replaces the contents of `hits`.
    int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& hits,
                   float maxDistance = kInfinity, LayerMask mask = LayerMask::DefaultRaycast(),
                   QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Sweeps a sphere of `radius` from `origin`; the hit's distance is how far the sphere travelled.
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance = kInfinity, LayerMask mask = LayerMask::DefaultRaycast(),
                    QueryTriggers triggers = QueryTriggers::UseGlobal);
    /// Colliders touching or inside the sphere, each once; replaces the contents of `colliders`.
    int OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& colliders,
                      LayerMask mask = LayerMask::All(), QueryTriggers triggers = QueryTriggers::UseGlobal);

    /// Pushes node moves of static colliders, triggers and kinematic bodies, and collider setting
    /// changes, into the simulation now rather than at the next step, so queries see them.
    void SyncTransforms();

    void FixedStep(World& world) override;
    /// Before the cameras and drawing: interpolated bodies' nodes show the pose between the last two
    /// steps that the frame's time has reached (see Rigidbody::interpolate). Game code before this
    /// point in the frame sees exact poses.
    void LateFrame(World& world) override;
    /// After drawing: the nodes are back at their exact poses.
    void EndFrame(World& world) override;
    /// Shows interpolated poses `fraction` (0 to 1) of the way through the last step.
    void ShowInterpolatedPoses(float fraction);
    void ShowExactPoses();
    /// One simulation step of `dt` seconds with its calls (FixedStep runs it with the fixed step).
    void Step(float dt);

    int BodyCount() const { return static_cast<int>(m_Bodies.size()); }
    int ColliderCount() const { return static_cast<int>(m_Colliders.size()); }
    /// How many times a body has been put into the simulation since this was made. A body joins once
    /// however many of its colliders join with it: bodies that joined or changed shape since the last
    /// step go in together, before the next step or query.
    int64_t BodyInsertions() const { return m_BodyInsertions; }

private:
    friend class Collider;
    friend class Rigidbody;
    struct PairFilter;
    struct RayQuery;
    struct SweepQuery;
    struct OverlapQuery;

    enum class EventKind : uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
    struct Pair {
        uint64_t key; // the two colliders' handle indices, lower first
        Ref<Collider> a, b;
        bool trigger;
        bool touching; // a point at zero distance or less (else only near, which keeps a contact going)
    };
    struct Event {
        EventKind kind;
        Ref<Collider> a, b;
    };

    static void WarnMissing(const Component& component);
    static bool Interpolates(const Rigidbody& body);

    // Membership, from the components' enable and disable.
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);

    // Representation in the simulation.
    Rigidbody* FindBody(const Collider& collider) const;
    /// Puts the bodies waiting since their last rebuild into the simulation.
    void InsertPendingBodies();
    void InsertBody(Rigidbody& body);
    void Attach(Collider& collider);
    void Detach(Collider& collider, bool rebuildBody);
    void Reattach(Collider& collider) {
        Detach(collider, true);
        Attach(collider);
    }
    void RebuildBody(Rigidbody& body);
    void ApplyBodySettings(Rigidbody& body, float dt);
    void ApplyMass(Rigidbody& body);
    void PlaceBodyAtNode(Rigidbody& body, bool teleport);
    void RelativePose(const Collider& collider, const Rigidbody& body, glm::vec3& position, glm::quat& rotation) const;
    /// Wakes the bodies the broadphase pairs (or would pair) with `object`, found through its tree.
    void WakeTouching(const btCollisionObject& object);

    // The step.
    void SyncColliderShapes();
    void SyncBodies(float dt);
    void SyncColliderPoses();
    void ForgetTriggerContacts();
    void WriteBack();
    void GatherPairs();
    void CompareAndQueueEvents();
    void DeliverEvents();
    void Deliver(EventKind kind, const Ref<Collider>& self, const Ref<Collider>& other);
    void SendTo(GameObject& object, EventKind kind, const Ref<Collider>& other);

    bool ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const;
    bool Accepts(const Collider& collider, LayerMask mask, bool hitTriggers) const;
    /// Whether a query's detailed test of this simulation object can find anything it accepts.
    bool MayAccept(const btCollisionObject& object, LayerMask mask, bool hitTriggers) const;
    bool HitTriggers(QueryTriggers triggers) const;
    Collider* ColliderOf(const btCollisionObject* object, int childIndex) const;
    float QueryLength(const glm::vec3& origin, float maxDistance) const;
    bool ShapeFrame(const Collider& collider, btTransform& frame) const;
    float SignedDistanceTo(const Collider& collider, const glm::vec3& worldPoint) const;
    bool RefineHit(const Collider& collider, const glm::vec3& origin, const glm::vec3& direction, float radius,
                   float limit, RaycastHit& hit) const;
    void RefreshAllProxies();

    World* m_World;
    glm::vec3 m_Gravity{0.0f, -9.81f, 0.0f};
    bool m_QueriesHitTriggers = true;
    std::array<uint32_t, 32> m_LayerMatrix;

    std::unique_ptr<btDefaultCollisionConfiguration> m_Configuration;
    std::unique_ptr<btCollisionDispatcher> m_Dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_Dynamics;
    std::unique_ptr<PairFilter> m_Filter;
    std::unique_ptr<btSphereShape> m_QuerySphere;
    std::unique_ptr<btCollisionObject> m_QueryObject;

    std::vector<Collider*> m_Colliders;
    std::vector<Rigidbody*> m_Bodies;
    std::vector<Pair> m_Pairs, m_PreviousPairs;
    std::vector<Event> m_Events;
    std::vector<Rigidbody*> m_PendingBodies; // null where one left before going in
    std::vector<uint32_t> m_DepartedColliders; // handle indices of colliders gone since the last step
    int64_t m_BodyInsertions = 0;
    std::vector<Collider*> m_ScratchColliders;
    bool m_Stepping = false; // inside Step (calls included): no nested steps
};

} // namespace engine
