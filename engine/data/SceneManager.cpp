/*
 * Loads scenes from JSON files into a World, either in one call or spread over frames. Both routes
 * read a document, have the loader build it into a scene that is not yet live, then activate that
 * scene and raise Loaded. Asynchronous loads wait in m_Loads, and EndFrame moves each one through
 * its stages. Only the file reading runs on another thread; objects are built and activated inside
 * EndFrame. A failed build discards its scene, so no half-built scene goes live.
 */
#include "engine/data/SceneManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include <nlohmann/json.hpp>

namespace engine {

namespace {
std::string SceneLabel(std::string_view name) { return "scenes/" + std::string(name) + ".json"; }

// Rejects separators and any "..", so "town" passes while "a/b" and "a..b" do not.
bool GoodSceneName(std::string_view name) {
    // Scene names come from scene files and code; keep them inside the scenes folder.
    return !name.empty() && name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}
} // namespace

SceneManager::SceneManager(World& world, ContentPaths paths) : m_World(world), m_Loader(std::move(paths)) {
    m_World.AddSystem(*this);
    m_World.SetService<SceneManager>(this);
}

// Waits for running reads first, because each task writes through a raw AsyncLoad pointer. The
// valid() test skips loads whose result get() has already taken.
SceneManager::~SceneManager() {
    for (auto& load : m_Loads)
        if (load->m_Parsed.valid()) load->m_Parsed.wait();
    m_World.RemoveSystem(*this);
    // Clears the service only if it still points here, so another manager registered since then
    // stays in place.
    if (m_World.Service<SceneManager>() == this) m_World.SetService<SceneManager>(nullptr);
}

// Logs every build error and returns false; discarding the scene is left to the caller.
bool SceneManager::BuildScene(const nlohmann::json& doc, const std::string& name, Scene& scene) {
    std::vector<std::string> errors;
    if (m_Loader.Build(doc, SceneLabel(name), scene, nullptr, errors)) return true;
    for (auto& e : errors) Log::Error(e);
    return false;
}

// Blocks until the scene is live. Unlike an asynchronous load, it does not make the scene the
// active one.
Scene* SceneManager::LoadScene(std::string_view name) {
    if (!GoodSceneName(name)) {
        Log::Error("Scene \"" + std::string(name) + "\" couldn't be loaded: not a scene name");
        return nullptr;
    }
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(m_Loader.Paths().Scene(name), SceneLabel(name), doc, error)) {
        Log::Error(error);
        return nullptr;
    }
    // Created only after the file has parsed, so a read error leaves no scene to discard.
    Scene& scene = m_World.CreateScene(std::string(name));
    if (!BuildScene(doc, std::string(name), scene)) {
        m_World.Discard(scene);
        return nullptr;
    }
    m_World.Activate(scene);
    Loaded.Raise(scene.Name());
    return &scene;
}

bool SceneManager::LoadBaseScene(std::string_view name) {
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(m_Loader.Paths().Scene(name), SceneLabel(name), doc, error)) {
        Log::Error(error);
        return false;
    }
    // Build it aside, then move its roots into the base scene, which is live already.
    Scene& staging = m_World.CreateScene("(base)");
    std::vector<std::string> errors;
    std::vector<GameObject*> roots;
    if (!m_Loader.Build(doc, SceneLabel(name), staging, nullptr, errors, &roots)) {
        for (auto& e : errors) Log::Error(e);
        m_World.Discard(staging);
        return false;
    }
    // Creation steps of every root before any start: activation of each root is synchronous, and
    // starts run at the next frame.
    for (GameObject* root : roots) {
        // The roots were built without a parent and are adopted without one, so the local pose
        // carries over as it is.
        glm::vec3 p = root->GetNode().LocalPosition();
        glm::quat r = root->GetNode().LocalRotation();
        m_World.Adopt(staging, *root, m_World.BaseScene(), nullptr, p, r);
    }
    m_World.Discard(staging);
    return true;
}

// Never returns null: a bad name gives a handle already marked failed and done, which is not
// queued.
std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(std::string_view name) {
    auto load = std::make_shared<AsyncLoad>();
    load->m_Name = std::string(name);
    if (!GoodSceneName(name)) {
        Log::Error("Scene \"" + std::string(name) + "\" couldn't be loaded: not a scene name");
        load->m_Failed = true;
        load->m_Done = true;
        load->m_Stage = AsyncLoad::Stage::Finished;
        return load;
    }
    std::filesystem::path file = m_Loader.Paths().Scene(name);
    std::string label = SceneLabel(name);
    // The task may use this raw pointer because m_Loads keeps the load until it is Finished, which
    // comes after the task's result is in.
    AsyncLoad* raw = load.get();
    // Reading and parsing touch no engine object, so they may run off the main thread.
    load->m_Parsed = std::async(std::launch::async, [file, label, raw] {
        auto doc = std::make_shared<nlohmann::json>();
        std::string error;
        if (!ReadJsonFile(file, label, *doc, error)) {
            raw->m_ParseError = error;
            return std::shared_ptr<const nlohmann::json>();
        }
        return std::shared_ptr<const nlohmann::json>(std::move(doc));
    });
    m_Loads.push_back(load);
    return load;
}

// Makes at most one stage change per call, so a successful load needs at least three calls: build,
// 0.9 progress, activation.
void SceneManager::Step(AsyncLoad& load) {
    switch (load.m_Stage) {
    case AsyncLoad::Stage::Reading: {
        // Blocks here so that the frame a scene appears on does not depend on how fast the file is
        // read.
        if (m_Deterministic) load.m_Parsed.wait();
        if (load.m_Parsed.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // Creeps up but stays below the 0.5 that marks a finished read: 0.43 becomes 0.45, not
            // 0.48.
            load.m_Progress = std::min(0.45f, load.m_Progress + 0.05f);
            return;
        }
        std::shared_ptr<const nlohmann::json> doc = load.m_Parsed.get();
        // A null document is the task's failure signal; m_ParseError was written before the result
        // became ready.
        if (!doc) {
            Log::Error(load.m_ParseError);
            load.m_Failed = true;
            load.m_Done = true;
            load.m_Stage = AsyncLoad::Stage::Finished;
            return;
        }
        load.m_Progress = 0.5f;
        Scene& scene = m_World.CreateScene(load.m_Name);
        if (!BuildScene(*doc, load.m_Name, scene)) {
            m_World.Discard(scene);
            load.m_Failed = true;
            load.m_Done = true;
            load.m_Stage = AsyncLoad::Stage::Finished;
            return;
        }
        load.m_Scene = &scene;
        load.m_Stage = AsyncLoad::Stage::Building;
        return;
    }
    case AsyncLoad::Stage::Building:
        // The data is in: all that is left is activation, on the next frame.
        load.m_Progress = 0.9f;
        load.m_Stage = AsyncLoad::Stage::Activating;
        return;
    case AsyncLoad::Stage::Activating:
        m_World.Activate(*load.m_Scene);
        m_World.SetActiveScene(*load.m_Scene);
        load.m_Progress = 1.0f;
        load.m_Done = true;
        load.m_Stage = AsyncLoad::Stage::Finished;
        // Raised last, so handlers see the load done and its scene active.
        Loaded.Raise(load.m_Name);
        return;
    case AsyncLoad::Stage::Finished: return;
    }
}

void SceneManager::EndFrame(World&) {
    // Indexed because a Loaded handler may start another load, and growing m_Loads would
    // invalidate iterators.
    for (size_t i = 0; i < m_Loads.size(); ++i) Step(*m_Loads[i]);
    // Drops only the manager's share; a caller's handle stays readable.
    std::erase_if(m_Loads, [](const auto& l) { return l->m_Stage == AsyncLoad::Stage::Finished; });
}

bool SceneManager::UnloadScene(std::string_view name) { return m_World.Unload(name); }

Scene* SceneManager::ActiveScene() { return &m_World.ActiveScene(); }

bool SceneManager::SetActiveScene(std::string_view name) {
    Scene* scene = m_World.FindScene(name);
    // Refuses a scene that is created but not yet activated, such as one between asynchronous
    // stages.
    if (!scene || !scene->IsLive()) return false;
    m_World.SetActiveScene(*scene);
    return true;
}

bool SceneManager::IsLoaded(std::string_view name) const {
    Scene* scene = m_World.FindScene(name);
    return scene && scene->IsLive();
}

GameObject* SceneManager::Instantiate(std::string_view prefab, const glm::vec3& position, const glm::quat& rotation,
                                      GameObject* parent) {
    // A parent's scene wins over the active one, keeping the copy in the same scene as its parent.
    Scene& target = parent ? parent->GetScene() : m_World.ActiveScene();
    return m_Loader.Instantiate(m_World, prefab, target, position, rotation, parent);
}

} // namespace engine
