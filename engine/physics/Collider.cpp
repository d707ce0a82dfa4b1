/*
 * Enters a collider into the physics world when it is enabled, takes it out when it is disabled,
 * and reads its world box back from Bullet. m_Physics, m_Object, m_Body and m_ChildIndex are only
 * read here; together they tell GetBounds where the shape stands.
 */
#include "engine/physics/Collider.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include <btBulletDynamicsCommon.h>

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
    // Normally gone already (the disable step comes first); never leave the simulation holding this.
    if (m_Physics) m_Physics->RemoveCollider(*this);
}

void Collider::OnEnable() {
    if (PhysicsWorld* physics = GetWorld().Service<PhysicsWorld>())
        physics->AddCollider(*this);
    else
        PhysicsWorld::WarnMissing(*this);
}

void Collider::OnDisable() {
    if (m_Physics) m_Physics->RemoveCollider(*this);
}

Bounds Collider::GetBounds() const {
    btTransform t;
    // A static collider or a trigger has its own simulation object, whose transform places the
    // shape.
    if (m_Physics && m_Object) {
        t = m_Object->getWorldTransform();
    } else if (m_Physics && m_Body && m_ChildIndex >= 0 && m_Shape) {
        t = m_Body->m_Body->getWorldTransform();
        // The compound's child transform is applied only when the body has more than one solid;
        // with one, the body's transform alone places the shape.
        if (m_Body->m_Solids.size() > 1) t = t * m_Body->m_Compound->getChildTransform(m_ChildIndex);
    } else {
        return Bounds{GetNode().Position(), glm::vec3(0.0f)};
    }
    btVector3 lo, hi;
    m_Shape->getAabb(t, lo, hi);
    return Bounds::FromMinMax(bullet::ToGlm(lo), bullet::ToGlm(hi));
}

PURRVALE_REGISTER(Collider) { type.Field("isTrigger", &Collider::isTrigger); }

} // namespace engine
