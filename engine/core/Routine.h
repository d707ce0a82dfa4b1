// Timed routines: C++20 coroutines owned by a component that wait in game time or for the next frame.
//
//   Routine Blink(Light& l) { for (;;) { l.Toggle(); co_await WaitSeconds(0.5f); } }
//   StartRoutine(Blink(light));
//
// A routine may await another routine (`co_await Other()`), which runs to its end first. Routines stop
// when their component's object is deactivated or destroyed; after every co_await the code should
// re-check what it refers to.
#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

class Component;
class World;
struct RoutineTask;

using RoutineId = uint32_t;

class Routine {
public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(std::exchange(o.m_Handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = std::exchange(o.m_Handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }

    Handle Release() { return std::exchange(m_Handle, {}); }

    // Awaiting a routine from another one runs it as a sub-routine of the same task.
    bool await_ready() const noexcept { return !m_Handle || m_Handle.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
    void await_resume() const noexcept {}

private:
    Handle m_Handle;
};

/// Resumes on the first later frame at which `seconds` of scaled game time have passed.
struct WaitSeconds {
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes after `seconds` of real time, whatever the time scale.
struct WaitSecondsRealtime {
    explicit WaitSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the next frame, after the per-frame calls.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes after the next physics step.
struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept;
    void await_resume() const noexcept {}
};

enum class WaitKind : uint8_t { None, Seconds, Realtime, NextFrame, PhysicsStep };

/// The scheduler's record of one started routine (the root and whichever sub-routine runs now).
struct RoutineTask {
    World* world = nullptr;
    Component* owner = nullptr;
    RoutineId id = 0;
    Routine::Handle root;
    std::coroutine_handle<> leaf;
    WaitKind wait = WaitKind::None;
    double resumeAt = 0.0;
    uint64_t issuedFrame = 0;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

} // namespace engine
