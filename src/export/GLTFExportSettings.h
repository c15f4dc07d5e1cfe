#pragma once

#include <memory>
#include <vector>

namespace kv::viewer::scenegraph {
class Node;
}

namespace kv::gltf {

/// The text of the "generator" field of every exported file.
inline constexpr char exportGenerator[] = "kvviewer";

/// What one export writes, and how.
struct GLTFExportSettings {
    /// Names of meshes and lights, and of nodes as well.
    bool writeNames = false;
    /// Names of nodes only.
    bool writeNodeNames = false;
    /// Picture bytes that are not yet in a buffer view go out as 128 x 128 PNG files.
    bool downscaleImages = false;
    /// A primitive without a material gets a plain white one, written once.
    bool useDefaultMaterial = false;
    /// Writes the specular extension of materials.
    bool writeSpecular = false;
    /// The top-level nodes of the exported scene, in order.
    std::vector<std::shared_ptr<viewer::scenegraph::Node>> roots;
    /// Nodes left out with everything below them, told apart by identity.
    std::vector<std::shared_ptr<viewer::scenegraph::Node>> excludedNodes;
};

}  // namespace kv::gltf
