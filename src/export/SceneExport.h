#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace kv::viewer {

/// What an export of the shown scene writes.
struct SceneExportOptions {
    bool nodeNames = false;        ///< Names of nodes.
    bool includeFurniture = true;  ///< The furniture layer and everything in it.
    bool downscaleImages = false;  ///< Loose picture bytes as 128 x 128 PNG files.
    bool writeSpecular = false;    ///< The specular extension of materials.
};

namespace scenegraph {
class Node;
class Scenegraph;
}  // namespace scenegraph

}  // namespace kv::viewer

namespace kv::gltf {

/// The scene of a renderer as a GLB container: every child of the root in order, each primitive
/// without a material given the default one. The `furniture` layer is left out unless the options
/// ask for it, and the `ceilings` layer while its own visible flag is off, whatever its parents'
/// (either may be empty). Other hidden nodes are written like visible ones.
///
/// Any thread. Holds the scene lock throughout, since downloads attach items and change their
/// content while the export reads them.
std::vector<uint8_t> exportScene(const viewer::scenegraph::Scenegraph& scene,
                                 const std::shared_ptr<viewer::scenegraph::Node>& furniture,
                                 const std::shared_ptr<viewer::scenegraph::Node>& ceilings,
                                 viewer::SceneExportOptions options);

}  // namespace kv::gltf
