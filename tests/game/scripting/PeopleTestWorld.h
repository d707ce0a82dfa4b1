// A world for the people's components: physics, UI, animation (the test controllers), the IK phase and
// a game manager, and a small person rig (spine, neck, head, a right arm with a hand) to put them on.
#pragma once
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Mathf.h"
#include "engine/ik/BipedIK.h"
#include "engine/ik/FingerPoser.h"
#include "engine/ik/IkSystem.h"
#include "engine/ik/LookAtIK.h"
#include "engine/session/EngineSystems.h"
#include "game/core/GameManager.h"
#include "game/scripting/ActionTrigger.h"
#include "game/scripting/HumanoidBehavior.h"
#include "game/scripting/StateIK.h"
#include "tests/game/scripting/ScriptingTestWorld.h"

namespace people_test {

struct PeopleWorld : scripting_test::ScriptingWorld {
    /// The engine systems this world needs, made in the order the game runs them.
    engine::EngineSystems systems{world, [] {
        engine::EngineSystemsSettings s;
        s.animation = s.ik = true;
        s.animationFolder = std::filesystem::path(PURRVALE_TEST_DATA) / "anim";
        return s;
    }()};
    engine::AnimationSystem& animation = *systems.Animation();
    engine::IkSystem& ik = *systems.Ik();
    game::GameManager* manager = nullptr;

    PeopleWorld() {
        engine::GameObject& gm = Object("GameManager");
        manager = &gm.AddComponent<game::GameManager>();
    }
    ~PeopleWorld() { world.DestroyAllScenes(); }
    /// Frames of 1/50 s (one physics step each) for `seconds` of game time.
    void Run(float seconds) { Step(static_cast<int>(std::lround(seconds / scripting_test::kStep))); }
};

/// A person facing +Z at `at`: the "Person" controller, a look-at chain and a right arm.
struct Person {
    engine::GameObject* root = nullptr;
    engine::Animator* animator = nullptr;
    game::HumanoidBehavior* behaviour = nullptr;
    engine::LookAtIK* look = nullptr;
    engine::BipedIK* body = nullptr;
    engine::FingerPoser* poser = nullptr;
    engine::Node *head = nullptr, *hand = nullptr, *fingers = nullptr, *grip = nullptr;

    Person(PeopleWorld& w, const std::string& name, glm::vec3 at = {0, 0, 0}) {
        root = &w.Object(name, at);
        w.Object("Body", at, root);
        engine::Node& hips = w.Object("Hips", at + glm::vec3(0, 1.0f, 0), root).GetNode();
        engine::Node& spine = w.Object("Spine", at + glm::vec3(0, 1.2f, 0), &hips.GetGameObject()).GetNode();
        engine::Node& neck = w.Object("Neck", at + glm::vec3(0, 1.5f, 0), &spine.GetGameObject()).GetNode();
        head = &w.Object("Head", at + glm::vec3(0, 1.6f, 0), &neck.GetGameObject()).GetNode();
        engine::Node& upper = w.Object("UpperArmR", at + glm::vec3(0.2f, 1.45f, 0), &spine.GetGameObject()).GetNode();
        engine::Node& fore = w.Object("ForearmR", at + glm::vec3(0.2f, 1.15f, 0), &upper.GetGameObject()).GetNode();
        hand = &w.Object("HandR", at + glm::vec3(0.2f, 0.9f, 0), &fore.GetGameObject()).GetNode();
        fingers = &w.Object("Fingers", at + glm::vec3(0.2f, 0.82f, 0), &hand->GetGameObject()).GetNode();
        engine::GameObject& pose = w.Object("GripPose", at, root);
        grip = &pose.GetNode();
        w.Object("Fingers", at, &pose).GetNode().SetLocalRotation(engine::Mathf::Euler(-70, 0, 0));

        animator = &root->AddComponent<engine::Animator>();
        animator->SetController("Person");
        look = &root->AddComponent<engine::LookAtIK>();
        look->bones = {&spine, &neck, head};
        look->boneWeights = {0.2f, 0.4f, 1.0f};
        look->maxAngles = {10, 35, 45};
        look->weight = 0.0f;
        body = &root->AddComponent<engine::BipedIK>();
        body->rightUpperArm = &upper;
        body->rightForearm = &fore;
        body->rightHand = hand;
        poser = &hand->GetGameObject().AddComponent<engine::FingerPoser>();
        poser->SetEnabled(false);
        behaviour = &root->AddComponent<game::HumanoidBehavior>();
        behaviour->CharacterName = name;
    }
    /// An action of this person on its own child object, with an optional StateIK putting the right
    /// hand on `handTarget` with a closed grip.
    game::ActionTrigger& Action(PeopleWorld& w, const std::string& state, engine::Node* handTarget = nullptr) {
        engine::GameObject& o = w.Object(state, root->GetNode().Position(), root);
        auto& trigger = o.AddComponent<game::ActionTrigger>();
        trigger.ActionToPerform = state;
        trigger.Behavior = behaviour;
        if (handTarget) {
            auto& ik = o.AddComponent<game::StateIK>();
            ik.Body = body;
            ik.RightHand = handTarget;
            ik.RightHandPoser = poser;
            ik.RightHandPoseTransfrom = grip;
            trigger.Ik = &ik;
        }
        return trigger;
    }
};

} // namespace people_test
