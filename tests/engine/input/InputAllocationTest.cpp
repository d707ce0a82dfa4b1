// Steady-state input frames must not touch the heap. Every test of this program shares the global
// allocator replaced below; it counts only on a thread that switched counting on.
#include "engine/input/InputScript.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

using namespace engine;


TEST(InputAllocation, SteadyFramesAllocateNothing) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    // Long enough that every kind of command starts and ends inside the measured frames.
    std::string error;
    std::optional<InputScript> script = InputScript::Parse(
        "0 axis Horizontal 0.5\n"
        "0.1 tap Canvas/Play\n0.2 press Jump\n0.3 hold Run 0.2\n0.4 key Space\n"
        "0.5 touch 10 10 3\n0.6 move 20 20 3\n0.7 release 3\n0.8 drag 0 0 100 100 0.3\n"
        "1.4 quit\n",
        "alloc.txt", error);
    ASSERT_TRUE(script) << error;
    int errors = 0;
    script->SetErrorHandler([&errors](std::string_view) { ++errors; });
    script->SetUiPointResolver([](std::string_view path) -> std::optional<glm::vec2> {
        if (path == "Canvas/Play") return glm::vec2(5.0f, 5.0f);
        return std::nullopt;
    });

    Input input;
    const ButtonId dance = input.Button("Dance");
    double time = 0.0;
    // The first frame binds names and reserves room; that is set-up, not steady state.
    input.BeginFrame();
    script->Update(time, input);

    int touchesSeen = 0, jumps = 0;
    long allocations = 0;
    {
        testing_support::CountAllocations counting;
        for (int frame = 1; frame < 100; ++frame) {
            time += 0.02;
            input.BeginFrame();
            input.SetMousePosition({float(frame), float(frame * 2)});
            input.SetMouseButton(frame % 3, frame % 2 == 0);
            input.SetKey(frame % 4 == 0 ? KeyCode::W : KeyCode::D, frame % 5 != 0);
            input.SetButton(dance, InputSource::OnScreen, frame % 7 == 0);
            input.SetAxis(Input::VerticalAxis, InputSource::OnScreen, float(frame % 3) - 1.0f);
            for (int finger = 5; finger < 5 + frame % 6; ++finger) {
                input.TouchDown(finger, {float(finger), 0.0f});
                input.TouchMove(finger, {float(finger), float(frame)});
                if (frame % 2) input.TouchUp(finger);
            }
            script->Update(time, input);
            touchesSeen += input.TouchCount();
            jumps += input.GetButtonDown(Input::JumpButton);
        }
        allocations = counting.Count();
    }
    EXPECT_EQ(allocations, 0);
    // The measured frames did real work: the script played to its end, fingers came and went.
    EXPECT_TRUE(script->QuitRequested());
    EXPECT_TRUE(script->Finished());
    EXPECT_GT(touchesSeen, 100);
    EXPECT_EQ(jumps, 2);  // "press Jump" and "key Space"
    EXPECT_EQ(errors, 0);
}

TEST(InputAllocation, CounterSeesAllocations) {
    if (!testing_support::CountingAvailable()) GTEST_SKIP() << "allocation counting is off in sanitizer builds";
    // Guards the test above against a counter that never counts.
    long allocations = 0;
    {
        testing_support::CountAllocations counting;
        static std::string* volatile sink = nullptr;
        sink = new std::string(200, 'x');
        allocations = counting.Count();
        delete sink;
    }
    EXPECT_GE(allocations, 1);
}
