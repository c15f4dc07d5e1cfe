/*
 * Links and unlinks subtrees under a root node and tells the listeners about each node that comes
 * or goes. Adding checks everything first, then shares the parent's mutex, links, updates and
 * announces; removing unlinks, announces and finally gives the subtree a fresh mutex. Operations
 * on a given node lock through that node, since it may sit in a detached tree with another mutex,
 * while those on the whole scene lock the graph's own.
 */
#include "scene/Scenegraph.h"

#include <algorithm>
#include <stdexcept>

#include "foundation/Assert.h"

namespace kv::viewer::scenegraph {
namespace {

bool isAncestor(const Node& candidate, const std::shared_ptr<Node>& node) {
    for (auto above = node; above; above = above->getParent()) {
        if (above.get() == &candidate) return true;
    }
    return false;
}

}  // namespace

// `root` is declared before `mutex_` and so is built first; swapping the members would read the
// mutex from an unset pointer.
Scenegraph::Scenegraph() : root(std::make_shared<Node>("root")), mutex_(root->treeMutex()) {
    root->scenegraph_ = this;
}

// Clears the back pointers so that nodes held elsewhere do not point at a destroyed graph. They
// stay linked to each other and keep sharing the same mutex.
Scenegraph::~Scenegraph() {
    const auto lock = lockScene();
    // A lambda cannot name itself, so it receives itself as an argument; the recursion needs the
    // explicit return type.
    const auto detach = [](const auto& self, Node& node) -> void {
        node.scenegraph_ = nullptr;
        for (const auto& child : node.children_) self(self, *child);
    };
    detach(detach, *root);
}

void Scenegraph::addNode(const std::shared_ptr<Node>& node, const std::shared_ptr<Node>& parent) {
    const auto& p = parent ? parent : root;
    const auto parentLock = p->lockScene();
    // When both nodes are in the same tree this locks the same recursive mutex twice. Each lock
    // also keeps its mutex alive after `shareMutex` below has replaced the node's.
    const auto nodeLock = node->lockScene();
    if (p->scenegraph_ != this && p->scenegraph_ != nullptr) {
        throw std::runtime_error("Parent node not attached to this scenegraph");
    }
    if (node->getParent()) throw std::runtime_error("Node already attached to another node");
    if (node == root) throw std::runtime_error("Node is the root node of this scenegraph");
    // Also catches a node given as its own parent, because the walk starts at `p` itself. Linking
    // it would close a cycle that the recursive walks never leave.
    if (isAncestor(*node, p)) throw std::runtime_error("Node is an ancestor of its parent");

    node->shareMutex(p->treeMutex());
    node->scenegraph_ = p->scenegraph_;
    node->parent_ = p;
    node->setCutHeight(p->cutHeight);
    p->children_.append(node);
    // Forced, so that a subtree that was clean elsewhere is valid under its new parent before
    // anyone hears of it.
    node->update(p, true, 0);
    if (p->scenegraph_) announceAdded(node);
    node->markDirty();
}

// Goes depth first. The back pointer is set before the listeners are called, so they find the node
// already attached.
void Scenegraph::announceAdded(const std::shared_ptr<Node>& node) {
    node->scenegraph_ = this;
    // By index, and each child held: a listener may change the lists while it is told.
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->nodeAdded(node);
    for (size_t i = 0; i < node->children_.size(); ++i) {
        const auto child = node->children_[i];
        announceAdded(child);
    }
}

void Scenegraph::removeNode(const std::shared_ptr<Node>& node) {
    // Holds the old tree's mutex to the end, even once the subtree has been given its new one.
    const auto lock = node->lockScene();
    node->scenegraph_ = nullptr;
    const auto parent = node->getParent();
    if (parent) {
        parent->children_.remove(node);
        node->parent_.reset();
    }
    announceRemoved(node);
    // Once out of the tree the subtree no longer waits for frames, nor they for it.
    if (parent) node->shareMutex(std::make_shared<SceneMutex>());
}

// Clears each back pointer before telling the listeners. The links inside the subtree stay, so it
// can be added again whole.
void Scenegraph::announceRemoved(const std::shared_ptr<Node>& node) {
    node->scenegraph_ = nullptr;
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->nodeRemoved(node);
    for (size_t i = 0; i < node->children_.size(); ++i) {
        const auto child = node->children_[i];
        announceRemoved(child);
    }
}

// Works on a copy because `removeNode` edits the child list. The lock is free between removals, so
// a child added meanwhile by another thread stays.
void Scenegraph::removeAllNodes() {
    std::vector<std::shared_ptr<Node>> children;
    {
        const auto lock = lockScene();
        children = root->children_.toVector();
    }
    for (const auto& child : children) removeNode(child);
}

bool Scenegraph::update(int elapsedMs) {
    const auto lock = lockScene();
    return root->update({}, false, elapsedMs);
}

bool Scenegraph::isDirty() const {
    const auto lock = lockScene();
    return root->isDirty();
}

util::BoundingBox Scenegraph::getBoundingBox(const std::shared_ptr<Node>& node) const {
    const auto& subtree = node ? node : root;
    const auto lock = subtree->lockScene();
    return subtree->getBoundingBox(true);
}

std::shared_ptr<Node> Scenegraph::findNode(const std::string& name) const {
    const auto lock = lockScene();
    return root->name == name ? root : root->findChild(name);
}

void Scenegraph::addListener(ScenegraphListener* listener) {
    const auto lock = lockScene();
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void Scenegraph::removeListener(ScenegraphListener* listener) {
    const auto lock = lockScene();
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void Scenegraph::notifyNodeChanged(const std::shared_ptr<Node>& node,
                                   const std::shared_ptr<gltf::Node>& previous) {
    // `lockHeld` exists only in builds without NDEBUG, so the macro must drop its argument in the
    // others.
    KV_ASSERT(lockHeld(), "the caller holds the scene lock");
    const auto lock = lockScene();
    for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i]->nodeChanged(node, previous);
}

}  // namespace kv::viewer::scenegraph
