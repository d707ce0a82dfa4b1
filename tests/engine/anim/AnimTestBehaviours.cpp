// State behaviours named by the test controllers (tests/data/anim).
#include "engine/anim/Animator.h"
#include "engine/anim/BehaviourRegistry.h"
#include "tests/engine/anim/AnimTestRig.h"

namespace anim_test {

std::vector<std::string>* g_Journal = nullptr;
long g_BehaviourCalls = 0;

/// Notes each call it receives, with the state it was given.
class AnimJournal : public engine::StateMachineBehaviour {
public:
    std::string Label;

    void OnStateEnter(engine::Animator&, const engine::AnimatorStateInfo& state, int layer) override { Note("enter", state, layer); }
    void OnStateUpdate(engine::Animator&, const engine::AnimatorStateInfo& state, int layer) override { Note("update", state, layer); }
    void OnStateExit(engine::Animator&, const engine::AnimatorStateInfo& state, int layer) override { Note("exit", state, layer); }

private:
    void Note(const char* what, const engine::AnimatorStateInfo& state, int layer) {
        ++g_BehaviourCalls;
        if (!g_Journal) return;
        // The info handed over must describe the state carrying the behaviour, whichever call it is.
        const bool own = state.tagHash == engine::Animator::StringToHash("Moving") ? Label == "grounded" : Label == "wave";
        g_Journal->push_back(Label + "." + what + (own ? "" : " (wrong state)") + (layer == 0 ? "" : " (wrong layer)"));
    }
};

/// Sets a bool parameter when its state is entered and when it is left.
class AnimSetBool : public engine::StateMachineBehaviour {
public:
    std::string Parameter;
    bool OnEnter = false;
    bool OnExit = false;

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&, int) override {
        animator.SetBool(Parameter, OnEnter);
    }
    void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&, int) override {
        animator.SetBool(Parameter, OnExit);
    }
};

PURRVALE_REGISTER_BEHAVIOUR(AnimJournal) { type.Field("Label", &AnimJournal::Label); }

PURRVALE_REGISTER_BEHAVIOUR(AnimSetBool) {
    type.Field("Parameter", &AnimSetBool::Parameter);
    type.Field("OnEnter", &AnimSetBool::OnEnter);
    type.Field("OnExit", &AnimSetBool::OnExit);
}

} // namespace anim_test
