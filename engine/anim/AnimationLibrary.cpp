/*
 * Reads controller and clip files on first request and keeps the outcome, good or failed, in two
 * maps. Loading a controller passes a callback to Clip into the parser, so controllers naming the
 * same clip share it. Pointers handed out stay valid while further entries are added, until
 * SetFolder empties the maps.
 */
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include <nlohmann/json.hpp>

namespace engine {

AnimationLibrary::AnimationLibrary(std::filesystem::path folder) : m_Folder(std::move(folder)) {}

std::filesystem::path AnimationLibrary::DefaultFolder() { return ContentPaths::SourceFolder("animation"); }

void AnimationLibrary::SetFolder(std::filesystem::path folder) {
    m_Folder = std::move(folder);
    // Controllers go first because they were built with pointers obtained from Clip.
    m_Controllers.clear();
    m_Clips.clear();
}

std::string AnimationLibrary::Label(std::string_view file) const {
    // "animation/Cat.controller.json": short enough to read, specific enough to find.
    std::string folder = m_Folder.filename().string();
    // A folder path ending in a slash has an empty filename, so the last real part comes from its
    // parent.
    if (folder.empty()) folder = m_Folder.parent_path().filename().string();
    return folder.empty() ? std::string(file) : folder + "/" + std::string(file);
}

const AnimationClip* AnimationLibrary::Clip(std::string_view name, std::string& error) {
    auto it = m_Clips.find(name);
    if (it == m_Clips.end()) {
        ClipEntry entry;
        const std::string file = std::string(name) + ".clip.json";
        nlohmann::json doc;
        if (name.empty()) entry.error = "a clip needs a name";
        else if (ReadJsonFile(m_Folder / file, Label(file), doc, entry.error))
            entry.clip = AnimationClip::Parse(doc, std::string(name), Label(file), entry.error);
        // Failures are stored as well: the file is not read again, and later requests get the
        // stored message.
        it = m_Clips.emplace(std::string(name), std::move(entry)).first;
    }
    if (!it->second.clip) error = it->second.error;
    return it->second.clip.get();
}

AnimationLibrary::ControllerEntry& AnimationLibrary::Load(std::string_view name) {
    if (auto it = m_Controllers.find(name); it != m_Controllers.end()) return it->second;
    ControllerEntry entry;
    const std::string file = std::string(name) + ".controller.json";
    nlohmann::json doc;
    if (ReadJsonFile(m_Folder / file, Label(file), doc, entry.error)) {
        auto clips = [this](std::string_view clip, std::string& error) { return Clip(clip, error); };
        entry.controller = AnimatorController::Parse(doc, std::string(name), Label(file), clips, entry.error);
    }
    return m_Controllers.emplace(std::string(name), std::move(entry)).first->second;
}

const AnimatorController* AnimationLibrary::Controller(std::string_view name, const Object* context) {
    ControllerEntry& entry = Load(name);
    if (!entry.controller && !entry.reported) {
        entry.reported = true;
        Log::Error(entry.error, context);
    }
    return entry.controller.get();
}

bool AnimationLibrary::Check(std::string_view name, std::string& error) {
    // `reported` is left alone, so a later Controller call still logs this failure once.
    ControllerEntry& entry = Load(name);
    if (!entry.controller) error = entry.error;
    return entry.controller != nullptr;
}

} // namespace engine
