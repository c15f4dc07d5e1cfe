#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace kv::util {

/// Joins fanned-out asynchronous work: runs `onDone` once, after every `add` has been matched by a
/// `done` and the last holder has let go of the counter.
///
/// Made with make_shared; the creator and the callback of every unit in flight each hold a shared
/// pointer. The counter starts at one unit, which its destruction gives back, so work that starts
/// nothing finishes when the creator lets go. `add` and `done` may come from any thread; `onDone`
/// runs on the thread of the last `done`, with no lock of the counter held.
class AsyncDoneHandler {
public:
    explicit AsyncDoneHandler(std::function<void()> onDone) : onDone_(std::move(onDone)) {}
    ~AsyncDoneHandler() { done(); }

    AsyncDoneHandler(const AsyncDoneHandler&) = delete;
    AsyncDoneHandler& operator=(const AsyncDoneHandler&) = delete;

    /// Before a unit of work starts.
    void add() { pending_.fetch_add(1, std::memory_order_relaxed); }
    /// Once when a unit has ended, whatever its outcome. Further calls after the finish do nothing.
    void done();

private:
    std::atomic<int32_t> pending_{1};
    std::function<void()> onDone_;
};

}  // namespace kv::util
