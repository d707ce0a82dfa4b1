/*
 * Ties coroutines to the scheduler's RoutineTask. Awaiting a routine hands control to the child
 * and back when it ends, with task->leaf kept on the coroutine to resume next. The wait types only
 * write a kind, a due time and a frame number into the task, which World reads to decide when to
 * resume.
 */
#include "engine/core/Routine.h"
#include "engine/core/World.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(std::coroutine_handle<promise_type> h) noexcept {
    promise_type& promise = h.promise();
    if (promise.continuation) {
        // The leaf moves back before control does: a wait issued by the parent must resume the
        // parent, not the ended child.
        if (promise.task) promise.task->leaf = promise.continuation;
        return promise.continuation;
    }
    if (promise.task) promise.task->finished = true;
    // Hands control back to World::Resume; the finished root stays suspended until FreeTask
    // destroys it.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
    promise_type& child = m_Handle.promise();
    child.task = parent.promise().task;
    child.continuation = parent;
    if (child.task) child.task->leaf = m_Handle;
    return m_Handle;
}

namespace {
void Suspend(std::coroutine_handle<Routine::promise_type> h, WaitKind kind, double resumeAt) {
    RoutineTask* task = h.promise().task;
    if (!task) return;
    task->wait = kind;
    task->resumeAt = resumeAt;
    task->issuedFrame = task->world->FrameCount();
}
} // namespace

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    RoutineTask* task = h.promise().task;
    if (!task) return;
    Suspend(h, WaitKind::Seconds, task->world->GetClock().Time() + seconds);
}

void WaitSecondsRealtime::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    RoutineTask* task = h.promise().task;
    if (!task) return;
    Suspend(h, WaitKind::Realtime, task->world->GetClock().UnscaledTime() + seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    Suspend(h, WaitKind::NextFrame, 0.0);
}

void NextPhysicsStep::await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    Suspend(h, WaitKind::PhysicsStep, 0.0);
}

} // namespace engine
