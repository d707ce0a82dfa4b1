#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include <algorithm>

namespace engine {

Scene::~Scene() {
    // Objects left here are deleted without lifecycle calls (the world has run those already).
    for (auto& object : m_Objects) object->m_Node.m_Children.clear();
    m_Roots.clear();
    m_Objects.clear();
}

GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    for (GameObject* root : m_Roots) {
        if (root->Name() != rootName || root->IsDestroyPending()) continue;
        if (slash == std::string_view::npos) return root;
        if (Node* n = root->GetNode().Find(path.substr(slash + 1))) return &n->GetGameObject();
    }
    return nullptr;
}

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
    m_Objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *m_Objects.back();
    object.m_Live = m_Live;
    if (parent) {
        object.m_Node.m_Parent = &parent->m_Node;
        parent->m_Node.m_Children.push_back(&object.m_Node);
        object.m_Node.MarkDirty();
    } else {
        m_Roots.push_back(&object);
    }
    if (m_Live) object.RefreshActivity(parent ? parent->ActiveInHierarchy() : true);
    return object;
}

void Scene::DeleteUnbuilt(const std::vector<GameObject*>& objects) {
    for (GameObject* o : objects) {
        if (o->m_Live) continue;
        o->m_Node.DetachFromParent();
        RemoveRoot(o);
    }
    for (GameObject* o : objects)
        if (!o->m_Live) Take(o).reset();
}

void Scene::AddRoot(GameObject* object) {
    if (std::find(m_Roots.begin(), m_Roots.end(), object) == m_Roots.end()) m_Roots.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) { std::erase(m_Roots, object); }

std::unique_ptr<GameObject> Scene::Take(GameObject* object) {
    auto it = std::find_if(m_Objects.begin(), m_Objects.end(), [&](auto& p) { return p.get() == object; });
    if (it == m_Objects.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    *it = std::move(m_Objects.back());
    m_Objects.pop_back();
    return owned;
}

} // namespace engine
