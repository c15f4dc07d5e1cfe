#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/BoundingBox.h"
#include "scene/Node.h"
#include "scene/SceneLock.h"
#include "scene/ScenegraphListener.h"

namespace kv::viewer::scenegraph {

/// The tree of nodes below a root named "root", with the scene lock and the listeners that hear
/// of every change. Any thread: each operation takes the scene lock, which is recursive, so a
/// listener or a holder of the lock may call in again. A frame, a pick or an export holds the lock
/// throughout (`lockScene`).
///
/// A node in a detached tree has that tree's lock. Locks are taken in the one order that
/// docs/architecture.md gives under "Lock order".
class Scenegraph {
public:
    Scenegraph();
    /// Detaches every node without telling the listeners; nodes that others hold survive as a
    /// detached tree and still reach a lock.
    ~Scenegraph();
    Scenegraph(const Scenegraph&) = delete;
    Scenegraph& operator=(const Scenegraph&) = delete;

    /// Links `node` below `parent`, or below the root when `parent` is empty. The subtree takes
    /// the parent's cut height and is updated; under an attached parent it joins the scene and the
    /// listeners hear of each of its nodes. Raises std::runtime_error, changing nothing, when the
    /// parent belongs to another scene graph, the node has a parent, or the node is the root.
    void addNode(const std::shared_ptr<Node>& node, const std::shared_ptr<Node>& parent = {});
    /// Unlinks `node` from its parent; its subtree leaves the scene (the listeners hear of each of
    /// its nodes, also for a node that was not in it) and gets a lock of its own.
    void removeNode(const std::shared_ptr<Node>& node);
    void removeAllNodes();

    /// Brings world matrices and effective flags up to date; true when anything changed.
    bool update(int elapsedMs);
    bool isDirty() const;
    /// The world box of `node`'s subtree, or of the whole scene when `node` is empty.
    util::BoundingBox getBoundingBox(const std::shared_ptr<Node>& node = {}) const;
    /// The root when it has that name, else its first descendant of that name.
    std::shared_ptr<Node> findNode(const std::string& name) const;

    /// Each listener at most once; the scene graph does not own them.
    void addListener(ScenegraphListener* listener);
    void removeListener(ScenegraphListener* listener);
    /// Tells the listeners that `node` shows other content. The caller holds the lock.
    void notifyNodeChanged(const std::shared_ptr<Node>& node,
                           const std::shared_ptr<gltf::Node>& previous);

    /// Holds the scene lock while the result lives.
    SceneLock lockScene() const { return SceneLock(mutex_); }
    void lock() { mutex_->lock(); }
    void unlock() { mutex_->unlock(); }
#ifndef NDEBUG
    /// Whether the calling thread holds the scene lock; for asserts.
    bool lockHeld() const {
        return mutex_->heldByThisThread();
    }
#endif

    /// Read directly to attach top-level nodes; never replaced.
    const std::shared_ptr<Node> root;

private:
    void announceAdded(const std::shared_ptr<Node>& node);
    void announceRemoved(const std::shared_ptr<Node>& node);

    std::shared_ptr<SceneMutex> mutex_;
    std::vector<ScenegraphListener*> listeners_;
};

}  // namespace kv::viewer::scenegraph
