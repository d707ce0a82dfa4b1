#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include <algorithm>
#include <unordered_set>

namespace engine {

Scene::~Scene() {
    // Objects left here are deleted without lifecycle calls (the world has run those already).
    for (auto& object : m_Objects) object->m_Node.ForgetLinks();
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
    GameObject& object = Adopt(std::make_unique<GameObject>(*this, std::move(name)));
    object.m_Live = m_Live;
    if (parent) {
        object.m_Node.m_Parent = &parent->m_Node;
        parent->m_Node.m_Children.push_back(&object.m_Node);
        object.m_Node.MarkDirty();
    } else {
        AddRoot(&object);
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
        if (doomed.count(o)) o->m_Node.ForgetLinks();
    std::erase_if(m_Objects, [&](const std::unique_ptr<GameObject>& o) { return doomed.count(o.get()) != 0; });
    // The survivors moved up: write down their places again.
    for (size_t i = 0; i < m_Roots.size(); ++i) m_Roots[i]->m_RootIndex = i;
    for (size_t i = 0; i < m_Objects.size(); ++i) m_Objects[i]->m_ObjectIndex = i;
}

// Each object knows its place in m_Objects and m_Roots, so these run in constant time, except that
// removing a root keeps the roots' order and so moves the roots after it (none when a scene is torn
// down from its last root, as unloading does).
void Scene::AddRoot(GameObject* object) {
    if (object->m_RootIndex != GameObject::kNoIndex) return;
    object->m_RootIndex = m_Roots.size();
    m_Roots.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) {
    const size_t index = object->m_RootIndex;
    if (index == GameObject::kNoIndex || index >= m_Roots.size() || m_Roots[index] != object) return;
    m_Roots.erase(m_Roots.begin() + static_cast<std::ptrdiff_t>(index));
    for (size_t i = index; i < m_Roots.size(); ++i) m_Roots[i]->m_RootIndex = i;
    object->m_RootIndex = GameObject::kNoIndex;
}

std::unique_ptr<GameObject> Scene::Take(GameObject* object) {
    const size_t index = object->m_ObjectIndex;
    if (index == GameObject::kNoIndex || index >= m_Objects.size() || m_Objects[index].get() != object) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(m_Objects[index]);
    if (index + 1 != m_Objects.size()) {
        m_Objects[index] = std::move(m_Objects.back());
        m_Objects[index]->m_ObjectIndex = index;
    }
    m_Objects.pop_back();
    owned->m_ObjectIndex = GameObject::kNoIndex;
    return owned;
}

GameObject& Scene::Adopt(std::unique_ptr<GameObject> object) {
    object->m_ObjectIndex = m_Objects.size();
    m_Objects.push_back(std::move(object));
    return *m_Objects.back();
}

} // namespace engine
