// The placement of a scene object: local and world position, rotation and scale, and the parent-child tree.
#pragma once
#include "engine/core/Object.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

class Node : public Object {
public:
    explicit Node(GameObject& owner) : m_Owner(&owner) {}

    GameObject& GetGameObject() const { return *m_Owner; }

    // Local placement, relative to the parent.
    const glm::vec3& LocalPosition() const { return m_LocalPosition; }
    const glm::quat& LocalRotation() const { return m_LocalRotation; }
    const glm::vec3& LocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& r);
    void SetLocalScale(const glm::vec3& s);
    void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& r);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World placement.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    /// The product of the local scales of this node and its ancestors (kept with the world matrix, so
    /// asking again costs nothing until the node or an ancestor changes).
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& r);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);

    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    /// Turns the node so its forward is `direction` (no change for a zero direction).
    void SetForward(const glm::vec3& direction);

    void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }
    /// Rotates by Euler degrees about the node's own axes.
    void Rotate(const glm::vec3& eulerDegrees);
    /// Rotates by Euler degrees about the world axes.
    void RotateWorld(const glm::vec3& eulerDegrees);
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& up = {0, 1, 0});

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;
    glm::vec3 TransformVector(const glm::vec3& v) const;

    // Tree.
    Node* Parent() const { return m_Parent; }
    /// Re-parents; with worldPositionStays the world placement is kept, otherwise the local one.
    /// Refuses (and returns false) to make a node its own ancestor.
    bool SetParent(Node* parent, bool worldPositionStays = true);
    int ChildCount() const { return static_cast<int>(m_Children.size()); }
    Node* GetChild(int index) const;
    const std::vector<Node*>& Children() const { return m_Children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const Node& ancestor) const;
    Node* Root();
    /// Finds a descendant by a "/"-separated path of names relative to this node.
    Node* Find(std::string_view path) const;

private:
    friend class GameObject;
    friend class Scene;
    friend class World;
    void MarkDirty();
    void DetachFromParent();
    /// Forgets the links to children and parent without touching either (the objects go together).
    void ForgetLinks();

    // What an animated joint has written every frame comes first, next to the flag the write reads:
    // a herd's animation writes thousands of nodes a frame, and most of those writes are cache misses.
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalPosition{0.0f};
    mutable bool m_Dirty = true;
    glm::vec3 m_LocalScale{1.0f};
    GameObject* m_Owner;
    Node* m_Parent = nullptr;
    std::vector<Node*> m_Children;
    // The children made clean since this node was last marked dirty (each listed once, flagged by
    // m_Listed): marking walks these alone, not every child, most of which are dirty already.
    mutable std::vector<Node*> m_CleanChildren;
    mutable bool m_Listed = false;  // in the parent's m_CleanChildren
    mutable glm::mat4 m_LocalToWorld{1.0f};
    mutable glm::vec3 m_WorldPosition{0.0f};
    mutable glm::quat m_WorldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::vec3 m_WorldScale{1.0f}; // the product of the local scales up to the root
};

} // namespace engine
