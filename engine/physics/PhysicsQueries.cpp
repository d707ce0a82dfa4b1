// Queries of the physics world: ray casts, sphere casts and sphere overlaps.
#include "engine/core/GameObject.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <algorithm>
#include <btBulletDynamicsCommon.h>
#include <cmath>

namespace engine {

using bullet::kBodyObject;
using bullet::kColliderObject;
using bullet::ToBt;
using bullet::ToGlm;

// Turns the caller's choice into the yes or no the callbacks work with. UseGlobal leaves the
// switch and falls through to the world's own setting.
bool PhysicsWorld::HitTriggers(QueryTriggers triggers) const {
    switch (triggers) {
    case QueryTriggers::Ignore: return false;
    case QueryTriggers::Collide: return true;
    case QueryTriggers::UseGlobal: break;
    }
    return m_QueriesHitTriggers;
}

// The final say on one collider. The layer is read live from the object, while the trigger state
// is the one last applied to the simulation, so a changed isTrigger counts only once the shapes
// have been synced.
bool PhysicsWorld::Accepts(const Collider& c, LayerMask mask, bool hitTriggers) const {
    return c.m_Physics == this && mask.Contains(c.GetGameObject().Layer()) && (hitTriggers || !c.m_AppliedTrigger);
}

// A coarse test per simulation object, made before any shape is tested. A body passes if a single
// one of its solids does, so the result callbacks must still ask Accepts about the collider
// actually hit.
bool PhysicsWorld::MayAccept(const btCollisionObject& o, LayerMask mask, bool hitTriggers) const {
    if (o.getUserIndex() == kColliderObject) return Accepts(*static_cast<const Collider*>(o.getUserPointer()), mask, hitTriggers);
    if (o.getUserIndex() == kBodyObject) {
        // Only bodies with a collider the query takes are worth the simulation's detailed test (a
        // character's probes would otherwise test its own body every time).
        for (const Collider* solid : static_cast<const Rigidbody*>(o.getUserPointer())->m_Solids)
            if (Accepts(*solid, mask, hitTriggers)) return true;
    }
    return false;
}

// Finds the pose of the collider's shape in the world. Triggers and static colliders have an
// object of their own; a solid on a body is placed by that body. False means the collider has no
// shape in the simulation, as with an empty mesh.
bool PhysicsWorld::ShapeFrame(const Collider& c, btTransform& frame) const {
    if (c.m_Object) {
        frame = c.m_Object->getWorldTransform();
        return true;
    }
    if (c.m_Body && c.m_ChildIndex >= 0) {
        frame = c.m_Body->m_Body->getWorldTransform();
        // A lone solid is the body's shape itself, so the body's transform is already the shape's.
        // Only with two or more is there a compound child to add.
        if (c.m_Body->m_Solids.size() > 1) frame = frame * c.m_Body->m_Compound->getChildTransform(c.m_ChildIndex);
        return true;
    }
    return false;
}

// Infinity stands for "no exact distance", so the callers' tests for starting inside a collider
// never reject a shape that cannot answer.
float PhysicsWorld::SignedDistanceTo(const Collider& c, const glm::vec3& worldPoint) const {
    btTransform frame;
    float distance = kInfinity;
    glm::vec3 normal;
    if (!ShapeFrame(c, frame) || !c.Distance(ToGlm(frame.invXform(ToBt(worldPoint))), distance, normal))
        return kInfinity;
    return distance;
}

// Replaces the distance, normal and point in hit with exact ones for a sphere of the given radius
// (0 for a ray) moving along the unit vector dir. True with hit untouched means the estimate
// stands; false means the exact path reaches nothing within limit and the hit must be dropped. The
// callers have already refused starts inside the shape, which the halving below relies on.
bool PhysicsWorld::RefineHit(const Collider& c, const glm::vec3& origin, const glm::vec3& dir, float radius, float limit,
                             RaycastHit& hit) const {
    // The simulation's convex casts stop within about a centimetre of the surface and estimate the
    // normal; shapes with an exact distance get the exact answer by marching along the ray, each
    // step as long as the gap (never past the surface), from a point safely before the estimate.
    btTransform frame;
    if (!ShapeFrame(c, frame)) return true;
    const glm::vec3 o = ToGlm(frame.invXform(ToBt(origin)));
    // The basis is a pure rotation, so its transpose is its inverse and d keeps unit length: a
    // distance along the local ray equals one in the world.
    const glm::vec3 d = ToGlm(frame.getBasis().transpose() * ToBt(dir));
    float distance;
    glm::vec3 normal;
    if (!c.Distance(o, distance, normal)) return true;
    // Backs off 5 cm plus a thousandth of the distance, but not behind the start. For a sphere of
    // radius 0.5 heading straight at a plane 3 away, an estimate of 2.49 gives t = 2.43751; the
    // gap there is 3 - 2.43751 - 0.5 = 0.06249, and one step lands on 2.5.
    float t = std::max(0.0f, hit.distance - (0.05f + 1e-3f * hit.distance));
    c.Distance(o + d * t, distance, normal);
    if (distance - radius < 0.0f) {
        // The estimate was late: halve the span from the start, which is outside.
        float lo = 0.0f, hi = t;
        // Keeps lo clear of the surface and hi past it; forty halvings shrink the span to the
        // limit of float precision.
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            c.Distance(o + d * mid, distance, normal);
            (distance - radius < 0.0f ? hi : lo) = mid;
        }
        // Takes the clear side, then measures again, since the last midpoint tried may have been
        // on the other side and left its distance and normal behind.
        t = lo;
        c.Distance(o + d * t, distance, normal);
    } else {
        // Steps shrink as the gap closes. The cap on steps ends a ray that runs almost parallel to
        // a surface, and passing the limit means the estimate was a miss.
        for (int i = 0; i < 64 && distance - radius > 1e-6f; ++i) {
            t += distance - radius;
            if (t > limit) return false;
            c.Distance(o + d * t, distance, normal);
        }
    }
    if (std::abs(distance - radius) > 1e-4f) return true; // a grazing touch that did not settle: keep the estimate
    if (t > limit) return false;
    const glm::vec3 worldNormal = glm::normalize(ToGlm(frame.getBasis() * ToBt(normal)));
    hit.distance = t;
    hit.normal = worldNormal;
    // The sphere's centre is at distance t; the point it touches lies one radius back against the
    // normal. With radius 0 both are the same point.
    hit.point = origin + dir * t - worldNormal * radius;
    return true;
}

float PhysicsWorld::QueryLength(const glm::vec3& origin, float maxDistance) const {
    // An unlimited query ends where the last collider does: the cast stays short enough to be precise.
    btVector3 lo, hi;
    m_Broadphase->getBroadphaseAabb(lo, hi);
    // Takes the farther face of the bounds on each axis, which together give the farthest corner.
    // With bounds from -10 to 10 and an origin of (0, 5, 0) that is (10, 15, 10), about 20.6 long,
    // so the cast is cut at about 21.6.
    const glm::vec3 far = glm::max(glm::abs(origin - ToGlm(lo)), glm::abs(origin - ToGlm(hi)));
    return std::min(maxDistance, glm::length(far) + 1.0f);
}

// Receives the hits of one ray. With a hits list it collects one per collider; without one it
// keeps the nearest in best. Distances are fractions of length inside the simulation and metres in
// RaycastHit.
struct PhysicsWorld::RayQuery : btCollisionWorld::RayResultCallback {
    RayQuery(const PhysicsWorld& p, const glm::vec3& from, const glm::vec3& direction, float length, LayerMask m,
             bool triggers, std::vector<RaycastHit>* all)
        : physics(p), origin(from), dir(direction), length(length), mask(m), hitTriggers(triggers), hits(all) {
        // Makes triangle meshes report front faces only, in keeping with the one-sided triangles
        // of MeshCollider.
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return physics.MayAccept(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers);
    }
    // The returned fraction tells the simulation how far along the ray hits still matter. A
    // refused hit returns it unchanged, so that a collider behind the refused one can still be
    // found.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // On a compound body this index is the child that was hit, which ColliderOf maps to a
        // solid. A body with a single solid needs no index.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = physics.ColliderOf(r.m_collisionObject, child);
        if (!c || !physics.Accepts(*c, mask, hitTriggers)) return m_closestHitFraction;
        if (physics.SignedDistanceTo(*c, origin) < 0.0f) return m_closestHitFraction; // the ray starts inside it
        glm::vec3 normal = ToGlm(normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        const float n = glm::length(normal);
        if (n > 0.0f) normal /= n;
        RaycastHit hit{origin + dir * (r.m_hitFraction * length), normal, r.m_hitFraction * length, c,
                       c->AttachedRigidbody(), &c->GetGameObject()};
        if (!physics.RefineHit(*c, origin, dir, 0.0f, length, hit)) return m_closestHitFraction;
        const float distance = hit.distance;
        const float fraction = distance / length;
        m_collisionObject = r.m_collisionObject;
        if (hits) {
            // One hit per collider (a mesh reports each triangle it crosses): keep the nearest.
            for (RaycastHit& h : *hits) {
                if (h.collider != c) continue;
                if (distance < h.distance) h = hit;
                return m_closestHitFraction;
            }
            // The closest fraction stays as it was here: lowering it would cut off the colliders
            // farther along that the list is meant to hold.
            hits->push_back(hit);
            return m_closestHitFraction;
        }
        // Compares the refined distance, not the estimate, as refining can change which of two
        // close hits is nearer. A hit 5 along a ray of 20 sets the fraction to 0.25, and the
        // simulation then skips what lies beyond.
        if (fraction < m_closestHitFraction) {
            m_closestHitFraction = fraction;
            best = hit;
            found = true;
        }
        return m_closestHitFraction;
    }

    const PhysicsWorld& physics;
    glm::vec3 origin, dir;
    float length;
    LayerMask mask;
    bool hitTriggers;
    std::vector<RaycastHit>* hits;
    RaycastHit best;
    bool found = false;
};

// The direction may have any length above a millionth; distances are measured along its unit
// vector. On a miss hit is left untouched.
bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           LayerMask mask, QueryTriggers triggers) {
    const float length2 = glm::dot(direction, direction);
    // Written as negated comparisons so that NaN is refused along with zero and negative values.
    if (!(length2 > 1e-12f) || !(maxDistance > 0.0f)) return false;
    const glm::vec3 dir = direction / std::sqrt(length2);
    // Must come before QueryLength: a body still waiting to go in is missing from the broadphase,
    // so the ray could neither hit it nor be made long enough to reach it.
    InsertPendingBodies();
    const float length = QueryLength(origin, maxDistance);
    RayQuery query(*this, origin, dir, length, mask, HitTriggers(triggers), nullptr);
    m_Dynamics->rayTest(ToBt(origin), ToBt(origin + dir * length), query);
    if (!query.found) return false;
    hit = query.best;
    return true;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
    RaycastHit ignored;
    return Raycast(origin, direction, ignored, maxDistance, mask, triggers);
}

// Returns the number of hits, nearest first, one per collider. The list is emptied even when the
// arguments are refused.
int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, std::vector<RaycastHit>& hits,
                             float maxDistance, LayerMask mask, QueryTriggers triggers) {
    hits.clear();
    const float length2 = glm::dot(direction, direction);
    if (!(length2 > 1e-12f) || !(maxDistance > 0.0f)) return 0;
    const glm::vec3 dir = direction / std::sqrt(length2);
    InsertPendingBodies();
    const float length = QueryLength(origin, maxDistance);
    RayQuery query(*this, origin, dir, length, mask, HitTriggers(triggers), &hits);
    m_Dynamics->rayTest(ToBt(origin), ToBt(origin + dir * length), query);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return static_cast<int>(hits.size());
}

// The sphere counterpart of RayQuery, keeping only the nearest hit. Its origin and distances refer
// to the sphere's centre.
struct PhysicsWorld::SweepQuery : btCollisionWorld::ConvexResultCallback {
    SweepQuery(const PhysicsWorld& p, const glm::vec3& from, const glm::vec3& direction, float r, float length, LayerMask m,
               bool triggers)
        : physics(p), origin(from), dir(direction), radius(r), length(length), mask(m), hitTriggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return physics.MayAccept(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = physics.ColliderOf(r.m_hitCollisionObject, child);
        if (!c || !physics.Accepts(*c, mask, hitTriggers)) return m_closestHitFraction;
        // Colliders the sphere overlaps where it starts are not reported.
        if (!(r.m_hitFraction > 0.0f) || physics.SignedDistanceTo(*c, origin) < radius) return m_closestHitFraction;
        glm::vec3 normal = ToGlm(normalInWorldSpace ? r.m_hitNormalLocal
                                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal);
        const float n = glm::length(normal);
        if (n > 0.0f) normal /= n;
        // Despite its name, the hit point arrives in world space. It stays in the result only when
        // RefineHit keeps the estimate.
        RaycastHit hit{ToGlm(r.m_hitPointLocal), normal, r.m_hitFraction * length, c, c->AttachedRigidbody(),
                       &c->GetGameObject()};
        if (!physics.RefineHit(*c, origin, dir, radius, length, hit)) return m_closestHitFraction;
        const float fraction = hit.distance / length;
        if (fraction >= m_closestHitFraction) return m_closestHitFraction;
        m_closestHitFraction = fraction;
        best = hit;
        found = true;
        return m_closestHitFraction;
    }

    const PhysicsWorld& physics;
    glm::vec3 origin, dir;
    float radius, length;
    LayerMask mask;
    bool hitTriggers;
    RaycastHit best;
    bool found = false;
};

bool PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                              float maxDistance, LayerMask mask, QueryTriggers triggers) {
    // A radius of zero, below zero or NaN becomes a plain ray.
    if (!(radius > 0.0f)) return Raycast(origin, direction, hit, maxDistance, mask, triggers);
    const float length2 = glm::dot(direction, direction);
    if (!(length2 > 1e-12f) || !(maxDistance > 0.0f)) return false;
    const glm::vec3 dir = direction / std::sqrt(length2);
    InsertPendingBodies();
    // The sphere's centre may need to travel a radius more than a ray would, but never beyond what
    // the caller asked for.
    const float length = std::min(maxDistance, QueryLength(origin, kInfinity) + radius);
    // One sphere shape is shared with OverlapSphere and keeps the last radius given to it, so each
    // query sets its own before use.
    m_QuerySphere->setUnscaledRadius(radius);
    SweepQuery query(*this, origin, dir, radius, length, mask, HitTriggers(triggers));
    const btQuaternion identity(0, 0, 0, 1);
    m_Dynamics->convexSweepTest(m_QuerySphere.get(), btTransform(identity, ToBt(origin)),
                                btTransform(identity, ToBt(origin + dir * length)), query, 0.0f);
    if (!query.found) return false;
    hit = query.best;
    return true;
}

// Collects the colliders in contact with the query object. The values it returns carry no distance
// to narrow the search, so every contact gets looked at.
struct PhysicsWorld::OverlapQuery : btCollisionWorld::ContactResultCallback {
    OverlapQuery(const PhysicsWorld& p, const btCollisionObject& q, LayerMask m, bool triggers, std::vector<Collider*>& out)
        : physics(p), query(q), mask(m), hitTriggers(triggers), found(out) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return physics.MayAccept(*static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, hitTriggers);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        // The simulation may hand over the pair in either order, so the other side and its child
        // index are picked by finding which one is the query object.
        const bool queryFirst = a->getCollisionObject() == &query;
        Collider* c = physics.ColliderOf(queryFirst ? b->getCollisionObject() : a->getCollisionObject(),
                                         queryFirst ? indexB : indexA);
        if (!c || !physics.Accepts(*c, mask, hitTriggers)) return 0.0f;
        // A collider can touch at several points, each reported on its own; the search keeps it in
        // the list once.
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0.0f;
    }

    const PhysicsWorld& physics;
    const btCollisionObject& query;
    LayerMask mask;
    bool hitTriggers;
    std::vector<Collider*>& found;
};

// Replaces the contents of colliders, in no particular order, and returns how many there are. A
// negative or NaN radius finds nothing.
int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::vector<Collider*>& colliders, LayerMask mask,
                                QueryTriggers triggers) {
    colliders.clear();
    if (!(radius >= 0.0f)) return 0;
    InsertPendingBodies();
    // A radius of zero asks what is at a point; the tiny floor still gives the simulation a sphere
    // with some size to test.
    m_QuerySphere->setUnscaledRadius(std::max(radius, 1e-4f));
    m_QueryObject->setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), ToBt(center)));
    OverlapQuery query(*this, *m_QueryObject, mask, HitTriggers(triggers), colliders);
    m_Dynamics->contactTest(m_QueryObject.get(), query);
    return static_cast<int>(colliders.size());
}

} // namespace engine
