#pragma once

#include <memory>
#include <mutex>

namespace kv::viewer::scenegraph {

/// The mutex that guards one tree of nodes. A scene graph's is the scene lock. Every node holds the
/// one of the tree it is in, so a thread that holds a node can always reach it, also after the node
/// has left the scene or the scene is gone. Recursive, so that a listener or a caller that holds it
/// may call the scene graph again.
struct SceneMutex {
    std::recursive_mutex mutex;
};

/// A hold of a `SceneMutex`, released when the object goes out of scope. It keeps the mutex alive
/// as long as it holds it.
class SceneLock {
public:
    SceneLock() = default;
    explicit SceneLock(std::shared_ptr<SceneMutex> mutex)
        : mutex_(std::move(mutex)), lock_(mutex_->mutex) {}

    void unlock() {
        if (lock_.owns_lock()) lock_.unlock();
    }

private:
    std::shared_ptr<SceneMutex> mutex_;  // declared first: it outlives the lock
    std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace kv::viewer::scenegraph
