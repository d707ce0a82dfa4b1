// The tween component: named tweens of its own object's node, set in the scene file and played by id.
#pragma once
#include "engine/core/Component.h"
#include "engine/tween/Tween.h"
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Every tween drives this object's local placement in game time (a time scale of 0 freezes it).
/// A tween that is already playing is left alone by `Play`; a finished one starts again from the
/// node's placement at that moment, so a scene can replay a reaction each time it happens.
/// Two tweens driving the same property at once both write it; the later one in the list wins.
class TweenPlayer : public Component {
public:
    std::vector<TweenDefinition> Tweens;

    /// Starts every tween with this id that is not playing (a paused one resumes where it stopped).
    void Play(const std::string& id);
    /// Starts the tweens with this id from their beginning, their delay included.
    void Restart(const std::string& id);
    /// Holds the tweens with this id where they are.
    void Pause(const std::string& id);
    /// Stops the tweens with this id and puts the node back where they started.
    void Rewind(const std::string& id);
    /// Multiplies the pace of every tween of this component (1 normal, 2 twice as fast).
    void SetSpeed(float speed);

    bool IsPlaying(std::string_view id) const;
    /// Number of tweens with this id that have played all their loops.
    int CompletedCount(std::string_view id) const;
    float Speed() const { return m_Speed; }

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    struct State {
        bool playing = false;
        bool started = false; // has a start value for the current run
        bool complete = false;
        float elapsed = 0.0f; // since the start, delay included
        glm::vec3 startPosition{0.0f};
        glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 startEuler{0.0f};
        glm::vec3 startScale{1.0f};
        float pathLength = 0.0f;
    };

    void Advance(float dt);
    void Begin(size_t index);
    void Apply(size_t index, float progress);
    glm::vec3 PathPoint(size_t index, float progress, glm::vec3* heading) const;
    void EnsureStates();

    std::vector<State> m_States;
    float m_Speed = 1.0f;
};

} // namespace engine
