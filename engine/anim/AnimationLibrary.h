// Loads animation controllers and clips from one content folder, once each, and shares them between animators.
#pragma once
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Object;

/// Files are FOLDER/NAME.controller.json and FOLDER/NAME.clip.json. A file that fails to load is reported
/// once (as an error naming the file and the place in it) and remembered as failed: asking again gives
/// null without another message.
class AnimationLibrary {
public:
    explicit AnimationLibrary(std::filesystem::path folder = DefaultFolder());

    /// The source tree's content/animation folder.
    static std::filesystem::path DefaultFolder();
    const std::filesystem::path& Folder() const { return m_Folder; }
    /// Switches folders and forgets everything loaded: only safe when nothing still points at the old assets
    /// (AnimationSystem::SetContentFolder unbinds its animators first).
    void SetFolder(std::filesystem::path folder);

    /// The controller, loaded with its clips on first use; null when it or one of its clips is bad.
    /// `context` (the asking animator) is named in the log entry of a failure.
    const AnimatorController* Controller(std::string_view name, const Object* context = nullptr);
    /// The clip, loaded on first use; null with `error` when it is bad.
    const AnimationClip* Clip(std::string_view name, std::string& error);

    /// Loads a controller without logging: true, or false with the message a load would log.
    bool Check(std::string_view name, std::string& error);

private:
    struct ControllerEntry {
        std::unique_ptr<AnimatorController> controller;
        std::string error;
        bool reported = false;
    };
    struct ClipEntry {
        std::unique_ptr<AnimationClip> clip;
        std::string error;
    };
    ControllerEntry& Load(std::string_view name);
    std::string Label(std::string_view file) const;

    std::filesystem::path m_Folder;
    std::map<std::string, ControllerEntry, std::less<>> m_Controllers;
    std::map<std::string, ClipEntry, std::less<>> m_Clips;
};

} // namespace engine
