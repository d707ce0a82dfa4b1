#include "engine/physics/PhysicsWorld.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

// Contents (queries are in PhysicsQueries.cpp, contact tracking and its calls in PhysicsContacts.cpp)
//   1. set-up and settings
//   2. membership and the simulation's picture of each component
//   3. the step: sync in, simulate, write back

namespace engine {

using bullet::kBodyObject;
using bullet::kColliderObject;
using bullet::ToBt;
using bullet::ToGlm;

namespace {

constexpr float kFriction = 0.6f;
// Below these speeds (m/s, rad/s) for two seconds a body falls asleep.
constexpr float kSleepLinear = 0.1f;
constexpr float kSleepAngular = 0.1f;

/// The simulation scales velocity by (1 - d)^dt each step; the engine's drag means 1 / (1 + drag·dt).
float DampingFor(float drag, float dt) {
    if (!(drag > 0.0f) || !(dt > 0.0f)) return 0.0f;
    const float perStep = 1.0f / (1.0f + drag * dt);
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

btVector3 Factors(RigidbodyConstraints c, RigidbodyConstraints x, RigidbodyConstraints y, RigidbodyConstraints z) {
    return btVector3(HasAll(c, x) ? 0.0f : 1.0f, HasAll(c, y) ? 0.0f : 1.0f, HasAll(c, z) ? 0.0f : 1.0f);
}

bool IsBody(const btCollisionObject* o) { return o && o->getUserIndex() == kBodyObject; }

} // namespace

// ================================================================ 1. set-up and settings

struct PhysicsWorld::PairFilter : btOverlapFilterCallback {
    explicit PairFilter(const PhysicsWorld& p) : physics(p) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return physics.ShouldPair(*static_cast<const btCollisionObject*>(a->m_clientObject),
                                  *static_cast<const btCollisionObject*>(b->m_clientObject));
    }
    const PhysicsWorld& physics;
};

PhysicsWorld::PhysicsWorld(World& world) : m_World(&world) {
    m_LayerMatrix.fill(~0u);
    m_Configuration = std::make_unique<btDefaultCollisionConfiguration>();
    m_Dispatcher = std::make_unique<btCollisionDispatcher>(m_Configuration.get());
    m_Broadphase = std::make_unique<btDbvtBroadphase>();
    m_Solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    m_Dynamics = std::make_unique<btDiscreteDynamicsWorld>(m_Dispatcher.get(), m_Broadphase.get(), m_Solver.get(),
                                                           m_Configuration.get());
    m_Dynamics->setGravity(ToBt(m_Gravity));
    // Static colliders update their bounds themselves when they move.
    m_Dynamics->setForceUpdateAllAabbs(false);
    m_Filter = std::make_unique<PairFilter>(*this);
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(m_Filter.get());
    m_QuerySphere = std::make_unique<btSphereShape>(0.5f);
    m_QueryObject = std::make_unique<btCollisionObject>();
    m_QueryObject->setCollisionShape(m_QuerySphere.get());

    m_Colliders.reserve(512);
    m_Bodies.reserve(128);
    m_Pairs.reserve(256);
    m_PreviousPairs.reserve(256);
    m_Events.reserve(64);
    m_PendingBodies.reserve(128);
    m_DepartedColliders.reserve(64);
    m_ScratchColliders.reserve(32);

    world.AddSystem(*this);
    world.SetService<PhysicsWorld>(this);

    // Components enabled before this existed join now: bodies first, so colliders find them.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto& scene : world.Scenes()) {
            if (!scene->IsLive()) continue;
            for (auto& object : scene->Objects()) {
                if (!object->ActiveInHierarchy()) continue;
                for (auto& component : object->Components()) {
                    if (!component->IsActiveAndEnabled() || component->IsDestroyPending()) continue;
                    if (pass == 0) {
                        if (auto* body = dynamic_cast<Rigidbody*>(component.get())) AddBody(*body);
                    } else if (auto* collider = dynamic_cast<Collider*>(component.get())) {
                        AddCollider(*collider);
                    }
                }
            }
        }
    }
}

PhysicsWorld::~PhysicsWorld() {
    m_World->RemoveSystem(*this);
    if (m_World->Service<PhysicsWorld>() == this) m_World->SetService<PhysicsWorld>(nullptr);
    // Bodies first: their compound shapes refer to the colliders' shapes.
    for (Rigidbody* body : m_Bodies) {
        if (body->m_InWorld) m_Dynamics->removeRigidBody(body->m_Body.get());
        body->m_InWorld = false;
        if (!body->m_AppliedKinematic) {
            body->m_Velocity = ToGlm(body->m_Body->getLinearVelocity());
            body->m_AngularVelocity = ToGlm(body->m_Body->getAngularVelocity());
        }
        btCompoundShape& compound = *body->m_Compound;
        while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
        body->m_Body->setCollisionShape(&compound); // never left pointing at a collider's shape
        body->m_Solids.clear();
        body->m_Triggers.clear();
        body->m_Physics = nullptr;
        body->m_Slot = -1;
        body->m_PendingSlot = -1;
    }
    m_PendingBodies.clear();
    for (Collider* collider : m_Colliders) {
        if (collider->m_Object) m_Dynamics->removeCollisionObject(collider->m_Object.get());
        collider->m_Object.reset();
        collider->m_Shape.reset();
        collider->m_Body = nullptr;
        collider->m_ChildIndex = -1;
        collider->m_Physics = nullptr;
        collider->m_Slot = -1;
    }
    m_Bodies.clear();
    m_Colliders.clear();
    m_Dynamics.reset();
    m_Broadphase->getOverlappingPairCache()->setOverlapFilterCallback(nullptr);
}

void PhysicsWorld::WarnMissing(const Component& component) {
    static bool warned = false;
    if (warned) return;
    warned = true;
    Log::Warning("No PhysicsWorld in this world: physics components do nothing until one is made", &component);
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    m_Gravity = gravity;
    m_Dynamics->setGravity(ToBt(gravity));
    for (Rigidbody* body : m_Bodies) {
        if (!body->m_AppliedGravity) continue;
        body->m_Body->setGravity(ToBt(gravity));
        if (!body->m_AppliedKinematic) body->m_Body->activate(true);
    }
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        Log::Error("SetLayerCollision: layers are 0 to 31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    const uint32_t bitA = 1u << a, bitB = 1u << b;
    if (collide) {
        m_LayerMatrix[size_t(a)] |= bitB;
        m_LayerMatrix[size_t(b)] |= bitA;
    } else {
        m_LayerMatrix[size_t(a)] &= ~bitB;
        m_LayerMatrix[size_t(b)] &= ~bitA;
    }
    RefreshAllProxies();
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
    return (m_LayerMatrix[size_t(a)] >> b) & 1u;
}

void PhysicsWorld::RefreshAllProxies() {
    // Pairs are only judged when they start; judge them all again.
    for (Collider* c : m_Colliders)
        if (c->m_Object) m_Dynamics->refreshBroadphaseProxy(c->m_Object.get());
    for (Rigidbody* body : m_Bodies) {
        if (!body->m_InWorld) continue;
        m_Dynamics->refreshBroadphaseProxy(body->m_Body.get());
        if (!body->m_AppliedKinematic) body->m_Body->activate(true);
    }
}

bool PhysicsWorld::ShouldPair(const btCollisionObject& a, const btCollisionObject& b) const {
    if (!LayersCollide(a.getUserIndex2(), b.getUserIndex2())) return false;
    struct Side {
        const Rigidbody* body = nullptr;
        bool trigger = false;
        bool valid = false;
    };
    auto describe = [](const btCollisionObject& o) {
        Side side;
        if (o.getUserIndex() == kBodyObject) {
            side.body = static_cast<const Rigidbody*>(o.getUserPointer());
            side.valid = !side.body->m_Solids.empty(); // a body with triggers only touches through them
        } else if (o.getUserIndex() == kColliderObject) {
            const auto* c = static_cast<const Collider*>(o.getUserPointer());
            side.body = c->m_Body;
            side.trigger = c->m_AppliedTrigger;
            side.valid = true;
        }
        return side;
    };
    const Side sa = describe(a), sb = describe(b);
    if (!sa.valid || !sb.valid) return false;
    if (sa.body && sa.body == sb.body) return false; // parts of one body never meet
    if (sa.trigger || sb.trigger) return sa.body || sb.body;
    // Two solids: contacts only matter when something can be pushed.
    return (sa.body && !sa.body->m_AppliedKinematic) || (sb.body && !sb.body->m_AppliedKinematic);
}

// ================================================================ 2. membership and representation

void PhysicsWorld::AddCollider(Collider& c) {
    if (c.m_Physics) return;
    c.m_Physics = this;
    c.m_Slot = static_cast<int32_t>(m_Colliders.size());
    m_Colliders.push_back(&c);
    Attach(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.m_Physics != this) return;
    Detach(c, true);
    const auto slot = static_cast<size_t>(c.m_Slot);
    m_Colliders[slot] = m_Colliders.back();
    m_Colliders[slot]->m_Slot = static_cast<int32_t>(slot);
    m_Colliders.pop_back();
    c.m_Physics = nullptr;
    c.m_Slot = -1;
    // Leaving while touching something is not an exit: its pairs are dropped from the last step's
    // before they are compared, all departures in one pass (a search per collider would make
    // unloading many of them quadratic).
    if (!m_PreviousPairs.empty()) m_DepartedColliders.push_back(c.HandleIndex());
}

void PhysicsWorld::AddBody(Rigidbody& r) {
    if (r.m_Physics) return;
    r.m_Physics = this;
    r.m_Slot = static_cast<int32_t>(m_Bodies.size());
    m_Bodies.push_back(&r);
    if (!r.m_Body) {
        // No tree over a handful of children: it would allocate on every query.
        r.m_Compound = std::make_unique<btCompoundShape>(false, 0);
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, r.m_Compound.get());
        r.m_Body = std::make_unique<btRigidBody>(info);
    }
    btRigidBody& rb = *r.m_Body;
    rb.setUserIndex(kBodyObject);
    rb.setUserPointer(&r);
    rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY); // gravity is set per body (useGravity)
    rb.setFriction(kFriction);
    rb.setSleepingThresholds(kSleepLinear, kSleepAngular);
    // Force every setting to be applied.
    r.m_AppliedMass = -1.0f;
    r.m_AppliedKinematic = !r.isKinematic;
    r.m_AppliedGravity = !r.useGravity;
    r.m_AppliedDrag = r.m_AppliedAngularDrag = r.m_AppliedStep = -1.0f;
    r.m_AppliedConstraints = ~r.constraints;
    r.m_AppliedLayer = -1;
    r.m_FramePosition = glm::vec3(0.0f);
    r.m_FrameRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    ApplyBodySettings(r, m_World->GetClock().FixedDeltaTime());
    rb.setLinearVelocity(r.isKinematic ? btVector3(0, 0, 0) : ToBt(r.m_Velocity) * rb.getLinearFactor());
    rb.setAngularVelocity(r.isKinematic ? btVector3(0, 0, 0) : ToBt(r.m_AngularVelocity) * rb.getAngularFactor());

    // Colliders below it that move with it from now on.
    std::vector<Collider*>& below = m_ScratchColliders;
    below.clear();
    r.GetGameObject().GetComponentsInChildren(below);
    for (Collider* c : below)
        if (c->m_Physics == this && c->m_Body != &r && FindBody(*c) == &r) Reattach(*c);
    if (!r.m_InWorld && r.m_PendingSlot < 0) RebuildBody(r); // no collider: it still falls
}

void PhysicsWorld::RemoveBody(Rigidbody& r) {
    if (r.m_Physics != this) return;
    btRigidBody& rb = *r.m_Body;
    if (!r.m_AppliedKinematic) {
        r.m_Velocity = ToGlm(rb.getLinearVelocity());
        r.m_AngularVelocity = ToGlm(rb.getAngularVelocity());
    }
    if (r.m_InWorld) {
        WakeTouching(rb);
        m_Dynamics->removeRigidBody(&rb);
        r.m_InWorld = false;
    }
    if (r.m_PendingSlot >= 0) {
        m_PendingBodies[static_cast<size_t>(r.m_PendingSlot)] = nullptr;
        r.m_PendingSlot = -1;
    }
    btCompoundShape& compound = *r.m_Compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    rb.setCollisionShape(&compound); // the colliders' shapes go away below

    const auto slot = static_cast<size_t>(r.m_Slot);
    m_Bodies[slot] = m_Bodies.back();
    m_Bodies[slot]->m_Slot = static_cast<int32_t>(slot);
    m_Bodies.pop_back();
    r.m_Physics = nullptr;
    r.m_Slot = -1;
    r.m_HasMovePosition = r.m_HasMoveRotation = false;
    r.m_PendingVelocity = r.m_PendingImpulse = r.m_PendingAngularVelocity = r.m_PendingAngularImpulse = glm::vec3(0.0f);

    // Its colliders stay in the simulation: static now, or with a body further up. Those about to
    // leave too (their object is going inactive or away) are only let go of: an object being destroyed
    // takes its components out one by one, and its colliders would otherwise go in as static ones
    // just before they leave.
    std::vector<Collider*>& moving = m_ScratchColliders;
    moving.assign(r.m_Solids.begin(), r.m_Solids.end());
    moving.insert(moving.end(), r.m_Triggers.begin(), r.m_Triggers.end());
    r.m_Solids.clear();
    r.m_Triggers.clear();
    for (Collider* c : moving) {
        c->m_ChildIndex = -1;
        Detach(*c, false);
        if (c->IsActiveAndEnabled() && !c->IsDestroyPending() && !c->GetGameObject().IsDestroyPending()) Attach(*c);
    }
}

Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    for (const GameObject* o = &c.GetGameObject(); o; o = o->Parent())
        for (auto& component : o->Components())
            if (auto* body = dynamic_cast<Rigidbody*>(component.get()); body && body->m_Physics == this) return body;
    return nullptr;
}

void PhysicsWorld::Attach(Collider& c) {
    Node& node = c.GetNode();
    c.Prepare();
    c.m_AppliedKey = c.Key();
    c.m_AppliedScale = node.LossyScale();
    c.m_AppliedTrigger = c.isTrigger;
    c.m_AppliedLayer = c.GetGameObject().Layer();
    Rigidbody* body = FindBody(c);
    c.m_Body = body;
    c.m_ChildIndex = -1;
    c.m_Shape = c.CreateShape(c.m_AppliedScale, body && !c.isTrigger);
    if (!c.m_Shape) return; // nothing to collide with yet (an empty mesh)

    if (body && !c.isTrigger) {
        body->m_Solids.push_back(&c);
        RebuildBody(*body);
        return;
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(c.m_Shape.get());
    object->setUserIndex(kColliderObject);
    object->setUserPointer(&c);
    object->setUserIndex2(c.m_AppliedLayer);
    object->setFriction(kFriction);
    int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    object->setCollisionFlags(flags);
    c.m_SyncedPosition = node.TransformPoint(c.Center());
    c.m_SyncedRotation = node.Rotation();
    const btTransform t = ToBt(c.m_SyncedPosition, c.m_SyncedRotation);
    object->setWorldTransform(t);
    object->setInterpolationWorldTransform(t);
    // A static collider sleeps: its pairs are looked at only while the other side is awake. A
    // trigger carried by a body follows it every step, so it stays awake.
    object->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (body) body->m_Triggers.push_back(&c);
    c.m_Object = std::move(object);
    m_Dynamics->addCollisionObject(c.m_Object.get());
    if (!body) WakeTouching(*c.m_Object);
}

void PhysicsWorld::Detach(Collider& c, bool rebuildBody) {
    if (c.m_Object) {
        if (!c.m_Body) WakeTouching(*c.m_Object);
        m_Dynamics->removeCollisionObject(c.m_Object.get());
        c.m_Object.reset();
    }
    if (Rigidbody* body = c.m_Body) {
        std::erase(body->m_Triggers, &c);
        auto it = std::find(body->m_Solids.begin(), body->m_Solids.end(), &c);
        if (it != body->m_Solids.end()) {
            body->m_Solids.erase(it);
            if (rebuildBody) RebuildBody(*body); // the compound must let go of the shape first
        }
    }
    c.m_Body = nullptr;
    c.m_ChildIndex = -1;
    c.m_Shape.reset();
}

void PhysicsWorld::RelativePose(const Collider& c, const Rigidbody& body, glm::vec3& position, glm::quat& rotation) const {
    const Node& node = c.GetNode();
    const Node& bodyNode = body.GetNode();
    const glm::quat inverse = glm::inverse(bodyNode.Rotation());
    position = inverse * (node.TransformPoint(c.Center()) - bodyNode.Position());
    rotation = glm::normalize(inverse * node.Rotation());
}

void PhysicsWorld::RebuildBody(Rigidbody& r) {
    btRigidBody& rb = *r.m_Body;
    if (r.m_InWorld) {
        // Its shape changes: what rests on it must look again (the collider that held it up may be
        // the one leaving).
        WakeTouching(rb);
        m_Dynamics->removeRigidBody(&rb);
        r.m_InWorld = false;
    }
    btCompoundShape& compound = *r.m_Compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);

    // The centre of mass is where the colliders' volumes balance.
    glm::vec3 centre(0.0f);
    float total = 0.0f;
    for (Collider* c : r.m_Solids) {
        RelativePose(*c, r, c->m_SyncedPosition, c->m_SyncedRotation);
        const float volume = std::max(c->Volume(), 1e-9f);
        centre += c->m_SyncedPosition * volume;
        total += volume;
    }
    if (total > 0.0f) centre /= total;
    r.m_FramePosition = centre;
    r.m_FrameRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    if (r.m_Solids.size() == 1) {
        // One collider: the body carries its shape itself, which spares the compound's per-pair
        // bookkeeping (the compound allocates whenever a new pair starts).
        Collider* c = r.m_Solids.front();
        r.m_FrameRotation = c->m_SyncedRotation;
        c->m_ChildIndex = 0;
        rb.setCollisionShape(c->m_Shape.get());
    } else {
        for (size_t i = 0; i < r.m_Solids.size(); ++i) {
            Collider* c = r.m_Solids[i];
            compound.addChildShape(ToBt(c->m_SyncedPosition - centre, c->m_SyncedRotation), c->m_Shape.get());
            c->m_ChildIndex = static_cast<int32_t>(i);
        }
        rb.setCollisionShape(&compound);
    }
    ApplyMass(r);
    PlaceBodyAtNode(r, true);
    // In it goes before the next step or query, once, however many colliders join it meanwhile (a
    // spawned object enables its body and then each collider).
    if (r.m_PendingSlot < 0) {
        r.m_PendingSlot = static_cast<int32_t>(m_PendingBodies.size());
        m_PendingBodies.push_back(&r);
    }
}

void PhysicsWorld::InsertBody(Rigidbody& r) {
    m_Dynamics->addRigidBody(r.m_Body.get());
    r.m_InWorld = true;
    ++m_BodyInsertions;
}

void PhysicsWorld::InsertPendingBodies() {
    if (m_PendingBodies.empty()) return;
    for (Rigidbody* body : m_PendingBodies) {
        if (!body) continue;
        body->m_PendingSlot = -1;
        if (body->m_InWorld) continue;
        // Where its node is now: an object spawned and then placed would otherwise go in where it was
        // spawned, pairing with everything there for one step.
        PlaceBodyAtNode(*body, true);
        InsertBody(*body);
        if (!body->m_AppliedKinematic) body->m_Body->activate(true);
    }
    m_PendingBodies.clear();
}

void PhysicsWorld::ApplyMass(Rigidbody& r) {
    btRigidBody& rb = *r.m_Body;
    if (r.isKinematic) {
        rb.setMassProps(0.0f, btVector3(0, 0, 0));
        // setMassProps marks a massless body static; it is kinematic.
        rb.setCollisionFlags((rb.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
        rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        if (!(r.mass > 0.0f)) Log::Warning("Rigidbody mass must be positive; using a tiny mass", &r);
        const float mass = std::max(r.mass, 1e-7f);
        // Each collider carries mass in proportion to its volume; inertia about the centre of mass.
        btVector3 inertia(0, 0, 0);
        float total = 0.0f;
        for (Collider* c : r.m_Solids) total += std::max(c->Volume(), 1e-9f);
        if (r.m_Solids.empty()) {
            inertia = btVector3(1, 1, 1) * (mass / 6.0f);
        } else if (r.m_Solids.size() == 1) {
            r.m_Solids.front()->m_Shape->calculateLocalInertia(mass, inertia);
        } else {
            for (Collider* c : r.m_Solids) {
                const float part = mass * std::max(c->Volume(), 1e-9f) / total;
                btVector3 own;
                c->m_Shape->calculateLocalInertia(part, own);
                const glm::vec3 d = c->m_SyncedPosition - r.m_FramePosition;
                inertia += own + btVector3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y) * part;
            }
        }
        rb.setCollisionFlags(rb.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT |
                                                        btCollisionObject::CF_STATIC_OBJECT));
        rb.setMassProps(mass, inertia);
        rb.updateInertiaTensor();
        if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
        rb.activate(true);
    }
    r.m_AppliedMass = r.mass;
    r.m_AppliedKinematic = r.isKinematic;
}

void PhysicsWorld::ApplyBodySettings(Rigidbody& r, float dt) {
    btRigidBody& rb = *r.m_Body;
    if (r.isKinematic != r.m_AppliedKinematic || r.mass != r.m_AppliedMass) {
        // The simulation wants a body out of the world while its kind changes.
        const bool inWorld = r.m_InWorld;
        if (inWorld) {
            m_Dynamics->removeRigidBody(&rb);
            r.m_InWorld = false;
        }
        ApplyMass(r);
        if (inWorld) {
            PlaceBodyAtNode(r, true);
            InsertBody(r);
        }
    }
    if (r.useGravity != r.m_AppliedGravity) {
        rb.setGravity(r.useGravity ? ToBt(m_Gravity) : btVector3(0, 0, 0));
        r.m_AppliedGravity = r.useGravity;
        if (!r.m_AppliedKinematic) rb.activate(true);
    }
    if (r.drag != r.m_AppliedDrag || r.angularDrag != r.m_AppliedAngularDrag || dt != r.m_AppliedStep) {
        rb.setDamping(DampingFor(r.drag, dt), DampingFor(r.angularDrag, dt));
        r.m_AppliedDrag = r.drag;
        r.m_AppliedAngularDrag = r.angularDrag;
        r.m_AppliedStep = dt;
    }
    if (r.constraints != r.m_AppliedConstraints) {
        using C = RigidbodyConstraints;
        const C c = r.constraints;
        rb.setLinearFactor(Factors(c, C::FreezePositionX, C::FreezePositionY, C::FreezePositionZ));
        rb.setAngularFactor(Factors(c, C::FreezeRotationX, C::FreezeRotationY, C::FreezeRotationZ));
        r.m_AppliedConstraints = c;
        if (!r.m_AppliedKinematic) rb.activate(true);
    }
    const int layer = r.GetGameObject().Layer();
    if (layer != r.m_AppliedLayer) {
        rb.setUserIndex2(layer);
        r.m_AppliedLayer = layer;
        if (r.m_InWorld) m_Dynamics->refreshBroadphaseProxy(&rb);
    }
}

void PhysicsWorld::PlaceBodyAtNode(Rigidbody& r, bool teleport) {
    btRigidBody& rb = *r.m_Body;
    const Node& node = r.GetNode();
    r.m_SyncedPosition = node.Position();
    r.m_SyncedRotation = node.Rotation();
    const btTransform t = ToBt(r.m_SyncedPosition + r.m_SyncedRotation * r.m_FramePosition,
                               glm::normalize(r.m_SyncedRotation * r.m_FrameRotation));
    rb.setWorldTransform(t);
    // A kinematic body that is not teleported keeps its previous pose as the start of this step's
    // motion: the simulation turns the difference into the velocity it pushes with.
    if (teleport || !r.m_AppliedKinematic) rb.setInterpolationWorldTransform(t);
    if (r.m_InWorld) m_Dynamics->updateSingleAabb(&rb);
}

void PhysicsWorld::WakeTouching(const btCollisionObject& object) {
    if (m_Bodies.empty()) return;
    const auto* proxy = static_cast<const btDbvtProxy*>(object.getBroadphaseHandle());
    if (!proxy || !proxy->leaf) return;
    // The broadphase pairs objects whose boxes in its trees overlap: asking the trees for this object's
    // box finds the bodies by it without walking every pair there is. Its own pairing rules are not
    // asked, as the object is changing (a body losing the collider that held something up pairs with
    // nothing any more); waking a body that had nothing to do with it costs it one look.
    struct Waker : btBroadphaseAabbCallback {
        Waker(const PhysicsWorld& p, const btCollisionObject& o) : physics(p), self(o) {}
        bool process(const btBroadphaseProxy* other) override {
            auto* o = static_cast<btCollisionObject*>(other->m_clientObject);
            if (o != &self && IsBody(o) && physics.LayersCollide(self.getUserIndex2(), o->getUserIndex2())) o->activate();
            return true;
        }
        const PhysicsWorld& physics;
        const btCollisionObject& self;
    } waker(*this, object);
    m_Broadphase->aabbTest(proxy->leaf->volume.Mins(), proxy->leaf->volume.Maxs(), waker);
}

// ================================================================ 3. the step

void PhysicsWorld::FixedStep(World& world) { Step(world.GetClock().FixedDeltaTime()); }

void PhysicsWorld::EndFrame(World&) { ShowExactPoses(); }

void PhysicsWorld::LateFrame(World& world) {
    const Clock& clock = world.GetClock();
    const double step = clock.FixedDeltaTime();
    if (!(step > 0.0)) return;
    ShowInterpolatedPoses(static_cast<float>(std::clamp((clock.Time() - clock.FixedTime()) / step, 0.0, 1.0)));
}

bool PhysicsWorld::Interpolates(const Rigidbody& r) { return r.interpolate && !r.m_AppliedKinematic; }

void PhysicsWorld::ShowInterpolatedPoses(float fraction) {
    for (Rigidbody* body : m_Bodies) {
        Rigidbody& r = *body;
        if (!Interpolates(r) || !r.m_HasStep || r.m_Shown) continue;
        Node& node = r.GetNode();
        // What game code did to the node since the step (a contact call's move) stays on top.
        r.m_ExactPosition = node.Position();
        r.m_ExactRotation = node.Rotation();
        const glm::vec3 between = glm::mix(r.m_StepFromPosition, r.m_StepToPosition, fraction);
        const glm::quat turn = glm::slerp(r.m_StepFromRotation, r.m_StepToRotation, fraction) * glm::inverse(r.m_StepToRotation);
        node.SetPositionAndRotation(r.m_ExactPosition + (between - r.m_StepToPosition),
                                    glm::normalize(turn * r.m_ExactRotation));
        r.m_ShownPosition = node.Position();
        r.m_ShownRotation = node.Rotation();
        r.m_Shown = true;
    }
}

void PhysicsWorld::ShowExactPoses() {
    for (Rigidbody* body : m_Bodies) {
        Rigidbody& r = *body;
        if (!r.m_Shown) continue;
        r.m_Shown = false;
        Node& node = r.GetNode();
        const glm::vec3 p = node.Position();
        const glm::quat q = node.Rotation();
        if (p == r.m_ShownPosition && q == r.m_ShownRotation) {
            node.SetPositionAndRotation(r.m_ExactPosition, r.m_ExactRotation);
        } else {
            // Game code moved the node from the shown pose: the same move from the exact one.
            node.SetPositionAndRotation(r.m_ExactPosition + (p - r.m_ShownPosition),
                                        glm::normalize(q * glm::inverse(r.m_ShownRotation) * r.m_ExactRotation));
        }
    }
}

void PhysicsWorld::Step(float dt) {
    if (m_Stepping) {
        Log::Error("PhysicsWorld::Step called from a contact call; the step is already running");
        return;
    }
    if (!(dt > 0.0f)) return;
    m_Stepping = true;
    ShowExactPoses();
    SyncColliderShapes();
    InsertPendingBodies();
    SyncBodies(dt);
    for (Rigidbody* body : m_Bodies) {
        if (!Interpolates(*body)) continue;
        body->m_StepFromPosition = body->GetNode().Position();
        body->m_StepFromRotation = body->GetNode().Rotation();
    }
    SyncColliderPoses();
    ForgetTriggerContacts();
    // Exactly one internal step of dt, whatever dt is: the same inputs give the same motion.
    m_Dynamics->stepSimulation(dt, 0, dt);
    WriteBack();
    for (Rigidbody* body : m_Bodies) {
        if (!Interpolates(*body)) continue;
        body->m_StepToPosition = body->GetNode().Position();
        body->m_StepToRotation = body->GetNode().Rotation();
        body->m_HasStep = true;
    }
    GatherPairs();
    CompareAndQueueEvents();
    DeliverEvents();
    m_Stepping = false;
}

void PhysicsWorld::SyncTransforms() {
    SyncColliderShapes();
    InsertPendingBodies();
    for (Rigidbody* body : m_Bodies) {
        ApplyBodySettings(*body, m_World->GetClock().FixedDeltaTime());
        const Node& node = body->GetNode();
        if (node.Position() != body->m_SyncedPosition || node.Rotation() != body->m_SyncedRotation) {
            PlaceBodyAtNode(*body, !body->m_AppliedKinematic);
            if (!body->m_AppliedKinematic) body->m_Body->activate(true);
        }
    }
    SyncColliderPoses();
}

void PhysicsWorld::SyncColliderShapes() {
    // A rebuild keeps the collider's place in the list, so the walk is safe.
    for (size_t i = 0; i < m_Colliders.size(); ++i) {
        Collider& c = *m_Colliders[i];
        c.Prepare();
        if (c.Key() != c.m_AppliedKey || c.isTrigger != c.m_AppliedTrigger || c.GetNode().LossyScale() != c.m_AppliedScale) {
            Reattach(c);
            continue;
        }
        const int layer = c.GetGameObject().Layer();
        if (layer != c.m_AppliedLayer) {
            c.m_AppliedLayer = layer;
            if (c.m_Object) {
                c.m_Object->setUserIndex2(layer);
                m_Dynamics->refreshBroadphaseProxy(c.m_Object.get());
            }
        }
    }
}

void PhysicsWorld::SyncBodies(float dt) {
    for (Rigidbody* body : m_Bodies) {
        Rigidbody& r = *body;
        ApplyBodySettings(r, dt);
        btRigidBody& rb = *r.m_Body;
        Node& node = r.GetNode();
        if (r.m_HasMovePosition || r.m_HasMoveRotation) {
            node.SetPositionAndRotation(r.m_HasMovePosition ? r.m_MovePosition : node.Position(),
                                        r.m_HasMoveRotation ? r.m_MoveRotation : node.Rotation());
            // A kinematic body sweeps to its target; a dynamic one is placed there.
            if (r.m_AppliedKinematic) {
                PlaceBodyAtNode(r, false);
            } else {
                PlaceBodyAtNode(r, true);
                rb.activate(true);
            }
            r.m_HasMovePosition = r.m_HasMoveRotation = false;
        } else if (node.Position() != r.m_SyncedPosition || node.Rotation() != r.m_SyncedRotation) {
            // Moved by game code: a teleport.
            PlaceBodyAtNode(r, true);
            if (!r.m_AppliedKinematic) rb.activate(true);
        }
        if (r.m_AppliedKinematic) continue;
        const glm::vec3 dv = r.m_PendingVelocity + r.m_PendingImpulse * rb.getInvMass();
        const glm::vec3 dw = r.m_PendingAngularVelocity + ToGlm(rb.getInvInertiaTensorWorld() * ToBt(r.m_PendingAngularImpulse));
        if (dv != glm::vec3(0.0f) || dw != glm::vec3(0.0f)) rb.activate(true);
        r.m_PendingVelocity = r.m_PendingImpulse = r.m_PendingAngularVelocity = r.m_PendingAngularImpulse = glm::vec3(0.0f);
        // Frozen axes keep no velocity, whoever set it.
        rb.setLinearVelocity((rb.getLinearVelocity() + ToBt(dv)) * rb.getLinearFactor());
        rb.setAngularVelocity((rb.getAngularVelocity() + ToBt(dw)) * rb.getAngularFactor());
    }
}

void PhysicsWorld::SyncColliderPoses() {
    for (Collider* collider : m_Colliders) {
        Collider& c = *collider;
        if (c.m_Object) {
            const Node& node = c.GetNode();
            const glm::vec3 p = node.TransformPoint(c.Center());
            const glm::quat q = node.Rotation();
            if (p == c.m_SyncedPosition && q == c.m_SyncedRotation) continue;
            c.m_SyncedPosition = p;
            c.m_SyncedRotation = q;
            // Bodies asleep against a static collider that moved must look again: those by it where
            // it was and those by it where it is now.
            if (!c.m_Body) WakeTouching(*c.m_Object);
            const btTransform t = ToBt(p, q);
            c.m_Object->setWorldTransform(t);
            c.m_Object->setInterpolationWorldTransform(t);
            m_Dynamics->updateSingleAabb(c.m_Object.get());
            if (!c.m_Body) WakeTouching(*c.m_Object);
        } else if (Rigidbody* body = c.m_Body; body && c.m_ChildIndex >= 0 && &c.GetGameObject() != &body->GetGameObject()) {
            // A collider on a child object moves within its body when the child's node moves.
            glm::vec3 p;
            glm::quat q;
            RelativePose(c, *body, p, q);
            if (glm::distance(p, c.m_SyncedPosition) <= 1e-5f && std::abs(glm::dot(q, c.m_SyncedRotation)) >= 1.0f - 1e-6f)
                continue;
            c.m_SyncedPosition = p;
            c.m_SyncedRotation = q;
            if (body->m_Solids.size() == 1) {
                body->m_FramePosition = p;
                body->m_FrameRotation = q;
                PlaceBodyAtNode(*body, true);
            } else {
                body->m_Compound->updateChildTransform(c.m_ChildIndex, ToBt(p - body->m_FramePosition, q), true);
            }
            if (!body->m_AppliedKinematic) body->m_Body->activate(true);
        }
    }
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* body : m_Bodies) {
        Rigidbody& r = *body;
        btRigidBody& rb = *r.m_Body;
        if (r.m_AppliedKinematic || !rb.isActive()) continue;
        const btTransform& t = rb.getWorldTransform();
        const glm::quat q = glm::normalize(ToGlm(t.getRotation()) * glm::inverse(r.m_FrameRotation));
        Node& node = r.GetNode();
        node.SetPositionAndRotation(ToGlm(t.getOrigin()) - q * r.m_FramePosition, q);
        r.m_SyncedPosition = node.Position();
        r.m_SyncedRotation = node.Rotation();
        // Queries before the next step see the body where it is now.
        m_Dynamics->updateSingleAabb(&rb);
        for (Collider* c : r.m_Triggers) {
            if (!c->m_Object) continue;
            const Node& triggerNode = c->GetNode();
            c->m_SyncedPosition = triggerNode.TransformPoint(c->Center());
            c->m_SyncedRotation = triggerNode.Rotation();
            const btTransform tt = ToBt(c->m_SyncedPosition, c->m_SyncedRotation);
            c->m_Object->setWorldTransform(tt);
            c->m_Object->setInterpolationWorldTransform(tt);
            m_Dynamics->updateSingleAabb(c->m_Object.get());
        }
    }
}

} // namespace engine
