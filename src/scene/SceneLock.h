#pragma once

#include <memory>
#include <mutex>

#ifndef NDEBUG
#include <atomic>
#include <thread>
#endif

namespace kv::viewer::scenegraph {

/// The mutex that guards one tree of nodes. A scene graph's is the scene lock. Every node holds the
/// one of the tree it is in, so a thread that holds a node can always reach it, also after the node
/// has left the scene or the scene is gone. Recursive, so that a listener or a caller that holds it
/// may call the scene graph again. Builds with asserts also record the holding thread, so that a
/// function that needs the lock can check that its caller took it; release builds keep only the
/// mutex.
class SceneMutex {
public:
    void lock() {
        mutex_.lock();
#ifndef NDEBUG
        if (depth_++ == 0) holder_.store(std::this_thread::get_id(), std::memory_order_relaxed);
#endif
    }

    void unlock() {
#ifndef NDEBUG
        if (--depth_ == 0) holder_.store(std::thread::id(), std::memory_order_relaxed);
#endif
        mutex_.unlock();
    }

#ifndef NDEBUG
    /// Whether the calling thread holds the mutex. Only a thread's own stores can show its id, so
    /// a relaxed load answers for the caller without racing the holder.
    bool heldByThisThread() const {
        return holder_.load(std::memory_order_relaxed) == std::this_thread::get_id();
    }
#endif

private:
    std::recursive_mutex mutex_;
#ifndef NDEBUG
    std::atomic<std::thread::id> holder_{};
    int depth_ = 0;  ///< Holds of the holder; changed only by it, while it holds the mutex.
#endif
};

/// A hold of a `SceneMutex`, released when the object goes out of scope. It keeps the mutex alive
/// as long as it holds it.
class SceneLock {
public:
    SceneLock() = default;
    explicit SceneLock(std::shared_ptr<SceneMutex> mutex)
        : mutex_(std::move(mutex)), lock_(*mutex_) {}

    void unlock() {
        if (lock_.owns_lock()) lock_.unlock();
    }

private:
    std::shared_ptr<SceneMutex> mutex_;  // declared first: it outlives the lock
    std::unique_lock<SceneMutex> lock_;
};

}  // namespace kv::viewer::scenegraph
