// A cat-shaped test object with an animator on the test controllers, in a world with an animation system.
#pragma once
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include <filesystem>
#include <string>
#include <vector>

namespace anim_test {

inline std::filesystem::path DataFolder() { return std::filesystem::path(PURRVALE_TEST_DATA) / "anim"; }

/// What the test behaviours (AnimTestBehaviours.cpp) write: "LABEL.enter", "LABEL.update", "LABEL.exit".
/// Null (the default) keeps them from allocating.
extern std::vector<std::string>* g_Journal;
/// Calls the journal behaviours received, whether or not a journal is attached.
extern long g_BehaviourCalls;

/// Cat (the animator) -> Body -> Tail.
struct Rig {
    explicit Rig(const std::string& controller = "Cat", std::filesystem::path folder = DataFolder())
        : animation(world, std::move(folder)),
          cat(world.BaseScene().CreateObject("Cat")),
          body(world.BaseScene().CreateObject("Body", &cat)),
          tail(world.BaseScene().CreateObject("Tail", &body)),
          animator(cat.AddComponent<engine::Animator>()) {
        animator.SetController(controller);
    }

    void Frames(int count, double dt) {
        for (int i = 0; i < count; ++i) world.Frame(dt);
    }
    bool Current(std::string_view state) const { return animator.GetCurrentAnimatorStateInfo(0).IsName(state); }
    float BodyX() const { return body.GetNode().LocalPosition().x; }

    engine::World world;
    engine::AnimationSystem animation;
    engine::GameObject& cat;
    engine::GameObject& body;
    engine::GameObject& tail;
    engine::Animator& animator;
};

} // namespace anim_test
