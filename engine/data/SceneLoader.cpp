/*
 * Finds the content folder, parses JSON files and turns scene or prefab documents into objects
 * with components. Build creates the tree through BuildObject, which recurses into children and
 * prefab copies, and then ResolveFixups connects the references that field readers queued. Each
 * file or prefab copy has its own Unit, while the error list and the object count are shared with
 * the copies nested in it. Problems are collected rather than stopping at the first, and a failed
 * unit has its objects deleted. Instantiate builds in a staging scene before handing the result to
 * a live one, and Validate builds in a throwaway world.
 */
#include "engine/data/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/ContentFile.h"
#include "engine/data/FieldCodecs.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

namespace engine {

namespace fs = std::filesystem;

// A non-empty environment variable wins without a check that the folder exists. Otherwise the
// search starts at the executable's folder and climbs, so for /opt/game/bin/app it looks in
// /opt/game/bin, /opt/game and /opt. The source folder fixed at build time is the last resort.
fs::path ContentPaths::FindDefault(const char* argv0) {
    if (const char* env = std::getenv("PURRVALE_CONTENT"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // Without the /proc link the program's own argument is used; if that is null too, `exe` stays
    // empty and the loop below is skipped.
    if (ec && argv0) exe = fs::absolute(argv0, ec);
    for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
        // Requires the scenes subfolder, so an unrelated folder called content on the way up is
        // not taken.
        if (fs::exists(dir / "content" / "scenes", ec)) return dir / "content";
        if (fs::exists(dir / "share" / "purrvale" / "content", ec)) return dir / "share" / "purrvale" / "content";
    }
    return PURRVALE_SOURCE_CONTENT;
}

fs::path ContentPaths::SourceFolder(std::string_view sub) { return fs::path(PURRVALE_SOURCE_CONTENT) / sub; }

namespace {

// "line L, column C" of a byte offset, for a person to find it.
std::string Where(std::string_view text, size_t offset) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace

// On failure `error` starts with `label`, followed by the place in the text where it can be worked
// out. Comments in the JSON are accepted.
bool ParseJsonText(std::string_view text, std::string_view label, nlohmann::json& out, std::string& error) {
    // Numbers no reader can hold: every field of content is a 32-bit integer, a float or a mask, so a
    // value beyond those would wrap (layer 4294967296 as 0) or turn into infinity (1e39 in a float).
    std::string lastKey, outOfRange;
    // The parser calls this for each key and each plain value. Only the first number out of range
    // is kept, with the latest key read before it; for an element of an array that is normally the
    // key holding the array.
    auto check = [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
        if (event == nlohmann::json::parse_event_t::key) {
            lastKey = parsed.get<std::string>();
        } else if (event == nlohmann::json::parse_event_t::value && outOfRange.empty()) {
            const char* range = nullptr;
            // The unsigned limit is the 32-bit mask range, so 3000000000 passes here and is
            // refused later by readers of int fields. Negative numbers are held to the signed
            // limit.
            if (parsed.is_number_float() && std::abs(parsed.get<double>()) > std::numeric_limits<float>::max())
                range = "is beyond the range of a float (about 3.4e38)";
            else if (parsed.is_number_unsigned() && parsed.get<uint64_t>() > std::numeric_limits<uint32_t>::max())
                range = "is beyond the 32-bit range";
            else if (parsed.is_number_integer() && !parsed.is_number_unsigned() &&
                     parsed.get<int64_t>() < std::numeric_limits<int32_t>::min())
                range = "is beyond the 32-bit range";
            if (range)
                outOfRange = (lastKey.empty() ? std::string() : "\"" + lastKey + "\": ") + "the number " + parsed.dump() + " " + range;
        }
        // Returning true keeps the value in the document; false would drop it silently.
        return true;
    };
    try {
        out = nlohmann::json::parse(text.begin(), text.end(), check, true, /*ignore_comments=*/true);
        // Checked after the parse has finished, so a syntax error anywhere in the text is reported
        // in preference to a range problem.
        if (!outOfRange.empty()) {
            out = nullptr;
            error = std::string(label) + ": " + outOfRange;
            return false;
        }
        return true;
    } catch (const nlohmann::json::parse_error& e) {
        std::string what = e.what();
        // The library's own prefix is cut off, because the label and position are put in front
        // instead.
        if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
        // The library counts bytes from 1, while Where takes an offset from 0.
        error = std::string(label) + ": " + Where(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + what;
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number beyond a double (1e309) and the like: the library quotes the token but not its place.
        std::string what = e.what();
        if (auto p = what.find("] "); p != std::string::npos) what = what.substr(p + 2);
        size_t at = std::string_view::npos;
        // The number is taken from between the quotes of the message and searched for in the text,
        // so the position given is that of its first occurrence.
        if (size_t open = what.find('\''), close = what.rfind('\''); open != std::string::npos && close > open + 1)
            at = text.find(what.substr(open + 1, close - open - 1));
        error = std::string(label) + ": " + (at == std::string_view::npos ? std::string() : Where(text, at) + ": ") + what;
        return false;
    }
}

bool ReadJsonFile(const fs::path& file, std::string_view label, nlohmann::json& out, std::string& error) {
    std::string text, why;
    if (ReadContentFile(file, text, why)) return ParseJsonText(text, label, out, error);
    error = std::string(label) + ": cannot be read (" + why + ")";
    return false;
}

// The state of building one file or one prefab copy. Its context gathers the fix-ups that must
// resolve among its own roots, which is why a nested copy gets a separate Unit.
struct SceneLoader::Unit {
    std::string label;
    ReadContext ctx;
    std::vector<std::string>* errors = nullptr;
    std::vector<GameObject*> roots; // the objects this unit made at its top level
    int prefabDepth = 0;
    size_t* objectCount = nullptr; // objects the whole file has made so far, its prefab copies' included
    bool failed = false;

    // The unit fails even when the shared list is full and the message is dropped, so `failed`,
    // not the list, decides the outcome.
    void Error(const std::string& where, const std::string& what) {
        failed = true;
        if (errors->size() < 50) errors->push_back(label + ": " + where + ": " + what);
    }
};

namespace {

// The most objects one file may expand to. A prefab holding copies of itself grows exponentially with
// each level: the depth limit alone lets it run for minutes.
constexpr size_t kMaxObjectsPerFile = 100000;

// Any other key on an object is an error, which catches misspellings; "comment" is accepted and
// ignored.
const char* const kObjectKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                   "components", "children", "prefab", "overrides", "comment"};

bool KnownKey(std::string_view key, const char* const* keys, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (key == keys[i]) return true;
    return false;
}

void DeleteSubtree(Scene& scene, GameObject& root);
void Match(const std::vector<GameObject*>& roots, std::string_view path, std::vector<GameObject*>& out);

} // namespace

// Builds the whole document or nothing. Errors are appended to `errors`, and `roots` is written
// only on success.
bool SceneLoader::Build(const nlohmann::json& document, std::string_view label, Scene& scene, GameObject* parent,
                        std::vector<std::string>& errors, std::vector<GameObject*>* roots) {
    Unit unit;
    unit.label = std::string(label);
    unit.errors = &errors;
    size_t objectCount = 0;
    unit.objectCount = &objectCount;
    if (!document.is_object()) {
        unit.Error("(file)", "expected an object with \"objects\"");
        return false;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "objects" && it.key() != "name" && it.key() != "comment" && it.key() != "format")
            unit.Error("(file)", "unknown key \"" + it.key() + "\"");
    }
    if (!document.contains("objects") || !document["objects"].is_array()) {
        unit.Error("(file)", "\"objects\" must be an array of objects");
        return false;
    }
    // Objects are built only when the top level of the file is in order.
    if (!unit.failed) {
        std::string parentPath = parent ? parent->Path() : std::string();
        for (const auto& desc : document["objects"]) {
            GameObject* made = nullptr;
            // The result is not tested, because a failed object must not hide errors in the ones
            // after it. `made` is set even for an object that failed partway, so that it can be
            // deleted below.
            BuildObject(desc, unit, scene, parent, parentPath, 0, &made);
            if (made) unit.roots.push_back(made);
        }
    }
    // References wait until all objects exist, so one may name an object further down the file.
    // After a failure they are skipped, since missing objects would only add misleading errors.
    if (!unit.failed) ResolveFixups(unit);
    if (unit.failed) {
        for (GameObject* root : unit.roots) DeleteSubtree(scene, *root);
        return false;
    }
    if (roots) *roots = unit.roots;
    return true;
}

// Creates one object, then applies its settings, components, children and overrides in that order.
// `made` receives the object as soon as it is complete enough to need cleaning up, whatever errors
// follow. The return value reports the state of the whole unit, not just this object.
bool SceneLoader::BuildObject(const nlohmann::json& desc, Unit& unit, Scene& scene, GameObject* parent,
                              const std::string& parentPath, int depth, GameObject** made) {
    *made = nullptr;
    std::string where = parentPath.empty() ? std::string("(root)") : parentPath;
    if (!desc.is_object()) {
        unit.Error(where, "an object must be a JSON object");
        return false;
    }
    // A prefab copy continues at the depth of the object asking for it, so this limit spans nested
    // copies as well.
    if (depth > 64) {
        unit.Error(where, "objects nested too deeply");
        return false;
    }
    if (unit.objectCount && *unit.objectCount > kMaxObjectsPerFile) {
        unit.failed = true; // already reported once; the rest of the file is not built
        return false;
    }
    std::string name;
    if (desc.contains("name")) {
        if (!desc["name"].is_string() || desc["name"].get<std::string>().empty() ||
            desc["name"].get<std::string>().find('/') != std::string::npos) {
            unit.Error(where, "\"name\" must be a non-empty text without \"/\"");
            return false;
        }
        name = desc["name"].get<std::string>();
    }
    for (auto it = desc.begin(); it != desc.end(); ++it)
        if (!KnownKey(it.key(), kObjectKeys, std::size(kObjectKeys)))
            unit.Error(where + (name.empty() ? "" : "/" + name), "unknown key \"" + it.key() + "\"");

    GameObject* object = nullptr;
    if (desc.contains("prefab")) {
        if (!desc["prefab"].is_string()) {
            unit.Error(where, "\"prefab\" must be the name of a prefab");
            return false;
        }
        std::string prefabName = desc["prefab"].get<std::string>();
        // Problems with the copy are the copy's: name the object that asks for it, not its parent.
        const std::string at = name.empty() ? where : parentPath.empty() ? name : parentPath + "/" + name;
        // The file itself has depth 0 and each copy adds 1, so eight levels of copies are allowed
        // and a ninth is refused.
        if (unit.prefabDepth >= 8) {
            unit.Error(at, "prefab \"" + prefabName + "\" nests too deeply (does it contain itself?)");
            return false;
        }
        std::string error;
        const nlohmann::json* prefab = Prefab(prefabName, error);
        if (!prefab) {
            unit.Error(at, error);
            return false;
        }
        if (!prefab->contains("objects") || !(*prefab)["objects"].is_array() || (*prefab)["objects"].size() != 1) {
            unit.Error(at, "prefab \"" + prefabName + "\" must have exactly one root object");
            return false;
        }
        // The prefab's own references resolve inside it, before it joins this file's tree.
        Unit inner;
        inner.label = "prefabs/" + prefabName + ".json";
        // Messages from the copy go to the same list under the prefab's label, and objectCount
        // below counts its objects against the outer file.
        inner.errors = unit.errors;
        inner.prefabDepth = unit.prefabDepth + 1;
        inner.objectCount = unit.objectCount;
        BuildObject((*prefab)["objects"][0], inner, scene, parent, parentPath, depth, &object);
        if (object) inner.roots.push_back(object);
        // Must come before the rename below: the prefab's references use its own root name. With a
        // root "Missile", "@Missile/Trail" resolves even if this copy ends up as "LeftMissile".
        if (!inner.failed) ResolveFixups(inner);
        if (inner.failed) {
            // `made` is still null here, so no caller would delete this partial copy. The failure
            // is also passed to the outer unit, whose own flag the inner errors did not set.
            if (object) DeleteSubtree(scene, *object);
            unit.failed = true;
            return false;
        }
        if (!name.empty()) object->SetName(name);
    } else {
        if (name.empty()) {
            unit.Error(where, "an object needs a \"name\"");
            return false;
        }
        // Only objects created directly are counted. A copy's objects pass through this same line
        // in the nested call, so they are not counted twice.
        if (unit.objectCount && ++*unit.objectCount > kMaxObjectsPerFile) {
            // Always listed, even past the cap on errors: it is why the rest of the file was not read.
            unit.failed = true;
            unit.errors->push_back(unit.label + ": " + (parentPath.empty() ? name : parentPath + "/" + name) +
                                   ": the file expands to more than " + std::to_string(kMaxObjectsPerFile) +
                                   " objects (does a prefab hold copies of itself?)");
            return false;
        }
        object = &scene.CreateObject(name, parent);
    }
    *made = object;
    // Taken after any rename, so messages and child paths use the name the object finally has.
    const std::string path = parentPath.empty() ? object->Name() : parentPath + "/" + object->Name();

    // For a prefab copy, the settings from here on replace the prefab's own values, and a key left
    // out keeps them.
    if (desc.contains("tag")) {
        if (!desc["tag"].is_string()) unit.Error(path, "\"tag\" must be a text");
        else object->SetTag(desc["tag"].get<std::string>());
    }
    if (desc.contains("layer")) {
        const auto& l = desc["layer"];
        // A value that is neither a fitting integer nor a text becomes -1 and is reported by the
        // range check.
        int layer = codec::FitsInt(l) ? l.get<int>() : l.is_string() ? Layers::NameToLayer(l.get<std::string>()) : -1;
        if (layer < 0 || layer > 31) unit.Error(path, "\"layer\" must be a layer number from 0 to 31 or a layer name, found " + codec::Describe(l));
        else object->SetLayer(layer);
    }
    if (desc.contains("active")) {
        if (!desc["active"].is_boolean()) unit.Error(path, "\"active\" must be true or false");
        else object->SetActive(desc["active"].get<bool>());
    }
    Node& node = object->GetNode();
    for (const char* key : {"position", "rotation", "scale"}) {
        if (!desc.contains(key)) continue;
        // A fresh context for each key keeps one key's error out of the next; plain numbers queue
        // no fix-ups.
        ReadContext ctx;
        glm::vec3 v;
        if (!codec::ReadFloats(desc[key], &v[0], 3, ctx)) {
            unit.Error(path, std::string("\"") + key + "\": " + ctx.Error());
            continue;
        }
        if (key[0] == 'p') node.SetLocalPosition(v);
        else if (key[0] == 'r') node.SetLocalRotation(Mathf::Euler(v));
        else node.SetLocalScale(v);
    }
    if (desc.contains("components")) ReadComponents(desc["components"], unit, *object, path);
    if (desc.contains("children")) {
        if (!desc["children"].is_array()) {
            unit.Error(path, "\"children\" must be an array of objects");
        } else {
            for (const auto& child : desc["children"]) {
                GameObject* childMade = nullptr;
                BuildObject(child, unit, scene, object, path, depth + 1, &childMade);
            }
        }
    }
    // Read last, after the file's own components and children were added to the copy, so an
    // override can reach those too.
    if (desc.contains("overrides")) {
        if (!desc.contains("prefab")) unit.Error(path, "\"overrides\" change a prefab copy; this object is not one");
        else ReadOverrides(desc["overrides"], unit, *object, path);
    }
    return !unit.failed;
}

// Changes components that already exist in a prefab copy. Entries are applied in order, so a later
// one wins on the same field. References in them are queued in the outer unit and therefore
// resolve in the file that asks for the copy, not inside the prefab.
bool SceneLoader::ReadOverrides(const nlohmann::json& list, Unit& unit, GameObject& copy, const std::string& path) {
    if (!list.is_array()) {
        unit.Error(path, "\"overrides\" must be an array of {object, type, fields}");
        return false;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& desc = list[i];
        const std::string entry = path + ": overrides[" + std::to_string(i) + "]";
        if (!desc.is_object()) {
            unit.Error(entry, "an override must be an object {object, type, fields}");
            continue;
        }
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (it.key() != "object" && it.key() != "type" && it.key() != "enabled" && it.key() != "fields" && it.key() != "comment")
                unit.Error(entry, "unknown key \"" + it.key() + "\"");
        // The object inside the copy, by its path from the copy's root; none or "" is the root itself.
        GameObject* target = &copy;
        std::string targetPath = path;
        if (desc.contains("object")) {
            if (!desc["object"].is_string()) {
                unit.Error(entry, "\"object\" must be a path inside the copy, like \"Controls/RunBtn\"");
                continue;
            }
            const std::string inner = desc["object"].get<std::string>();
            if (!inner.empty()) {
                std::vector<GameObject*> children, matches;
                // The search starts from the copy's children, so "Controls/RunBtn" does not
                // include the name of the copy itself.
                for (Node* child : copy.GetNode().Children()) children.push_back(&child->GetGameObject());
                Match(children, inner, matches);
                // Siblings may share a name. Several matches are an error, because picking one
                // would depend on their order.
                if (matches.size() != 1) {
                    unit.Error(entry, matches.empty() ? "the copy has no object \"" + inner + "\""
                                                      : "\"" + inner + "\" names " + std::to_string(matches.size()) +
                                                            " objects of the copy");
                    continue;
                }
                target = matches.front();
                targetPath = path + "/" + inner;
            }
        }
        if (!desc.contains("type") || !desc["type"].is_string()) {
            unit.Error(entry, "an override needs the \"type\" of the component it changes");
            continue;
        }
        const std::string typeName = desc["type"].get<std::string>();
        const TypeInfo* type = Registry::Find(typeName);
        if (!type) {
            unit.Error(targetPath, "unknown component type \"" + typeName + "\"");
            continue;
        }
        Component* component = nullptr;
        for (auto& c : target->Components()) {
            // The first component that matches is taken, and a base type's name also finds a
            // component derived from it.
            if (codec::ComponentIsNamed(*c, typeName)) {
                component = c.get();
                break;
            }
        }
        if (!component) {
            unit.Error(targetPath, "the copy's object has no " + typeName + " to override");
            continue;
        }
        if (desc.contains("enabled")) {
            if (!desc["enabled"].is_boolean()) unit.Error(targetPath + ": " + typeName, "\"enabled\" must be true or false");
            else component->SetEnabled(desc["enabled"].get<bool>());
        }
        if (!desc.contains("fields")) continue;
        if (!desc["fields"].is_object()) {
            unit.Error(targetPath + ": " + typeName, "\"fields\" must be an object of field names to values");
            continue;
        }
        ReadFields(desc["fields"], *type, *component, unit, targetPath);
    }
    return !unit.failed;
}

// Reads each named field into the component through its registered reader. One bad field is
// reported and the rest are still read; fields not named keep their present values.
void SceneLoader::ReadFields(const nlohmann::json& fields, const TypeInfo& type, Component& c, Unit& unit,
                             const std::string& path) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const std::string where = path + ": " + type.Name() + "." + it.key();
        const FieldInfo* field = type.FindField(it.key());
        if (!field) {
            unit.Error(path + ": " + type.Name(), "unknown field \"" + it.key() + "\"");
            continue;
        }
        // One context serves the whole unit because it gathers the fix-ups, so the previous
        // field's error must be cleared first.
        unit.ctx.ClearError();
        unit.ctx.SetWhere(where);
        // A reference passes here if it is well formed; whether its object exists shows only in
        // ResolveFixups.
        if (!field->read(c, it.value(), unit.ctx)) unit.Error(where, unit.ctx.Error());
    }
}

// Attaches a new component for each entry. An entry without a usable type is reported and skipped,
// so one load can list problems in several components.
bool SceneLoader::ReadComponents(const nlohmann::json& list, Unit& unit, GameObject& object, const std::string& path) {
    if (!list.is_array()) {
        unit.Error(path, "\"components\" must be an array");
        return false;
    }
    for (const auto& desc : list) {
        if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string()) {
            unit.Error(path, "a component needs a \"type\"");
            continue;
        }
        const std::string typeName = desc["type"].get<std::string>();
        const TypeInfo* type = Registry::Find(typeName);
        if (!type) {
            unit.Error(path, "unknown component type \"" + typeName + "\"");
            continue;
        }
        // A type can be registered without being creatable, in which case fields may name it but a
        // scene cannot place it.
        if (!type->CanCreate()) {
            unit.Error(path, "component type \"" + typeName + "\" cannot be placed in a scene");
            continue;
        }
        for (auto it = desc.begin(); it != desc.end(); ++it)
            if (it.key() != "type" && it.key() != "enabled" && it.key() != "fields" && it.key() != "comment")
                unit.Error(path + ": " + typeName, "unknown key \"" + it.key() + "\" (fields go in \"fields\")");
        // Attached before its fields are read, so the object owns it and queued fix-ups can point
        // into it until they resolve.
        Component& c = object.Attach(type->Create());
        if (desc.contains("enabled")) {
            if (!desc["enabled"].is_boolean()) unit.Error(path + ": " + typeName, "\"enabled\" must be true or false");
            else c.SetEnabled(desc["enabled"].get<bool>());
        }
        if (!desc.contains("fields")) continue;
        const auto& fields = desc["fields"];
        if (!fields.is_object()) {
            unit.Error(path + ": " + typeName, "\"fields\" must be an object of field names to values");
            continue;
        }
        ReadFields(fields, *type, c, unit, path);
    }
    return !unit.failed;
}

namespace {

// Every object of the unit whose path from one of the unit's roots (or the roots' parent) is `path`.
void Match(const std::vector<GameObject*>& roots, std::string_view path, std::vector<GameObject*>& out) {
    // Takes one name per level: "Controls/RunBtn" looks for roots called "Controls", then searches
    // their children for "RunBtn". All matches are collected so that callers can tell a missing
    // object from an ambiguous path.
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* root : roots) {
        if (root->Name() != first) continue;
        if (rest.empty()) {
            out.push_back(root);
            continue;
        }
        std::vector<GameObject*> children;
        for (Node* child : root->GetNode().Children()) children.push_back(&child->GetGameObject());
        Match(children, rest, out);
    }
}

void DeleteSubtree(Scene& scene, GameObject& root) {
    // Only used on objects that never went live: no lifecycle calls are owed.
    std::vector<GameObject*> subtree{&root};
    // The list grows while it is walked, which visits the tree level by level without recursion;
    // an iterator would be invalidated by the additions.
    for (size_t i = 0; i < subtree.size(); ++i)
        for (Node* child : subtree[i]->GetNode().Children()) subtree.push_back(&child->GetGameObject());
    // Detached first, so that a parent outside the subtree no longer lists an object about to be
    // deleted.
    root.GetNode().SetParent(nullptr, false);
    scene.DeleteUnbuilt(subtree);
}

} // namespace

// Runs once the unit's tree is built. Each path must match exactly one object below the unit's own
// roots, so a prefab's references cannot reach into the file around it. Failures are collected,
// and both queues are empty afterwards.
bool SceneLoader::ResolveFixups(Unit& unit) {
    auto& fixups = unit.ctx.Fixups();
    // Resolving may add fix-ups (an event argument that names an object): walk by index.
    for (size_t i = 0; i < fixups.size(); ++i) {
        // A copy, not a reference: assign may add fix-ups, and the growing vector would move this
        // entry while it is in use.
        RefFixup fixup = fixups[i];
        std::vector<GameObject*> matches;
        Match(unit.roots, fixup.path, matches);
        if (matches.empty()) {
            unit.Error(fixup.where, "reference \"@" + fixup.path + "\" names no object in this file");
            continue;
        }
        if (matches.size() > 1) {
            unit.Error(fixup.where, "reference \"@" + fixup.path + "\" is ambiguous: " + std::to_string(matches.size()) +
                                        " objects have that path");
            continue;
        }
        // "GameObject" is accepted without a registry lookup, as it names the object itself rather
        // than a component.
        if (!fixup.componentType.empty() && fixup.componentType != "GameObject" && !Registry::Find(fixup.componentType)) {
            unit.Error(fixup.where, "reference \"@" + fixup.path + ":" + fixup.componentType + "\" names an unknown component type");
            continue;
        }
        std::string error;
        // The codec makes the last check, whether the object has what the field needs, and
        // supplies the message.
        if (!fixup.assign(*matches.front(), fixup.componentType, error)) unit.Error(fixup.where, error);
    }
    fixups.clear();
    for (const ReadContext::PrefabCheck& check : unit.ctx.PrefabChecks()) {
        std::string error;
        // Loads and parses the prefab without building it, so this finds a missing or malformed
        // file but not errors in its objects.
        if (!Prefab(check.name, error)) unit.Error(check.where, error);
    }
    unit.ctx.PrefabChecks().clear();
    return !unit.failed;
}

// Returns the parsed document from the cache, reading the file on first use. A failed read is not
// cached, so the next request tries the file again.
const nlohmann::json* SceneLoader::Prefab(std::string_view name, std::string& error) {
    if (auto it = m_Prefabs.find(name); it != m_Prefabs.end()) return it->second.get();
    // These names are refused before a file path is made from them.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') {
        error = "bad prefab name \"" + std::string(name) + "\"";
        return nullptr;
    }
    nlohmann::json doc;
    if (!ReadJsonFile(m_Paths.Prefab(name), "prefabs/" + std::string(name) + ".json", doc, error)) return nullptr;
    // The document lives behind a shared pointer, so the address returned stays good while nested
    // prefabs add entries to the cache. BuildObject relies on this as it recurses.
    return m_Prefabs.emplace(std::string(name), std::make_shared<const nlohmann::json>(std::move(doc))).first->second.get();
}

// Returns the new root object, or null after logging the errors. The target scene is not touched
// until the copy has been built and its references resolved.
GameObject* SceneLoader::Instantiate(World& world, std::string_view prefab, Scene& scene, const glm::vec3& position,
                                     const glm::quat& rotation, GameObject* parent) {
    std::string error;
    const nlohmann::json* doc = Prefab(prefab, error);
    if (!doc) {
        Log::Error(error);
        return nullptr;
    }
    // The prefab is built in a scene of its own, so a failure leaves nothing half made among the
    // live objects.
    Scene& staging = world.CreateScene("(instantiating " + std::string(prefab) + ")");
    std::vector<std::string> errors;
    std::vector<GameObject*> roots;
    bool ok = Build(*doc, "prefabs/" + std::string(prefab) + ".json", staging, nullptr, errors, &roots);
    // Build accepts any number of roots, as a scene may have many, so the rule for prefabs is
    // checked separately.
    if (ok && roots.size() != 1) {
        errors.push_back("prefabs/" + std::string(prefab) + ".json: (file): a prefab must have exactly one root object");
        ok = false;
    }
    if (!ok) {
        for (auto& e : errors) Log::Error(e);
        world.Discard(staging);
        return nullptr;
    }
    GameObject* root = roots.front();
    // Moves the finished root out of staging with its parent and placement; the emptied scene is
    // then discarded, and the root pointer remains the result.
    world.Adopt(staging, *root, scene, parent, position, rotation);
    world.Discard(staging);
    return root;
}

// Checks a file by building it completely, so unknown types, bad fields and broken references are
// found as in a real load. Messages are appended to `errors`.
bool SceneLoader::Validate(const fs::path& file, const ContentPaths& paths, std::vector<std::string>& errors) {
    std::string label = file.filename().string();
    // The folder is added to the label for the two known folders, giving "prefabs/Missile.json",
    // the same form that errors from nested copies use.
    if (file.parent_path().filename() == "prefabs" || file.parent_path().filename() == "scenes")
        label = file.parent_path().filename().string() + "/" + label;
    nlohmann::json doc;
    std::string error;
    if (!ReadJsonFile(file, label, doc, error)) {
        errors.push_back(error);
        return false;
    }
    // The world and loader are local, so nothing built or cached here reaches a running game.
    World scratch;
    SceneLoader loader(paths);
    Scene& scene = scratch.CreateScene("(validating)");
    std::vector<GameObject*> roots;
    bool ok = loader.Build(doc, label, scene, nullptr, errors, &roots);
    // The folder name decides whether the file is treated as a prefab and held to a single root.
    if (ok && file.parent_path().filename() == "prefabs" && roots.size() != 1) {
        errors.push_back(label + ": (file): a prefab must have exactly one root object");
        ok = false;
    }
    scratch.Discard(scene);
    return ok;
}

} // namespace engine
