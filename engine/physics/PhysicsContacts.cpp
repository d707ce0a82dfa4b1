// Contact tracking of the physics world: which collider pairs touch after a step, compared with the
// step before, and the enter / stay / exit calls that follow.
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include <algorithm>
#include <btBulletDynamicsCommon.h>

namespace engine {

using bullet::kBodyObject;
using bullet::kColliderObject;

namespace {

// How far apart (m) two solids may drift and still count as the same contact.
constexpr float kContactSlack = 0.01f;

uint64_t PairKey(const Collider& a, const Collider& b) {
    uint64_t x = a.HandleIndex(), y = b.HandleIndex();
    if (x > y) std::swap(x, y);
    return (x << 32) | y;
}

} // namespace

void PhysicsWorld::ForgetTriggerContacts() {
    // A contact point is kept from step to step and only moved along with its two bodies; nothing
    // pushes a trigger's pair apart, so a kept point can outlive the overlap (a ball passing through
    // keeps the point where it came in). Trigger pairs that will be looked at in this step start
    // empty and hold only what this step finds. Pairs of sleeping bodies are not looked at: theirs stay.
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = m_Dispatcher->getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        if (!a->isActive() && !b->isActive()) continue;
        if (!a->hasContactResponse() || !b->hasContactResponse()) m->clearManifold();
    }
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) const {
    if (!object) return nullptr;
    if (object->getUserIndex() == kColliderObject) return static_cast<Collider*>(object->getUserPointer());
    if (object->getUserIndex() == kBodyObject) {
        const auto* body = static_cast<const Rigidbody*>(object->getUserPointer());
        if (childIndex >= 0 && childIndex < static_cast<int>(body->m_Solids.size())) return body->m_Solids[size_t(childIndex)];
        if (body->m_Solids.size() == 1) return body->m_Solids.front();
    }
    return nullptr;
}

void PhysicsWorld::GatherPairs() {
    // The manifolds hold this step's contacts. Touching means a point at zero distance or less; a
    // contact already going on continues while its bodies stay within a hair of each other, so the
    // solver's small bounces at rest do not start it again and again. Triggers have no such slack.
    m_Pairs.clear();
    if (!m_DepartedColliders.empty()) {
        // Colliders that left since the last step take their pairs with them, unreported.
        std::sort(m_DepartedColliders.begin(), m_DepartedColliders.end());
        auto departed = [this](uint64_t handle) {
            return std::binary_search(m_DepartedColliders.begin(), m_DepartedColliders.end(), static_cast<uint32_t>(handle));
        };
        std::erase_if(m_PreviousPairs, [&](const Pair& p) { return departed(p.key >> 32) || departed(p.key & 0xffffffffu); });
        m_DepartedColliders.clear();
    }
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = m_Dispatcher->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& point = m->getContactPoint(j);
            if (point.getDistance() > kContactSlack) continue;
            Collider* a = ColliderOf(m->getBody0(), point.m_index0);
            Collider* b = ColliderOf(m->getBody1(), point.m_index1);
            if (!a || !b || a == b) continue;
            const bool trigger = a->m_AppliedTrigger || b->m_AppliedTrigger;
            const bool touching = point.getDistance() <= 0.0f;
            if (trigger && !touching) continue;
            const uint64_t key = PairKey(*a, *b);
            if (!m_Pairs.empty() && m_Pairs.back().key == key) {
                m_Pairs.back().touching |= touching;
                continue;
            }
            m_Pairs.push_back({key, a, b, trigger, touching});
        }
    }
    std::sort(m_Pairs.begin(), m_Pairs.end(), [](const Pair& x, const Pair& y) {
        return x.key < y.key || (x.key == y.key && x.touching > y.touching); // touching first survives unique
    });
    m_Pairs.erase(std::unique(m_Pairs.begin(), m_Pairs.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                  m_Pairs.end());
    // Near but not touching only keeps a contact that was there.
    std::erase_if(m_Pairs, [this](const Pair& p) {
        if (p.touching) return false;
        auto it = std::lower_bound(m_PreviousPairs.begin(), m_PreviousPairs.end(), p.key,
                                   [](const Pair& q, uint64_t key) { return q.key < key; });
        return it == m_PreviousPairs.end() || it->key != p.key;
    });
}

void PhysicsWorld::CompareAndQueueEvents() {
    m_Events.clear();
    auto enter = [this](const Pair& p) {
        m_Events.push_back({p.trigger ? EventKind::TriggerEnter : EventKind::CollisionEnter, p.a, p.b});
    };
    auto exit = [this](const Pair& p) {
        if (p.trigger) m_Events.push_back({EventKind::TriggerExit, p.a, p.b});
    };
    size_t i = 0, j = 0;
    while (i < m_Pairs.size() || j < m_PreviousPairs.size()) {
        if (j == m_PreviousPairs.size() || (i < m_Pairs.size() && m_Pairs[i].key < m_PreviousPairs[j].key)) {
            enter(m_Pairs[i++]);
        } else if (i == m_Pairs.size() || m_PreviousPairs[j].key < m_Pairs[i].key) {
            exit(m_PreviousPairs[j++]);
        } else {
            if (m_Pairs[i].trigger != m_PreviousPairs[j].trigger) { // a collider became or stopped being a trigger
                exit(m_PreviousPairs[j]);
                enter(m_Pairs[i]);
            }
            ++i;
            ++j;
        }
    }
    std::swap(m_Pairs, m_PreviousPairs);
}

void PhysicsWorld::DeliverEvents() {
    // Calls may enable, disable and destroy anything; every reference is looked up again before use.
    for (size_t i = 0; i < m_Events.size(); ++i) {
        const Event e = m_Events[i];
        Deliver(e.kind, e.a, e.b);
        Deliver(e.kind, e.b, e.a);
    }
}

void PhysicsWorld::Deliver(EventKind kind, const Ref<Collider>& self, const Ref<Collider>& other) {
    Collider* s = self.Get();
    Collider* o = other.Get();
    // A collider that left the simulation during earlier calls hears nothing more.
    if (!s || !o || s->m_Physics != this || o->m_Physics != this) return;
    GameObject& object = s->GetGameObject();
    Rigidbody* body = s->m_Body;
    const Ref<GameObject> bodyObject(body && &body->GetGameObject() != &object ? &body->GetGameObject() : nullptr);
    SendTo(object, kind, other);
    if (GameObject* b = bodyObject.Get()) SendTo(*b, kind, other);
}

void PhysicsWorld::SendTo(GameObject& object, EventKind kind, const Ref<Collider>& other) {
    const Ref<GameObject> target(&object);
    for (size_t i = 0;; ++i) {
        GameObject* g = target.Get();
        Collider* o = other.Get();
        if (!g || !o) return;
        const auto& components = g->Components();
        if (i >= components.size()) return;
        Component* c = components[i].get();
        if (c->IsDestroyPending()) continue;
        switch (kind) {
        case EventKind::TriggerEnter: c->OnTriggerEnter(*o); break;
        case EventKind::TriggerExit: c->OnTriggerExit(*o); break;
        case EventKind::CollisionEnter: c->OnCollisionEnter(*o); break;
        }
    }
}

} // namespace engine
