// A loaded scene: a named set of scene objects; the world holds the base scene and those added to it.
#pragma once
#include "engine/core/GameObject.h"
#include <memory>
#include <string>
#include <vector>

namespace engine {

class World;

class Scene {
public:
    Scene(World& world, std::string name) : m_World(&world), m_Name(std::move(name)) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return m_Name; }
    World& GetWorld() const { return *m_World; }
    /// Objects without a parent, in scene order.
    const std::vector<GameObject*>& Roots() const { return m_Roots; }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return m_Objects; }
    /// Finds an object by its path from a root ("House/Kitchen/Door"); the first match wins.
    GameObject* Find(std::string_view path) const;
    /// True once the scene's objects have been activated (false while it is being built).
    bool IsLive() const { return m_Live; }
    bool IsUnloading() const { return m_Unloading; }

    /// Makes an object owned by this scene, as a root or under `parent` (which must be in this scene).
    /// In a live scene it becomes active at once; in one under construction, when the scene goes live.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Deletes objects that never went live (a failed load), without lifecycle calls.
    void DeleteUnbuilt(const std::vector<GameObject*>& objects);

private:
    friend class World;
    friend class GameObject;
    friend class Node;
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    std::unique_ptr<GameObject> Take(GameObject* object);
    /// Makes this scene the owner of an object taken from another one.
    GameObject& Adopt(std::unique_ptr<GameObject> object);

    World* m_World;
    std::string m_Name;
    std::vector<std::unique_ptr<GameObject>> m_Objects;
    std::vector<GameObject*> m_Roots;
    bool m_Live = false;
    bool m_Unloading = false;
};

} // namespace engine
