// The player's own settings (music and effects volumes, camera speed, inverted look, render scale), kept in the data folder.
#pragma once
#include "engine/prefs/PreferenceWriter.h"
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace game {

/// One per run, a service of the world (`world.Service<PlayerSettings>()`). The values live in
/// DATA_DIR/settings.json beside the saved progress, a JSON object:
///   {"musicVolume": 1, "effectsVolume": 1, "cameraSensitivity": 1, "invertLook": false, "renderScale": "auto"}
/// It is read once at start (AtomicFile::ReadAll) and applied: the volumes become the audio system's
/// "Music" and "Effects" bus volumes (under the sound on/off setting, which stays the "Mute"
/// preference); the camera reads the sensitivity and inversion through OrbitInput; the render scale
/// ("auto", or a whole percentage from 50 to 100 of the window's resolution for the 3D scene) goes to
/// the renderer when the program has one (ApplyRender).
///
/// A missing file gives the defaults. A file that cannot be used (not JSON, not an object, a folder,
/// unreadable) gives the defaults with one warning naming the file; a usable file keeps each good value
/// and gives each bad one (wrong type, out of range) its default, with one warning naming the file and
/// every bad field. Nothing here ever touches prefs.json.
///
/// Setters apply at once and mark the values changed; Save hands them to a background writer
/// (AtomicFile::Replace: a crash or kill at any moment leaves the old file or the new one, whole). A
/// failed write is logged once per kind and retried at the next Save and at Flush. The destructor
/// flushes.
class PlayerSettings {
public:
    static constexpr const char* kFileName = "settings.json";
    static constexpr float kMinSensitivity = 0.25f;
    static constexpr float kMaxSensitivity = 3.0f;
    /// Render scale percentages; kAutoRenderScale lets the renderer choose from the frame times.
    static constexpr int kAutoRenderScale = 0;
    static constexpr int kMinRenderScale = 50;
    static constexpr int kMaxRenderScale = 100;

    struct Values {
        float musicVolume = 1.0f;
        float effectsVolume = 1.0f;
        float cameraSensitivity = 1.0f;
        bool invertLook = false;
        int renderScale = kAutoRenderScale;
        bool operator==(const Values&) const = default;
    };

    /// `world` is where the audio system lives (looked up when a volume is applied).
    explicit PlayerSettings(engine::World& world);
    ~PlayerSettings();
    PlayerSettings(const PlayerSettings&) = delete;
    PlayerSettings& operator=(const PlayerSettings&) = delete;

    /// Reads `dataDir`/settings.json (see above) and applies it. An empty folder keeps the settings in
    /// memory only, never saved.
    void Open(const std::filesystem::path& dataDir);

    /// The values a file's text gives and, in `problem`, what was wrong with it (empty when nothing).
    /// `fileName` is how the message names the file.
    static Values Parse(std::string_view text, const std::string& fileName, std::string& problem);
    /// The text Save writes.
    static std::string Serialise(const Values& values);

    const Values& Get() const { return m_Values; }
    /// Each clamps into its range (volumes 0..1, sensitivity kMinSensitivity..kMaxSensitivity; a value
    /// that is not a number leaves the setting as it is) and applies at once.
    void SetMusicVolume(float volume);
    void SetEffectsVolume(float volume);
    void SetCameraSensitivity(float sensitivity);
    void SetInvertLook(bool invert);
    /// kAutoRenderScale or a percentage, clamped to kMinRenderScale..kMaxRenderScale; applies at once.
    void SetRenderScale(int percent);
    /// The next of the panel's choices after the current one: auto, 100, 75, 50, auto...
    static int NextRenderScale(int percent);

    /// Hands the volumes to the world's audio system (it has none: nothing to do).
    void ApplyAudio() const;
    /// Hands the render scale to the world's renderer (none, as in headless runs: nothing to do). The
    /// program calls it once its renderer exists, unless the command line chose the scale.
    void ApplyRender() const;
    /// The camera's orbit input from a drag, touch or stick: scaled by the sensitivity, the vertical
    /// part negated when the look is inverted.
    void OrbitInput(float& horizontal, float& vertical) const;

    /// Queues the values for writing when they differ from what was last written.
    void Save();
    /// Writes anything queued or failed on the calling thread, and returns when it is on disk (or failed).
    void Flush();
    /// The file, empty when there is no data folder.
    const std::filesystem::path& FilePath() const { return m_File; }

private:
    void ReportOutcomes();

    engine::World& m_World;
    Values m_Values;
    std::filesystem::path m_File;
    std::string m_Written;        // the text last handed to the writer
    bool m_Failing = false;       // the last write failed: the next Save or Flush writes again
    std::set<std::string> m_LoggedFailures;
    engine::PreferenceWriter m_Writer;  // last: its thread ends before the rest goes
};

} // namespace game
