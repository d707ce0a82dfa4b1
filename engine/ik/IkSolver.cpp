/*
 * Keeps solved joints apart from animated ones through exact comparison of rotations, and ties a
 * solver's membership in the system to being enabled.
 */
#include "engine/ik/IkSolver.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ik/IkSystem.h"

namespace engine {

namespace {
bool SameBits(const glm::quat& a, const glm::quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }
} // namespace

Node* IkJoint::Restore() {
    Node* n = node.Get();
    if (!n) return nullptr;
    const glm::quat now = n->LocalRotation();
    if (!captured || !SameBits(now, written)) {
        base = now;
        captured = true;
    } else if (!SameBits(now, base)) {
        n->SetLocalRotation(base);
    }
    return n;
}

void IkJoint::Commit() {
    if (Node* n = node.Get()) written = n->LocalRotation();
}

void IkJoint::Release() {
    // Only a rotation the solver itself left is undone; a newer pose written by something else
    // stays.
    if (Node* n = node.Get(); n && captured && SameBits(n->LocalRotation(), written)) n->SetLocalRotation(base);
    captured = false;
}

IkSolver::~IkSolver() {
    // Joints are not released here: ReleaseJoints is virtual and the derived part is already gone.
    if (m_System) m_System->Remove(*this);
}

void IkSolver::OnEnable() {
    if (IkSystem* system = GetWorld().Service<IkSystem>()) system->Add(*this);
}

void IkSolver::OnDisable() {
    if (m_System) m_System->Remove(*this);
    ReleaseJoints();
}

} // namespace engine
