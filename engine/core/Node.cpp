/*
 * Stores each node's local placement and derives its world matrix, rotation, position and scale
 * from that on demand. The local setters write a value and mark the node dirty. World getters go
 * through LocalToWorld, which refreshes the ancestors first and keeps the results in mutable
 * members, so even const reads can write. World setters convert their argument into the parent's
 * space and end in the local setters. The tree functions edit the parent's child lists, and
 * SetParent ties both halves together by rewriting the local values for the new parent.
 */
#include "engine/core/Node.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// A node is only ever clean below clean ancestors (LocalToWorld cleans the parent chain first), so a
// dirty node's whole subtree is dirty already and the walk stops there: setting a moving node again
// before it is read costs nothing. A clean child is in its parent's list of children cleaned since the
// parent was marked, so the walk visits clean nodes only, never the dirty children beside them (a
// character's root moved every frame would otherwise read every node of the character).
void Node::MarkDirty() {
    if (m_Dirty) return;
    m_Dirty = true;
    for (Node* child : m_CleanChildren) {
        // The list is emptied after the loop, so the flag has to drop with it. Left set,
        // LocalToWorld would not list the child again and a later mark would pass it by.
        child->m_Listed = false;
        child->MarkDirty();
    }
    m_CleanChildren.clear();
}

void Node::SetLocalPosition(const glm::vec3& p) {
    m_LocalPosition = p;
    MarkDirty();
}

void Node::SetLocalRotation(const glm::quat& r) {
    // Normalising on each write stops rounding errors from building up when Rotate keeps
    // multiplying onto the stored value; mat4_cast expects a unit quaternion.
    m_LocalRotation = glm::normalize(r);
    MarkDirty();
}

void Node::SetLocalScale(const glm::vec3& s) {
    m_LocalScale = s;
    MarkDirty();
}

void Node::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    m_LocalPosition = p;
    m_LocalRotation = glm::normalize(r);
    MarkDirty();
}

glm::vec3 Node::LocalEulerAngles() const { return Mathf::EulerAngles(m_LocalRotation); }
void Node::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(Mathf::Euler(degrees)); }

const glm::mat4& Node::LocalToWorld() const {
    if (m_Dirty) {
        // Scale applies first, then rotation, then translation. With scale 2, 90 degrees about Y
        // and position (5, 0, 0), the local point (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2),
        // then (5, 0, -2).
        glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                          glm::scale(glm::mat4(1.0f), m_LocalScale);
        if (m_Parent) {
            // This call must come first: it brings the parent's cached rotation and scale up to
            // date, and the next two lines read them directly.
            m_LocalToWorld = m_Parent->LocalToWorld() * local;
            m_WorldRotation = glm::normalize(m_Parent->m_WorldRotation * m_LocalRotation);
            // A plain componentwise product. If an unevenly scaled parent has a rotated child, the
            // matrix holds a skew or swapped axes that these three numbers do not show.
            m_WorldScale = m_Parent->m_WorldScale * m_LocalScale;
        } else {
            m_LocalToWorld = local;
            m_WorldRotation = m_LocalRotation;
            m_WorldScale = m_LocalScale;
        }
        m_WorldPosition = glm::vec3(m_LocalToWorld[3]);
        m_Dirty = false;
        // A node dirtied by its own setter stays in the parent's list, so the flag prevents a
        // second entry when it is cleaned again.
        if (m_Parent && !m_Listed) {
            m_Parent->m_CleanChildren.push_back(const_cast<Node*>(this));
            m_Listed = true;
        }
    }
    return m_LocalToWorld;
}

glm::vec3 Node::Position() const {
    LocalToWorld();
    return m_WorldPosition;
}

glm::quat Node::Rotation() const {
    LocalToWorld();
    return m_WorldRotation;
}

glm::vec3 Node::LossyScale() const {
    LocalToWorld();
    return m_WorldScale;
}

void Node::SetPosition(const glm::vec3& p) {
    SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(p) : p);
}

void Node::SetRotation(const glm::quat& r) {
    // World rotation is parent * local, so the parent's part is taken off on the left: under a
    // parent turned 30 degrees about Y, a wanted 90 is stored as 60.
    SetLocalRotation(m_Parent ? glm::inverse(m_Parent->Rotation()) * r : r);
}

void Node::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    if (m_Parent) {
        SetLocalPositionAndRotation(m_Parent->InverseTransformPoint(p), glm::inverse(m_Parent->Rotation()) * r);
    } else {
        SetLocalPositionAndRotation(p, r);
    }
}

glm::vec3 Node::EulerAngles() const { return Mathf::EulerAngles(Rotation()); }
void Node::SetEulerAngles(const glm::vec3& degrees) { SetRotation(Mathf::Euler(degrees)); }

glm::vec3 Node::Forward() const { return Rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Node::Right() const { return Rotation() * glm::vec3(1, 0, 0); }
glm::vec3 Node::Up() const { return Rotation() * glm::vec3(0, 1, 0); }

void Node::SetForward(const glm::vec3& direction) {
    // Lengths below 1e-6 keep the present rotation; LookRotation would turn a zero direction into
    // identity.
    if (glm::dot(direction, direction) < 1e-12f) return;
    SetRotation(Mathf::LookRotation(direction, glm::vec3(0, 1, 0)));
}

// Multiplying on the right applies the new turn before the stored one, hence about the node's own
// axes; RotateWorld multiplies on the left instead.
void Node::Rotate(const glm::vec3& eulerDegrees) { SetLocalRotation(m_LocalRotation * Mathf::Euler(eulerDegrees)); }

void Node::RotateWorld(const glm::vec3& eulerDegrees) { SetRotation(Mathf::Euler(eulerDegrees) * Rotation()); }

void Node::LookAt(const glm::vec3& worldPoint, const glm::vec3& up) {
    glm::vec3 direction = worldPoint - Position();
    if (glm::dot(direction, direction) < 1e-12f) return;
    SetRotation(Mathf::LookRotation(direction, up));
}

// Inverted anew on each call, and usable only while no scale up to the root has a zero component.
glm::mat4 Node::WorldToLocal() const { return glm::inverse(LocalToWorld()); }
glm::vec3 Node::TransformPoint(const glm::vec3& p) const { return glm::vec3(LocalToWorld() * glm::vec4(p, 1.0f)); }
glm::vec3 Node::InverseTransformPoint(const glm::vec3& p) const { return glm::vec3(WorldToLocal() * glm::vec4(p, 1.0f)); }
glm::vec3 Node::TransformDirection(const glm::vec3& d) const { return Rotation() * d; }
glm::vec3 Node::InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(Rotation()) * d; }
// The zero w drops the translation but keeps the scale, unlike TransformDirection, which only
// rotates and so preserves length.
glm::vec3 Node::TransformVector(const glm::vec3& v) const { return glm::vec3(LocalToWorld() * glm::vec4(v, 0.0f)); }

Node* Node::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

int Node::SiblingIndex() const {
    if (!m_Parent) return 0;
    auto& siblings = m_Parent->m_Children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Node::SetSiblingIndex(int index) {
    if (!m_Parent) return;
    auto& siblings = m_Parent->m_Children;
    // Removal comes before the clamp, so the index counts positions among the remaining siblings:
    // moving A to 2 in A, B, C leaves B, C and gives B, C, A.
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

bool Node::IsChildOf(const Node& ancestor) const {
    // The walk starts at the node itself, so a node counts as its own child; SetParent relies on
    // this to refuse a node as its own parent.
    for (const Node* n = this; n; n = n->m_Parent)
        if (n == &ancestor) return true;
    return false;
}

Node* Node::Root() {
    Node* n = this;
    while (n->m_Parent) n = n->m_Parent;
    return n;
}

Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Node* next = nullptr;
        // The first child with a matching name wins and there is no backtracking: if two children
        // are called "a" and only the second holds "b", "a/b" gives null. An empty path returns
        // this node.
        for (Node* child : current->m_Children) {
            if (child->m_Owner->Name() == name) {
                next = child;
                break;
            }
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(current);
}

void Node::DetachFromParent() {
    if (!m_Parent) return;
    // An entry left behind would let the old parent go on marking a node that is no longer its
    // child.
    if (m_Listed) {
        // From the back too, and only what is there: erasing a missing entry's end() would corrupt it.
        auto& listed = m_Parent->m_CleanChildren;
        if (auto it = std::find(listed.rbegin(), listed.rend(), this); it != listed.rend()) listed.erase(std::next(it).base());
        m_Listed = false;
    }
    auto& siblings = m_Parent->m_Children;
    // From the back: teardown takes the last child first, which keeps unloading a wide tree linear.
    if (auto it = std::find(siblings.rbegin(), siblings.rend(), this); it != siblings.rend()) siblings.erase(std::next(it).base());
    m_Parent = nullptr;
}

void Node::ForgetLinks() {
    m_Children.clear();
    m_CleanChildren.clear();
    m_Listed = false;
}

bool Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == m_Parent) return true;
    if (parent && parent->IsChildOf(*this)) return false;
    // Read before detaching, since these values depend on the old parent.
    glm::vec3 worldPosition = Position();
    glm::quat worldRotation = Rotation();
    glm::vec3 worldScale = LossyScale();
    DetachFromParent();
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(this);
    if (worldPositionStays) {
        if (parent) {
            m_LocalPosition = parent->InverseTransformPoint(worldPosition);
            m_LocalRotation = glm::normalize(glm::inverse(parent->Rotation()) * worldRotation);
            // Undoes the product in LocalToWorld: world scale 6 under a parent scale of 2 is
            // stored as 3. The parent's scale must have no zero component.
            m_LocalScale = worldScale / parent->LossyScale();
        } else {
            m_LocalPosition = worldPosition;
            m_LocalRotation = worldRotation;
            m_LocalScale = worldScale;
        }
    }
    // Needed even when the local values stay, because the new parent alone changes the world
    // placement.
    MarkDirty();
    m_Owner->OnParentChanged();
    return true;
}

} // namespace engine
