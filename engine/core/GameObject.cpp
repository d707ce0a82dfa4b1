/*
 * Keeps the effective activity of a scene object in step with its own flag, its parent and its
 * scene. SetActive and OnParentChanged both end in RefreshActivity, which stores the new state,
 * steps through the components and then descends to the children. Until m_Live is set the object
 * stays inactive and Attach does not notify the world.
 */
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : m_Name(std::move(name)), m_Scene(&scene), m_Node(*this) {}

GameObject::~GameObject() = default;

World& GameObject::GetWorld() const { return m_Scene->GetWorld(); }

GameObject* GameObject::Parent() const { return m_Node.Parent() ? &m_Node.Parent()->GetGameObject() : nullptr; }

std::string GameObject::Path() const {
    std::string path = m_Name;
    for (const GameObject* p = Parent(); p; p = p->Parent()) path = p->m_Name + "/" + path;
    return path;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c.m_GameObject = this;
    // A type set beforehand is kept; otherwise the lookup uses the dynamic type, not Component.
    if (!c.m_Type) c.m_Type = Registry::Find(typeid(c));
    m_Components.push_back(std::move(component));
    if (m_Live) GetWorld().OnComponentAttached(c);
    return c;
}

void GameObject::SetActive(bool active) {
    if (m_ActiveSelf == active) return;
    m_ActiveSelf = active;
    GameObject* parent = Parent();
    // A root counts as having an active parent.
    RefreshActivity(parent ? parent->m_ActiveInHierarchy : true);
}

void GameObject::OnParentChanged() {
    GameObject* parent = Parent();
    if (parent && parent->m_Scene != m_Scene) {
        // Joining an object of another scene moves this subtree into that scene.
        std::vector<GameObject*> subtree{this};
        // The list grows while it is walked, hence the index; parents come before their children.
        for (size_t i = 0; i < subtree.size(); ++i)
            for (Node* child : subtree[i]->m_Node.Children()) subtree.push_back(&child->GetGameObject());
        Scene* from = m_Scene;
        // Only the top of the subtree can be a root, since the others have parents.
        from->RemoveRoot(this);
        for (GameObject* o : subtree) {
            auto owned = from->Take(o);
            o->m_Scene = parent->m_Scene;
            parent->m_Scene->Adopt(std::move(owned));
        }
    } else if (parent) {
        m_Scene->RemoveRoot(this);
    } else {
        m_Scene->AddRoot(this);
    }
    RefreshActivity(parent ? parent->m_ActiveInHierarchy : true);
}

void GameObject::RefreshActivity(bool parentActive) {
    const bool active = m_Live && m_ActiveSelf && parentActive && !IsDestroyPending();
    // Children depend on this object only through this value, so an unchanged result ends the walk
    // here.
    if (active == m_ActiveInHierarchy) return;
    m_ActiveInHierarchy = active;
    World& world = GetWorld();
    if (active) {
        m_Created = true;
        // Creation then enabling, component by component; a step may change this object again.
        for (size_t i = 0; i < m_Components.size() && m_ActiveInHierarchy; ++i) {
            // Awake or enabling may attach components and reallocate the vector, so it is indexed
            // afresh each time; m_Awoken keeps Awake to a single run.
            Component& c = *m_Components[i];
            if (c.IsDestroyPending()) continue;
            if (!c.m_Awoken) {
                c.m_Awoken = true;
                c.Awake();
            }
            // Awake may have disabled the component or deactivated the object, so both flags are
            // read after it.
            if (c.m_Enabled && m_ActiveInHierarchy) world.SendEnable(c);
        }
    } else {
        for (size_t i = 0; i < m_Components.size(); ++i) {
            Component& c = *m_Components[i];
            // Disabling comes first, so a routine started during that step is stopped too.
            world.SendDisable(c);
            world.StopRoutines(c);
        }
    }
    // Children follow with the state this object has now (a step above may have flipped it).
    std::vector<Node*> children = m_Node.Children();
    // Walks a copy, because a child's step may change the child list; the parent test skips
    // children that have moved away.
    for (Node* child : children)
        if (child->Parent() == &m_Node) child->GetGameObject().RefreshActivity(m_ActiveInHierarchy);
}

} // namespace engine
