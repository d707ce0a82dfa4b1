/*
 * Plays a series of kicks and scores each one. KickBallF launches the ball, advances GoalNbr and
 * schedules ResetToSpawn; in between, Goalll or NoGoalll may decide the attempt. Goal is the
 * shared latch and means "already decided", not "scored", so both of them set it and the reset
 * clears it for the next kick. Each verdict marks the attempt's picture and ends in DecideIfDone,
 * which picks the outcome of the whole game.
 */
#include "game/props/KickBall.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenPlayer.h"
#include "engine/ui/Image.h"
#include "game/ads/AdHelpers.h"
#include "game/core/GameManager.h"
#include "game/progression/ActivityManager.h"
#include "game/progression/UIManager.h"
#include <string>

namespace game {

namespace {
constexpr engine::Color kOnGoal{0.0f, 1.0f, 0.0f, 1.0f};
constexpr engine::Color kOffGoal{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
constexpr const char* kGoalName = "goal"; // the aim line turns green on the object of this name
} // namespace

void KickBall::Start() {
    if (engine::GameObject* ball = Ball.Get()) {
        // The pose at start is where ResetToSpawn returns the ball after each kick.
        spawnPos = ball->GetNode().Position();
        spawnRot = ball->GetNode().Rotation();
        m_BallBody = ball->GetComponent<engine::Rigidbody>();
        m_BallBox = ball->GetComponent<engine::BoxCollider>();
        m_BallTweens = ball->GetComponent<engine::TweenPlayer>();
    }
    if (engine::GameObject* image = TargetImage.Get()) m_TargetImage = image->GetComponent<engine::Image>();
    // Found by name once here so the per-frame aim test compares identities, not names.
    m_GoalObject = AdHelpers::FindNamed(GetWorld(), kGoalName);
}

void KickBall::Update() {
    // The aim line: green while it meets the goal, yellow while it meets anything else, and the last
    // colour kept while it meets nothing.
    auto* physics = GetWorld().Service<engine::PhysicsWorld>();
    engine::Image* image = m_TargetImage.Get();
    if (!physics || !image) return;
    const engine::Node& node = GetNode();
    engine::RaycastHit hit;
    if (!physics->Raycast(node.Position(), node.Forward(), hit)) return;
    // The null test matters when no goal was found: a hit without an object would otherwise equal
    // the empty goal reference and show green.
    image->SetColor(hit.gameObject && hit.gameObject == m_GoalObject.Get() ? kOnGoal : kOffGoal);
}

void KickBall::KickBallF() {
    // The length of the row limits the kicks, so it needs at least kAttempts marks for
    // DecideIfDone to reach a verdict.
    if (GoalNbr >= static_cast<int>(GoalImagies.size())) return; // every attempt is used
    engine::Rigidbody* body = m_BallBody.Get();
    if (body) {
        // The reset leaves the body kinematic, so it is released before the impulses are given.
        body->isKinematic = false;
        if (engine::GameObject* target = Target.Get()) {
            // The direction runs from this pivot, not from the ball, to the target. Normalising it
            // keeps the strength at kickForce whatever the distance; a zero length has no
            // direction and is skipped.
            const glm::vec3 to = target->GetNode().Position() - GetNode().Position();
            if (glm::length(to) > 0.0f) body->AddForce(glm::normalize(to) * kickForce, engine::ForceMode::Impulse);
        }
    }
    // The ball's box stays off until ResetToSpawn turns it on again.
    if (engine::BoxCollider* box = m_BallBox.Get()) box->SetEnabled(false);
    GameManager* gm = GameManager::Instance();
    if (engine::Animator* player = gm ? gm->CurrentPlayer.Get() : nullptr) player->SetBool("kick", true);
    Invoke("KickFalse", kKickAnimSeconds);
    // A second impulse along the pivot's own up direction adds lift to the push towards the
    // target.
    if (body) body->AddForce(GetNode().Up() * kLiftImpulse, engine::ForceMode::Impulse);
    Invoke("ResetToSpawn", kResetSeconds);
    // Counted at the kick, so the verdict calls that follow already see the number of the current
    // attempt.
    ++GoalNbr;
}

void KickBall::KickFalse() {
    GameManager* gm = GameManager::Instance();
    if (engine::Animator* player = gm ? gm->CurrentPlayer.Get() : nullptr) player->SetBool("kick", false);
}

void KickBall::ResetToSpawn() {
    if (engine::GameObject* ball = Ball.Get()) ball->GetNode().SetPositionAndRotation(spawnPos, spawnRot);
    if (engine::Rigidbody* body = m_BallBody.Get()) {
        // Both velocities are cleared so that the last flight does not carry over into the next
        // kick.
        body->SetVelocity(glm::vec3(0.0f));
        body->SetAngularVelocity(glm::vec3(0.0f));
        body->isKinematic = true;
    }
    if (engine::TweenPlayer* tweens = m_BallTweens.Get()) tweens->Play("kick");
    if (engine::BoxCollider* box = m_BallBox.Get()) box->SetEnabled(true);
    if (engine::GameObject* image = TargetImage.Get())
        if (engine::Node* panel = image->GetNode().Parent()) panel->GetGameObject().SetActive(true);
    if (engine::GameObject* goal = Goaled.Get())
        if (auto* box = goal->GetComponent<engine::BoxCollider>()) box->SetEnabled(true);
    // No verdict has come since the kick, so the attempt counts as a miss. The test on GoalNbr
    // keeps a reset made before the first kick from counting as one.
    if (!Goal && GoalNbr > 0) {
        ShowMark(1);
        PlayFailParticles();
        ++OffTarget;
        engine::Log::Info("Off target" + std::to_string(OffTarget), this);
        DecideIfDone();
    }
    // Reopened only after the check above, which needs the old value to tell whether the attempt
    // was decided.
    Goal = false;
    engine::Log::Info(std::to_string(GoalNbr), this);
}

void KickBall::Goalll() {
    if (Goal || GoalNbr == 0) return; // decided already, or nothing kicked yet
    ++OnTarget;
    ShowMark(0);
    // Closes the attempt, so a later Goalll or NoGoalll, and the miss check in ResetToSpawn, leave
    // it alone.
    Goal = true;
    DecideIfDone();
}

void KickBall::NoGoalll() {
    if (Goal || GoalNbr == 0) return;
    ++OffTarget;
    engine::Log::Info("Off target" + std::to_string(OffTarget), this);
    // Set for a miss too, otherwise ResetToSpawn would count the same attempt a second time.
    Goal = true;
    ShowMark(1);
    PlayFailParticles();
    DecideIfDone();
}

void KickBall::DecideIfDone() {
    if (GoalNbr < kAttempts) return; // nothing is decided before the tenth kick
    // Ten decided attempts always give one result: six misses leave at most four goals, and five
    // misses or fewer leave at least five.
    if (OffTarget >= kMissesToLose) {
        if (UIManager* ui = UIManager::Instance()) ui->MissionFailed();
    } else if (OnTarget >= kGoalsToWin) {
        if (ActivityManager* activities = ActivityManager::Instance()) activities->CurrentActivityComplete();
    }
}

// Child 0 of a mark is shown for a goal and child 1 for a miss.
void KickBall::ShowMark(int child) {
    // GoalNbr already includes the current kick, so the third attempt uses mark 2; before any kick
    // the index is -1 and nothing is shown.
    const int index = GoalNbr - 1;
    if (index < 0 || index >= static_cast<int>(GoalImagies.size())) return;
    engine::GameObject* mark = GoalImagies[static_cast<size_t>(index)].Get();
    if (!mark) return;
    if (engine::Node* c = mark->GetNode().GetChild(child)) c->GetGameObject().SetActive(true);
}

void KickBall::PlayFailParticles() {
    if (engine::GameObject* fx = FailParticals.Get())
        if (auto* particles = fx->GetComponent<engine::ParticleSystem>()) particles->Play();
}

PURRVALE_REGISTER(KickBall) {
    type.Field("kickForce", &KickBall::kickForce);
    type.Field("Ball", &KickBall::Ball);
    type.Field("Target", &KickBall::Target);
    type.Field("TargetImage", &KickBall::TargetImage);
    type.Field("FailParticals", &KickBall::FailParticals);
    type.Field("Goaled", &KickBall::Goaled);
    type.Field("raycastObject", &KickBall::raycastObject);
    type.Field("GoalImagies", &KickBall::GoalImagies);
    type.Operation("KickBallF", &KickBall::KickBallF);
    type.Operation("ResetToSpawn", &KickBall::ResetToSpawn);
    type.Operation("Goalll", &KickBall::Goalll);
    type.Operation("NoGoalll", &KickBall::NoGoalll);
    type.Operation("KickFalse", &KickBall::KickFalse);
}

} // namespace game
