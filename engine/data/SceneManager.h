// Scenes by name at run time: immediate and background additive loads, unloads, the active scene, prefab copies.
#pragma once
#include "engine/core/Signal.h"
#include "engine/core/System.h"
#include "engine/data/SceneLoader.h"
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;
class World;

/// A background load. Progress runs from 0 to 0.9 while the file is read and its objects are built,
/// and reaches 1 (with IsDone) when the scene has been activated.
class AsyncLoad {
public:
    float Progress() const { return m_Progress; }
    bool IsDone() const { return m_Done; }
    bool Failed() const { return m_Failed; }
    const std::string& SceneName() const { return m_Name; }

private:
    friend class SceneManager;
    enum class Stage { Reading, Building, Activating, Finished };
    std::string m_Name;
    Stage m_Stage = Stage::Reading;
    float m_Progress = 0.0f;
    bool m_Done = false;
    bool m_Failed = false;
    std::future<std::shared_ptr<const nlohmann::json>> m_Parsed; // null when the file could not be read
    std::string m_ParseError;
    Scene* m_Scene = nullptr;
};

class SceneManager : public System {
public:
    SceneManager(World& world, ContentPaths paths);
    ~SceneManager() override;

    /// Loads `content/scenes/NAME.json` now, on top of what is loaded; null (errors logged) if it is bad.
    Scene* LoadScene(std::string_view name);
    /// Starts a background load; poll the handle once per frame.
    std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string_view name);
    /// Unloads a loaded scene (never the base scene) at the end of the frame.
    bool UnloadScene(std::string_view name);
    Scene* ActiveScene();
    bool SetActiveScene(std::string_view name);
    bool IsLoaded(std::string_view name) const;
    /// Builds the base scene's objects from a scene file (once, at start-up).
    bool LoadBaseScene(std::string_view name);

    GameObject* Instantiate(std::string_view prefab, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr);

    /// Raised when a scene has been loaded and activated (by name).
    Signal<const std::string&> Loaded;

    SceneLoader& Loader() { return m_Loader; }
    /// With fixed frame times (headless runs, tests) a background load must take the same number of
    /// frames every run: its first step then waits for the file instead of polling it.
    void SetDeterministic(bool deterministic) { m_Deterministic = deterministic; }
    void EndFrame(World&) override;

private:
    bool BuildScene(const nlohmann::json& doc, const std::string& name, Scene& scene);
    void Step(AsyncLoad& load);

    World& m_World;
    SceneLoader m_Loader;
    std::vector<std::shared_ptr<AsyncLoad>> m_Loads;
    bool m_Deterministic = true;
};

} // namespace engine
