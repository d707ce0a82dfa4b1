/*
 * Cross-fades background music between two looping sources. Play sends the current deck's target
 * to 0 and the other deck's to 1; Update then moves each level toward its target and writes level
 * times volume to the source. m_Current is -1 before the first Play and after Stop, even while a
 * deck is still fading out. Awake has to run first, since it makes the sources.
 */
#include "engine/audio/MusicPlayer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// CurrentClip returns a reference, so its empty answer needs a string that outlives the call.
const std::string kNoClip;
}

void MusicPlayer::Awake() {
    if (World& world = GetWorld(); !world.Service<MusicPlayer>()) world.SetService<MusicPlayer>(this);
    else Log::Warning("MusicPlayer: another music player is already playing; this one stays silent", this);
    for (Deck& deck : m_Decks) {
        AudioSource& source = GetGameObject().AddComponent<AudioSource>();
        source.playOnAwake = false;
        source.loop = true;
        source.bus = AudioBus::Music;
        source.volume = 0.0f;
        deck.source = &source;
    }
}

void MusicPlayer::OnDestroy() {
    // Only the registered player clears the service; a second one being destroyed leaves the first
    // in place.
    if (GetWorld().Service<MusicPlayer>() == this) GetWorld().SetService<MusicPlayer>(nullptr);
}

const std::string& MusicPlayer::CurrentClip() const {
    return m_Current >= 0 && m_Decks[static_cast<size_t>(m_Current)].source ? m_Decks[static_cast<size_t>(m_Current)].source->clip
                                                                           : kNoClip;
}

float MusicPlayer::Level(std::string_view clip) const {
    for (const Deck& deck : m_Decks)
        if (deck.source && deck.source->IsPlaying() && deck.source->clip == clip) return deck.level;
    return 0.0f;
}

void MusicPlayer::ApplyVolume(Deck& deck) const {
    if (deck.source) deck.source->volume = std::clamp(volume, 0.0f, 1.0f) * deck.level;
}

void MusicPlayer::Play(std::string_view clip) {
    if (clip.empty()) {
        Stop();
        return;
    }
    if (m_Current >= 0) {
        Deck& current = m_Decks[static_cast<size_t>(m_Current)];
        if (current.source && current.source->clip == clip && current.source->IsPlaying()) return;
        current.target = 0.0f;
    }
    // Deck 0 hands over to deck 1; deck 1, or no current deck (-1), hands over to deck 0.
    const int next = m_Current == 0 ? 1 : 0;
    Deck& deck = m_Decks[static_cast<size_t>(next)];
    if (!deck.source) return;
    // Asked back while it still fades out: it turns round where it is rather than starting over.
    if (deck.source->clip == clip && deck.source->IsPlaying()) {
        deck.target = 1.0f;
        m_Current = next;
        return;
    }
    // The other deck takes the new track; whatever it still faded out ends now.
    deck.source->Stop();
    deck.source->clip = std::string(clip);
    // Without a fade the level starts at its target, so Update has nothing left to move.
    deck.level = fadeSeconds > 0.0f ? 0.0f : 1.0f;
    deck.target = 1.0f;
    // Set before Play, so the track does not start at the volume the deck last had.
    ApplyVolume(deck);
    deck.source->Play();
    m_Current = next;
}

void MusicPlayer::Stop() {
    if (m_Current < 0) return;
    m_Decks[static_cast<size_t>(m_Current)].target = 0.0f;
    m_Current = -1;
}

void MusicPlayer::Update() {
    const float dt = GetWorld().GetClock().UnscaledDeltaTime();
    // With fadeSeconds 1.5 and a frame of 0.03 s the step is 0.02, so a full fade takes about 50
    // frames. A zero, negative or non-finite fade time gives 1, the whole range in one frame.
    const float step = fadeSeconds > 0.0f && std::isfinite(fadeSeconds) ? dt / fadeSeconds : 1.0f;
    for (Deck& deck : m_Decks) {
        if (!deck.source) continue;
        if (deck.level != deck.target) {
            deck.level = deck.level < deck.target ? std::min(deck.target, deck.level + step)
                                                  : std::max(deck.target, deck.level - step);
            if (deck.level <= 0.0f && deck.target <= 0.0f) deck.source->Stop();
        }
        // Runs even when the level is steady, so a change to volume is heard during a track.
        ApplyVolume(deck);
    }
}

PURRVALE_REGISTER(MusicPlayer) {
    type.Field("fadeSeconds", &MusicPlayer::fadeSeconds);
    type.Field("volume", &MusicPlayer::volume);
    type.Operation("Play", &MusicPlayer::Play);
    type.Operation("Stop", &MusicPlayer::Stop);
}

} // namespace engine
