/*
 * Translates the options of a scene export into GLTFExport settings and runs the export under the
 * scene lock.
 */
#include "export/SceneExport.h"

#include "export/GLTFExport.h"
#include "scene/Scenegraph.h"

namespace kv::gltf {

std::vector<uint8_t> exportScene(const viewer::scenegraph::Scenegraph& scene,
                                 const std::shared_ptr<viewer::scenegraph::Node>& furniture,
                                 const std::shared_ptr<viewer::scenegraph::Node>& ceilings,
                                 viewer::SceneExportOptions options) {
    // Declared first, so it is released only after the returned vector has been built.
    const auto hold = scene.lockScene();
    GLTFExportSettings settings;
    settings.writeNodeNames = options.nodeNames;
    settings.downscaleImages = options.downscaleImages;
    settings.useDefaultMaterial = true;
    settings.writeSpecular = options.writeSpecular;
    // The root itself is not handed over, only its children.
    settings.roots = scene.root->getChildren();
    // An excluded layer takes its whole subtree with it, as writeSceneNode returns before visiting
    // children.
    if (furniture && !options.includeFurniture) settings.excludedNodes.push_back(furniture);
    if (ceilings && !ceilings->isVisible(false)) settings.excludedNodes.push_back(ceilings);
    return GLTFExport(std::move(settings));
}

}  // namespace kv::gltf
