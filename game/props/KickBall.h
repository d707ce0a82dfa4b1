// The penalty-kick mini-game: aim test, kicks, goals and misses marked per attempt, decided at the tenth attempt.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {
class BoxCollider;
class GameObject;
class Image;
class Rigidbody;
class TweenPlayer;
} // namespace engine

namespace game {

/// Sits on the aiming pivot: its position and forward direction are the aim line. The scene's kick
/// button calls `KickBallF`, the goal's volume `Goalll` and the miss volumes `NoGoalll`.
///
/// Every attempt is decided once: a goal or miss call for an attempt already decided (a ball that
/// bounces on into another volume), or before any kick, changes nothing. Kicks stop once every
/// attempt mark has been used, so no mark past the row is ever looked up.
class KickBall : public engine::Component {
public:
    static constexpr int kAttempts = 10;
    static constexpr int kGoalsToWin = 5;
    static constexpr int kMissesToLose = 6;
    static constexpr float kKickAnimSeconds = 1.0f;
    static constexpr float kResetSeconds = 6.0f;
    static constexpr float kLiftImpulse = 3.0f;

    float kickForce = 10.0f;
    engine::Ref<engine::GameObject> Ball;
    engine::Ref<engine::GameObject> Target;
    engine::Ref<engine::GameObject> TargetImage;
    engine::Ref<engine::GameObject> FailParticals;
    engine::Ref<engine::GameObject> Goaled;
    engine::Ref<engine::GameObject> raycastObject;
    glm::vec3 spawnPos{0.0f};
    glm::quat spawnRot{1.0f, 0.0f, 0.0f, 0.0f};
    bool Goal = false;
    int GoalNbr = 0;
    int OnTarget = 0;
    int OffTarget = 0;
    std::vector<engine::Ref<engine::GameObject>> GoalImagies;

    void Start() override;
    void Update() override;

    void KickBallF();
    void ResetToSpawn();
    void Goalll();
    void NoGoalll();
    void KickFalse();

private:
    void ShowMark(int child);
    void PlayFailParticles();
    void DecideIfDone();

    engine::Ref<engine::Rigidbody> m_BallBody;
    engine::Ref<engine::BoxCollider> m_BallBox;
    engine::Ref<engine::TweenPlayer> m_BallTweens;
    engine::Ref<engine::Image> m_TargetImage;
    engine::Ref<engine::GameObject> m_GoalObject;
};

} // namespace game
