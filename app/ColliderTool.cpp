/*
 * Adds or removes colliders in a saved scene or prefab by building it in a temporary world,
 * running the authoring component on the built roots and carrying the differences back into the
 * JSON. A map from built object to JSON node links the two sides, and collider counts taken before
 * and after the component runs show which objects to edit. So pairing and counting must both come
 * before the component runs.
 */
#include "app/ColliderTool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/prefs/AtomicFile.h"
#include "game/props/GenerateColliders.h"
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace app {

namespace fs = std::filesystem;

namespace {

bool IsColliderType(const std::string& typeName) {
    const engine::TypeInfo* type = engine::Registry::Find(typeName);
    const engine::TypeInfo* collider = engine::Registry::Find<engine::Collider>();
    return type && collider && type->IsA(*collider);
}

/// Pairs each built object with the description it was built from. A description that places a
/// prefab builds the prefab's children first and its own extra children after them; the prefab's
/// own objects have no description in this file.
void Pair(engine::GameObject& object, nlohmann::json& desc, std::map<engine::GameObject*, nlohmann::json*>& out) {
    out[&object] = &desc;
    if (!desc.contains("children") || !desc["children"].is_array()) return;
    nlohmann::json& children = desc["children"];
    const auto& built = object.GetNode().Children();
    // With fewer built children than described ones the positions cannot be matched, so everything
    // below stays unpaired and changes there are later reported as left alone.
    if (built.size() < children.size()) return;
    // The described children sit at the end of the built list: with 5 built and 2 described, first
    // is 3, so built[3] and built[4] pair with children[0] and children[1].
    const size_t first = built.size() - children.size();
    for (size_t i = 0; i < children.size(); ++i) Pair(built[first + i]->GetGameObject(), children[i], out);
}

int ColliderCount(const engine::GameObject& object) {
    std::vector<engine::Collider*> colliders;
    object.GetComponents(colliders);
    return static_cast<int>(colliders.size());
}

void InOrder(engine::GameObject& object, std::vector<engine::GameObject*>& out) {
    out.push_back(&object);
    for (engine::Node* child : object.GetNode().Children()) InOrder(child->GetGameObject(), out);
}

nlohmann::json& Components(nlohmann::json& desc) {
    if (!desc.contains("components") || !desc["components"].is_array()) desc["components"] = nlohmann::json::array();
    return desc["components"];
}

} // namespace

int RunColliderTool(const fs::path& contentRoot, const fs::path& file, bool remove) {
    const std::string label = file.string();
    nlohmann::json document;
    std::string error;
    if (!engine::ReadJsonFile(file, label, document, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    engine::Log::SetEcho(false);
    engine::World world;
    engine::SceneLoader loader{engine::ContentPaths(contentRoot)};
    engine::Scene& scene = world.CreateScene("(colliders)");
    std::vector<std::string> errors;
    std::vector<engine::GameObject*> roots;
    if (!loader.Build(document, label, scene, nullptr, errors, &roots)) {
        for (const std::string& e : errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    // The values point into document, so its object and children arrays must keep their size while
    // this map is in use; below, only component lists are edited.
    std::map<engine::GameObject*, nlohmann::json*> descriptions;
    nlohmann::json& objects = document["objects"];
    for (size_t i = 0; i < roots.size() && i < objects.size(); ++i) Pair(*roots[i], objects[i], descriptions);

    // The tool removes itself from what it ran on; any copies saved in the file go the same way.
    for (auto& [object, desc] : descriptions) {
        // Indexing a non-const json object inserts a missing key, so this test keeps a null
        // components entry out of the file.
        if (!desc->contains("components")) continue;
        auto& list = (*desc)["components"];
        // Runs from the back because erase shifts the later entries, which have been visited
        // already.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].is_object() && list[i].value("type", "") == "GenerateColliders") list.erase(i);
    }

    // The tool removes itself when it is done, so what it did is read from the objects themselves.
    std::vector<engine::GameObject*> all;
    for (engine::GameObject* root : roots) InOrder(*root, all);
    // Parallel to all: before[i] belongs to all[i], and it must be filled before the component
    // changes anything.
    std::vector<int> before;
    for (engine::GameObject* object : all) before.push_back(ColliderCount(*object));
    for (engine::GameObject* root : roots) {
        auto& tool = root->AddComponent<game::GenerateColliders>();
        if (remove) tool.RemoveColliders();
        else tool.GanerateColliders();
    }

    int changed = 0, leftAlone = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        engine::GameObject* object = all[i];
        if (ColliderCount(*object) == before[i]) continue;
        auto found = descriptions.find(object);
        if (found == descriptions.end()) {
            ++leftAlone;
            std::printf("left alone %s: it comes from a prefab placed in this file\n", object->Path().c_str());
            continue;
        }
        nlohmann::json& list = Components(*found->second);
        if (remove) {
            const size_t declared = list.size();
            for (size_t c = list.size(); c-- > 0;)
                if (list[c].is_object() && IsColliderType(list[c].value("type", ""))) list.erase(c);
            if (list.size() != declared) {
                ++changed;
                std::printf("removed    %s\n", object->Path().c_str());
            }
            // The difference is how many declared colliders went. With 3 colliders before and a
            // list shrinking from 4 entries to 2, 3 > 2 means one was not declared here; such an
            // object counts as both changed and left alone.
            if (before[i] > int(declared - list.size())) {
                ++leftAlone;
                std::printf("left alone %s: some of its colliders come from the prefab it places\n", object->Path().c_str());
            }
        } else {
            const auto* collider = object->GetComponent<engine::MeshCollider>();
            const std::string mesh = collider ? collider->mesh : std::string();
            list.push_back({{"type", "MeshCollider"}, {"fields", {{"mesh", mesh}}}});
            ++changed;
            std::printf("added      %s (%s)\n", object->Path().c_str(), mesh.c_str());
        }
    }
    // Comes after the last use of the object pointers in all, roots and descriptions.
    world.Discard(scene);

    // Runs even when nothing changed, so the file is still rewritten with two-space indents and
    // with keys sorted by name, as nlohmann::json stores them.
    const auto written = engine::AtomicFile::Replace(file, document.dump(2) + "\n");
    if (!written.ok) {
        std::fprintf(stderr, "%s: could not write the result (%s)\n", label.c_str(), written.failedStep);
        return 1;
    }
    std::printf("%s: %d object(s) changed, %d left alone\n", label.c_str(), changed, leftAlone);
    return 0;
}

} // namespace app
