#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include <algorithm>
#include <unordered_set>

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
    // One pass over the scene's lists, not one search per object: a refused file may have made many.
    std::unordered_set<const GameObject*> doomed;
    for (GameObject* o : objects)
        if (!o->m_Live) doomed.insert(o);
    for (GameObject* o : objects) {
        Node* parent = o->m_Node.m_Parent;
        if (doomed.count(o) && parent && !doomed.count(&parent->GetGameObject())) o->m_Node.DetachFromParent();
    }
    std::erase_if(m_Roots, [&](GameObject* o) { return doomed.count(o) != 0; });
    for (GameObject* o : objects)
        if (doomed.count(o)) o->m_Node.m_Children.clear();
    std::erase_if(m_Objects, [&](const std::unique_ptr<GameObject>& o) { return doomed.count(o.get()) != 0; });
}

void Scene::AddRoot(GameObject* object) {
    if (std::find(m_Roots.begin(), m_Roots.end(), object) == m_Roots.end()) m_Roots.push_back(object);
}

// Both search from the back: teardown takes the newest objects first, so unloading stays linear.
void Scene::RemoveRoot(GameObject* object) {
    if (auto it = std::find(m_Roots.rbegin(), m_Roots.rend(), object); it != m_Roots.rend()) m_Roots.erase(std::next(it).base());
}

std::unique_ptr<GameObject> Scene::Take(GameObject* object) {
    auto it = std::find_if(m_Objects.rbegin(), m_Objects.rend(), [&](auto& p) { return p.get() == object; });
    if (it == m_Objects.rend()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    if (it != m_Objects.rbegin()) *it = std::move(m_Objects.back());
    m_Objects.pop_back();
    return owned;
}

} // namespace engine
