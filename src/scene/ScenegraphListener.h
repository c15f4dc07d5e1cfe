#pragma once

#include <memory>

#include "models/gltf/GlTF.h"

namespace kv::viewer::scenegraph {

class Node;

/// Hears of the nodes that enter a scene graph, change their content or leave it. Called on the
/// thread that changes the tree, with the scene lock held; a listener must not wait there for
/// another thread that takes the scene lock.
class ScenegraphListener {
public:
    virtual ~ScenegraphListener() = default;

    /// Once for every node of an attached subtree, a node before its descendants.
    virtual void nodeAdded(const std::shared_ptr<Node>& node) = 0;
    /// The node's content was replaced; `previous` is what it showed before, maybe empty.
    virtual void nodeChanged(const std::shared_ptr<Node>& node,
                             const std::shared_ptr<gltf::Node>& previous) = 0;
    /// Once for every node of a removed subtree, a node before its descendants.
    virtual void nodeRemoved(const std::shared_ptr<Node>& node) = 0;
};

}  // namespace kv::viewer::scenegraph
