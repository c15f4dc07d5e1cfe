/*
 * Keeps a tree of nodes whose world matrices and inherited flags are derived from local ones on
 * demand. Transform and visibility setters call `markDirty`, which flags the node and its
 * ancestors; `update` then runs from the root down, recomputes what is stale and clears the marks.
 * A tree shares one mutex, so a node that changes trees changes its mutex too, and `lockScene`
 * copes with that.
 */
#include "scene/Node.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "models/rendering/BoundingBoxRenderable.h"
#include "scene/Scenegraph.h"

namespace kv::viewer::scenegraph {

using util::BoundingBox;
using util::Mat4;
using util::Vec3;

Node::Node(const std::string& nodeName) : name(nodeName), mutex_(std::make_shared<SceneMutex>()) {}

Node::~Node() = default;

// `shareMutex` may replace the pointer while another thread reads it here. Plain access to the
// same shared_ptr from both would be a data race, hence the atomic load and store.
std::shared_ptr<SceneMutex> Node::treeMutex() const {
    return std::atomic_load(&mutex_);
}

void Node::shareMutex(const std::shared_ptr<SceneMutex>& mutex) {
    std::atomic_store(&mutex_, mutex);
    for (const auto& child : children_) child->shareMutex(mutex);
}

SceneLock Node::lockScene() const {
    // The mutex only changes while it is held, so once held and still ours it stays ours.
    for (;;) {
        auto mutex = treeMutex();
        SceneLock lock(mutex);
        // Example: a thread waits for mutex A while its holder moves the node to a tree with mutex
        // B. Once A is obtained, `treeMutex` gives B, so A is released and the loop tries B.
        if (treeMutex() == mutex) return lock;
    }
}

void Node::setGltfNode(const std::shared_ptr<gltf::Node>& content) {
    std::string prefix;
    {
        const auto lock = lockScene();
        if (content == gltfNode_) return;
        prefix = name;
    }
    // Built with no lock held, so that large content does not hold up a frame.
    NodeList made;
    if (content) {
        std::vector<const gltf::Node*> path{content.get()};
        made = makeContentTree(prefix, *content, path);
    }

    const auto lock = lockScene();
    // Asked again because another thread may have set the same content between the two holds; the
    // nodes made here are then dropped.
    if (content == gltfNode_) return;
    const auto previous = std::exchange(gltfNode_, content);
    if (Scenegraph* scene = scenegraph_) {
        const auto self = shared_from_this();
        scene->notifyNodeChanged(self, previous);
        for (const auto& child : made) scene->addNode(child, self);
    } else {
        for (const auto& old : children_) {
            old->parent_.reset();
            // Each old child becomes the root of a tree of its own, with its own lock. The old
            // mutex is still held at this point, which `lockScene` relies on.
            old->shareMutex(std::make_shared<SceneMutex>());
        }
        children_.assign(std::move(made));
        const auto mutex = treeMutex();
        for (const auto& child : children_) {
            child->parent_ = weak_from_this();
            child->shareMutex(mutex);
        }
        // The new children are dirty, so this node has changes below it.
        dirtyBelow_ = true;
    }
    markDirty();
}

std::shared_ptr<Node> Node::findChild(const std::string& childName) const {
    for (const auto& child : children_) {
        if (child->name == childName) return child;
    }
    // From here on the search goes depth first: with A > X > T and B > T below this node, the T
    // under A is returned although the other one lies higher.
    for (const auto& child : children_) {
        if (auto found = child->findChild(childName)) return found;
    }
    return {};
}

void Node::markDirty() {
    dirty_ = true;
    // The ancestors of a marked node are marked too, so the walk ends at the first one that is.
    for (auto above = parent_.lock(); above && !above->dirtyBelow_; above = above->parent_.lock()) {
        above->dirtyBelow_ = true;
    }
}

void Node::setShown(bool shown) {
    if (ownVisible == shown && ownCastsShadow == shown) return;
    ownVisible = shown;
    ownCastsShadow = shown;
    markDirty();
}

bool Node::isDirty() const {
    return dirty_ ||
           (dirtyBelow_ && std::any_of(children_.begin(), children_.end(),
                                       [](const auto& child) { return child->isDirty(); }));
}

bool Node::update(const std::shared_ptr<Node>& parent, bool parentChanged, int elapsedMs) {
    if (!dirty_ && !dirtyBelow_ && !parentChanged) return false;
    bool changed = false;
    if (dirty_ || parentChanged) {
        if (parent) {
            effectiveVisible = ownVisible && parent->effectiveVisible;
            effectiveCastsShadow = ownCastsShadow && parent->effectiveCastsShadow;
            worldMatrix = parent->worldMatrix * localMatrix;
            // Two mirrorings cancel out: a mirrored node below a mirrored parent is not mirrored.
            effectiveMirrored = ownMirrored != parent->effectiveMirrored;
        } else {
            effectiveVisible = ownVisible;
            effectiveCastsShadow = ownCastsShadow;
            worldMatrix = localMatrix;
            effectiveMirrored = ownMirrored;
        }
        dirty_ = false;
        changed = true;
    }
    // Cleared before the children are visited: a mark made meanwhile reaches this node again.
    dirtyBelow_ = false;
    if (children_.empty()) return changed;
    const auto self = shared_from_this();
    bool any = changed;
    // The call stands before `|| any` so that it runs for every child; the other way round, the
    // first change would skip the remaining children. Passing `changed` on makes the whole subtree
    // recompute below a changed node.
    for (const auto& child : children_) any = child->update(self, changed, elapsedMs) || any;
    return any;
}

void Node::resetTransform() {
    localMatrix = Mat4::identity();
    markDirty();
}

void Node::translate(const Vec3& offset) {
    // Multiplying on the right applies the offset in the node's own frame: after `scale(2)`, a
    // translation of 1 moves the node by 2 in its parent.
    localMatrix = localMatrix * Mat4::translation(offset);
    markDirty();
}

void Node::rotate(float degrees, const Vec3& axis) {
    if (util::lengthSquared(axis) == 0) return;
    localMatrix = localMatrix * Mat4::rotation(util::toRadians(degrees), axis);
    markDirty();
}

void Node::scale(const Vec3& factors) {
    localMatrix = localMatrix * Mat4::scaling(factors);
    markDirty();
}

void Node::lookAt(const Vec3& target, const Vec3& up) {
    const Vec3 eye = localMatrix.origin();
    const Vec3 toTarget = target - eye;
    const Vec3 side = util::cross(toTarget, up);
    if (util::lengthSquared(toTarget) == 0 || util::lengthSquared(side) == 0) return;
    const Vec3 forward = util::normalize(toTarget);
    const Vec3 right = util::normalize(side);
    // The columns are right, up, backward and position, all in the parent's space, where `target`
    // is given too. A forward of (0, 0, -1) with up (0, 1, 0) gives right (1, 0, 0) and no
    // rotation. Scale and mirroring in the former matrix are lost.
    localMatrix = Mat4({right, 0}, {util::cross(right, forward), 0}, {-forward, 0}, {eye, 1});
    markDirty();
}

void Node::setCutHeight(float height) {
    cutHeight = height;
    for (const auto& child : children_) child->setCutHeight(height);
}

BoundingBox Node::getBoundingBox(bool world) const {
    BoundingBox box;
    if (gltfNode_) {
        for (const auto& mesh : gltfNode_->meshes) {
            if (!mesh) continue;
            // Meshes are shared between threads and their bounds are set where they are made.
            box.extend(world ? mesh->bounds.transformed(worldMatrix) : mesh->bounds);
        }
    }
    for (const auto& child : children_) box.extend(child->getBoundingBox(true));
    return box;
}

void Node::showBoundingBox(bool shown) {
    boundingBoxShown_ = shown;
    boundingBoxRenderable_ = std::make_shared<rendering::BoundingBoxRenderable>(
        getBoundingBox(false), util::Vec4(0, 0, 0, 1));
}

Node::NodeList Node::makeContentTree(const std::string& parentName, const gltf::Node& content,
                                     std::vector<const gltf::Node*>& path) {
    NodeList made;
    for (const auto& child : content.children) {
        // `path` holds only the ancestors, not every node seen: a glTF node used by two siblings
        // is made twice, while A > B > A stops at the second A.
        if (!child || std::find(path.begin(), path.end(), child.get()) != path.end()) continue;
        auto node = std::make_shared<Node>(parentName + " > " + child->name);
        node->localMatrix = child->matrix;
        node->ownMirrored = util::determinant(child->matrix.linear()) < 0;
        node->gltfNode_ = child;
        path.push_back(child.get());
        node->children_.assign(makeContentTree(node->name, *child, path));
        path.pop_back();
        for (const auto& grandchild : node->children_) {
            grandchild->parent_ = node;
            // A plain assignment is enough, as no other thread can reach these nodes yet.
            grandchild->mutex_ = node->mutex_;
        }
        made.push_back(std::move(node));
    }
    return made;
}

}  // namespace kv::viewer::scenegraph
