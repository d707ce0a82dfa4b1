// Builds scene objects from scene and prefab files (see content/README.md for the format).
#pragma once
#include <filesystem>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Scene;
class TypeInfo;
class World;

/// Where content lives: scenes/NAME.json and prefabs/NAME.json under one folder.
class ContentPaths {
public:
    explicit ContentPaths(std::filesystem::path root = {}) : m_Root(std::move(root)) {}
    const std::filesystem::path& Root() const { return m_Root; }
    std::filesystem::path Scene(std::string_view name) const { return m_Root / "scenes" / (std::string(name) + ".json"); }
    std::filesystem::path Prefab(std::string_view name) const { return m_Root / "prefabs" / (std::string(name) + ".json"); }
    /// The shipped content folder: PURRVALE_CONTENT, next to the program, or the source tree's.
    static std::filesystem::path FindDefault(const char* argv0);
    /// The source tree's content subfolder `sub` ("animation", "timelines"): where the libraries look
    /// when nobody gave them a folder.
    static std::filesystem::path SourceFolder(std::string_view sub);

private:
    std::filesystem::path m_Root;
};

/// Reads a JSON file; on failure `error` says "FILE: line L, column C: ..." or why it could not be read.
bool ReadJsonFile(const std::filesystem::path& file, std::string_view label, nlohmann::json& out, std::string& error);
bool ParseJsonText(std::string_view text, std::string_view label, nlohmann::json& out, std::string& error);

class SceneLoader {
public:
    explicit SceneLoader(ContentPaths paths) : m_Paths(std::move(paths)) {}

    /// Builds the objects of a parsed scene or prefab document into `scene` (not yet live), under
    /// `parent` when given. On any error nothing is left in the scene and `errors` lists each problem
    /// as "FILE: OBJECT PATH: FIELD: what is wrong".
    bool Build(const nlohmann::json& document, std::string_view label, Scene& scene, GameObject* parent,
               std::vector<std::string>& errors, std::vector<GameObject*>* roots = nullptr);

    /// A copy of a prefab, placed at `position` and `rotation` (world), under `parent` if given, live at once
    /// in `scene`. Null (with the error logged) when the prefab is missing or bad.
    GameObject* Instantiate(World& world, std::string_view prefab, Scene& scene, const glm::vec3& position,
                            const glm::quat& rotation, GameObject* parent = nullptr);

    /// Checks a file without keeping anything: parses it and builds it into a scratch world.
    static bool Validate(const std::filesystem::path& file, const ContentPaths& paths, std::vector<std::string>& errors);

    const ContentPaths& Paths() const { return m_Paths; }
    /// The parsed prefab, read once and kept.
    const nlohmann::json* Prefab(std::string_view name, std::string& error);

private:
    struct Unit;
    bool BuildObject(const nlohmann::json& desc, Unit& unit, Scene& scene, GameObject* parent, const std::string& parentPath,
                     int depth, GameObject** made);
    bool ReadComponents(const nlohmann::json& list, Unit& unit, GameObject& object, const std::string& path);
    /// Field values a scene sets on the components of a prefab copy it places.
    bool ReadOverrides(const nlohmann::json& list, Unit& unit, GameObject& copy, const std::string& path);
    void ReadFields(const nlohmann::json& fields, const TypeInfo& type, Component& component, Unit& unit,
                    const std::string& path);
    bool ResolveFixups(Unit& unit);

    ContentPaths m_Paths;
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> m_Prefabs;
};

} // namespace engine
