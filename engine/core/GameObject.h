// A scene object: name, tag, layer, active flags, its node and its components.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scene;
class World;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& Tag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return m_Tag == tag; }
    int Layer() const { return m_Layer; }
    void SetLayer(int layer) { m_Layer = layer; }

    bool ActiveSelf() const { return m_ActiveSelf; }
    bool ActiveInHierarchy() const { return m_ActiveInHierarchy; }
    /// Whether its own flag and those of all its ancestors are set: what ActiveInHierarchy becomes once
    /// the scene has finished activating (searches during activation use it).
    bool ActiveChain() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (!o->m_ActiveSelf) return false;
        return true;
    }
    /// Sets the object's own flag; components of it and its descendants get enable or disable
    /// (and their creation step, the first time) as their effective activity changes.
    void SetActive(bool active);

    Node& GetNode() { return m_Node; }
    const Node& GetNode() const { return m_Node; }
    Scene& GetScene() const { return *m_Scene; }
    World& GetWorld() const;
    /// "Root/Child/Grandchild".
    std::string Path() const;
    GameObject* Parent() const;

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    /// Adds a component made elsewhere (the registry's factories); runs its lifecycle as AddComponent.
    Component& Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
    }
    /// Searches this object, then its descendants depth first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Node* child : m_Node.Children())
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !m_ActiveInHierarchy) return;
        GetComponents(out);
        for (Node* child : m_Node.Children()) child->GetGameObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->Parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return m_Components; }

    /// True once its components have had their creation step (it has been active at least once).
    bool WasCreated() const { return m_Created; }

private:
    friend class Node;
    friend class World;
    friend class Scene;
    void OnParentChanged();
    void RefreshActivity(bool parentActive);
    void RemoveDestroyedComponents();

    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = false;  // false until the scene activates it
    bool m_Created = false;
    bool m_Live = false;               // the scene has finished building it
    Scene* m_Scene;
    // Where the scene keeps this object, so taking it out or re-rooting it needs no search.
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);
    size_t m_ObjectIndex = kNoIndex;
    size_t m_RootIndex = kNoIndex;
    Node m_Node;
    std::vector<std::unique_ptr<Component>> m_Components;
};

} // namespace engine
