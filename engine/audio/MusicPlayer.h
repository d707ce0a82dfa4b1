// Background music that outlives scene changes: one looping track at a time, cross-faded into the next.
#pragma once
#include "engine/core/Component.h"
#include <array>
#include <string>
#include <string_view>

namespace engine {

class AudioSource;

/// Lives in the scene that stays loaded; scenes ask for their track with SceneMusic. It plays on two
/// looping AudioSources of its own object on the "Music" bus (made at Awake), so the track sits under
/// the player's music volume and the sound setting. Fades run on real time: a paused game still fades.
///
/// Designer fields: "fadeSeconds" (1.5: how long a cross-fade or a fade-out takes), "volume" (1: the
/// track's volume once faded in). Operations: "Play" (text: a clip name), "Stop" (fades out).
class MusicPlayer : public Component {
public:
    float fadeSeconds = 1.5f;
    float volume = 1.0f;

    /// Fades the current track out and `clip` in from its start. Asking for the track that plays (or
    /// is fading in) changes nothing, so a scene loaded again does not restart its music; asking for
    /// the one still fading out fades it back in from where it is.
    void Play(std::string_view clip);
    /// Fades the current track out.
    void Stop();
    /// The track playing or fading in; empty when none.
    const std::string& CurrentClip() const;
    /// How far the source playing `clip` is faded in, 0..1 (0 when none plays it).
    float Level(std::string_view clip) const;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    struct Deck {
        AudioSource* source = nullptr;
        float level = 0.0f;   // 0 silent .. 1 faded in
        float target = 0.0f;
    };
    void ApplyVolume(Deck& deck) const;

    std::array<Deck, 2> m_Decks;
    int m_Current = -1;  // the deck playing or fading in
};

} // namespace engine
