#pragma once

#include <cfloat>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BoundingBox.h"
#include "foundation/Mat3.h"
#include "foundation/Mat4.h"
#include "models/gltf/Extra.h"
#include "models/gltf/GlTF.h"
#include "scene/ChildList.h"
#include "scene/SceneLock.h"

namespace kv::viewer::rendering {
class Renderable;
class BoundingBoxRenderable;
}  // namespace kv::viewer::rendering

namespace kv::viewer::scenegraph {

class Scenegraph;

/// How a node takes part in the stencil-capped cut through the building.
enum class CutSectionRole : int32_t {
    None = 0,   ///< An ordinary node.
    Solid = 1,  ///< A solid that the cut passes through; it marks the stencil.
    Cap = 2,    ///< The cap drawn where the stencil marks a solid of the same cut height.
};

/// Cut height of a node that is not cut, in metres.
constexpr float kNoCut = 1000.0f;

/// An element of the scene graph: a name, a transform relative to its parent, visibility and
/// shadow flags that its descendants inherit, a cut height and role, and optionally a glTF node
/// as content, whose children become child nodes. Made with make-shared and held by shared
/// pointer; a node owns its children and links to its parent weakly. Lengths are metres.
///
/// Threads: the public data and everything that reads or writes the tree is guarded by the lock of
/// the tree the node is in, which is the scene lock while the node is in a scene graph. The GL
/// thread's frame holds it throughout; any other thread takes it with `lockScene` around every
/// write to something a frame reads. Reading and writing in one hold also answers whether the
/// node is still in the scene (`getScenegraph`). A caller that changes `ownVisible`,
/// `ownCastsShadow`, `ownMirrored` or `localMatrix` directly also calls `markDirty`.
class Node : public std::enable_shared_from_this<Node> {
public:
    /// The nearest hit of `pick`. `distance` is the segment's parameter, FLT_MAX without a hit.
    struct PickResult {
        bool hit = false;
        float distance = FLT_MAX;
        std::shared_ptr<gltf::Mesh> mesh;
        const gltf::Primitive* primitive = nullptr;  ///< Inside `mesh`.
    };

    explicit Node(const std::string& name);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    /// Takes the lock of the tree this node is in, and keeps it while the result lives. Safe on any
    /// thread, also while the node moves between trees and after its scene graph is gone.
    SceneLock lockScene() const;
    /// The scene graph the node is in, or null while it is detached. Under the lock; the pointer
    /// stays valid only while the lock is held.
    Scenegraph* getScenegraph() const { return scenegraph_; }

    const std::shared_ptr<gltf::Node>& getGltfNode() const { return gltfNode_; }
    /// Shows `content` and makes a child node for each of its children, recursively, named
    /// "<this name> > <child name>". Of an attached node the listeners hear of the change, and the
    /// new children are attached after the ones of earlier content; a detached node's children are
    /// replaced. Takes the lock itself; the same content again changes nothing.
    void setGltfNode(const std::shared_ptr<gltf::Node>& content);

    /// Empty when there is none or it no longer exists.
    std::shared_ptr<Node> getParent() const { return parent_.lock(); }
    std::vector<std::shared_ptr<Node>> getChildren() const { return children_.toVector(); }
    /// The children without a copy, to iterate over.
    const ChildList<Node>& children() const { return children_; }

    bool isVisible(bool effective = true) const {
        return effective ? effectiveVisible : ownVisible;
    }
    bool castsShadow(bool effective = true) const {
        return effective ? effectiveCastsShadow : ownCastsShadow;
    }

    /// The first descendant of that name, searching each level before the one below it.
    std::shared_ptr<Node> findChild(const std::string& childName) const;
    /// Records a change of the node's transform, flags, content or attachment for the next
    /// `update`, and tells the ancestors, so that an update passes over subtrees without one.
    /// Under the lock of the node's tree, like every write to the node.
    void markDirty();
    /// Shows or hides the node and its shadow together, marking it dirty when either changes.
    void setShown(bool shown);
    /// Whether the node itself changed since its last update.
    bool isOwnDirty() const { return dirty_; }
    /// Whether this node or a descendant is dirty.
    bool isDirty() const;

    /// Recomputes the world matrix and effective flags of this subtree where they are stale, below
    /// `parent` (empty for a root). True when anything changed. A subtree in which nothing is
    /// dirty and whose parent did not change is passed over without a visit to its nodes. The
    /// time is handed down unused.
    virtual bool update(const std::shared_ptr<Node>& parent, bool parentChanged, int elapsedMs);

    // Each transform changes the local matrix in the node's own frame, before what it had, and
    // marks the node dirty.
    void resetTransform();
    void translate(const util::Vec3& offset);
    /// About `axis`, whose length does not matter; a zero axis changes nothing.
    void rotate(float degrees, const util::Vec3& axis);
    void scale(const util::Vec3& factors);
    void scale(float factor) { scale({factor, factor, factor}); }
    /// Turns the node about its own position to look along -z at `target`. Nothing changes when
    /// `target` is the position or `up` runs along the view.
    void lookAt(const util::Vec3& target, const util::Vec3& up);

    /// On this node and its whole subtree; nothing is marked dirty.
    void setCutHeight(float height);

    /// The box of the content's meshes, in world space when `world` is set and in the node's own
    /// space otherwise, united with the world boxes of the children.
    util::BoundingBox getBoundingBox(bool world) const;

    /// Makes a wireframe record of `getBoundingBox(false)`, which nothing draws.
    void showBoundingBox(bool shown);
    bool isBoundingBoxShown() const { return boundingBoxShown_; }
    const std::shared_ptr<rendering::BoundingBoxRenderable>& getBoundingBoxRenderable() const {
        return boundingBoxRenderable_;
    }

    /// The nearest hit of the world segment from `from` to `to` (w = 1) with this subtree, as the
    /// segment's parameter. With `precise` the geometry is tested, otherwise only the subtree's
    /// box. False, and `*nearest` untouched, without a hit or when the hit lies beyond
    /// `*nearest`; `nearest` may be null. Hidden nodes are hit too; cut-section nodes and the
    /// parts above a node's cut height never are.
    bool intersect(const util::Vec4& from, const util::Vec4& to, float* nearest,
                   bool precise) const;
    /// The nearest visible primitive on the segment, as `intersect` tests it.
    PickResult pick(const util::Vec4& from, const util::Vec4& to) const;
#ifndef NDEBUG
    /// Whether the calling thread holds the lock of the tree this node is in; for asserts.
    bool sceneLockHeld() const {
        return treeMutex()->heldByThisThread();
    }
#endif

    std::string name;          ///< Not unique.
    float cutHeight = kNoCut;  ///< Of the cut plane, in metres; `kNoCut` means none.
    bool ownVisible = true;
    bool effectiveVisible = true;  ///< Own and every ancestor's; valid after `update`.
    bool ownCastsShadow = true;
    bool effectiveCastsShadow = true;
    CutSectionRole cutSectionRole = CutSectionRole::None;
    bool ownMirrored = false;  ///< The local transform turns the handedness.
    /// The accumulated transform does; such a node is drawn with clockwise front faces.
    bool effectiveMirrored = false;
    /// Named values that the viewer and the items attach and the export writes out.
    gltf::Extras extras;
    /// Meshes of the simple rendering model, held with the node; nothing draws them.
    std::vector<std::shared_ptr<rendering::Renderable>> renderables;
    util::Mat4 worldMatrix;  ///< Parent's world times local; valid after `update`.
    util::Mat4 localMatrix;
    /// Applied to the texture coordinates of every textured primitive of the node.
    util::Mat3 textureMatrix;

private:
    friend class Scenegraph;
    using NodeList = std::vector<std::shared_ptr<Node>>;

    /// The nodes of `content`'s children, made detached and so seen by no other thread. `path`
    /// holds the glTF nodes above: a document whose nodes contain themselves ends there.
    static NodeList makeContentTree(const std::string& parentName, const gltf::Node& content,
                                    std::vector<const gltf::Node*>& path);

    /// The tree mutex, read without a lock: it only changes while it is held.
    std::shared_ptr<SceneMutex> treeMutex() const;
    /// Gives this subtree `mutex`; the caller holds the subtree's current one.
    void shareMutex(const std::shared_ptr<SceneMutex>& mutex);

    /// Set by `markDirty`, cleared by `update`. A node is made dirty.
    bool dirty_ = true;
    /// Set on every ancestor of a dirty node, so that `update` and `isDirty` can pass over the
    /// subtrees where it is clear. It may stay set when nothing below is dirty any more (a dirty
    /// child was taken out), which only costs one visit. A node is made with it set, as the
    /// content tree is built below it without marks.
    bool dirtyBelow_ = true;
    std::shared_ptr<gltf::Node> gltfNode_;
    bool boundingBoxShown_ = false;
    std::shared_ptr<rendering::BoundingBoxRenderable> boundingBoxRenderable_;
    std::shared_ptr<SceneMutex> mutex_;  ///< Atomic access: see `treeMutex`.
    Scenegraph* scenegraph_ = nullptr;   ///< Cleared by the scene graph, under its lock.
    std::weak_ptr<Node> parent_;
    ChildList<Node> children_;
};

}  // namespace kv::viewer::scenegraph
