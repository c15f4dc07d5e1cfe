// Project text from the outside, JSON or Kvml, through the readers to the geometry of every
// design and the scene nodes that the viewer's floor builder makes of it, without GL.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "documents/JsonProjectReader.h"
#include "documents/KvmlReader.h"
#include "geometry/FloorGeometry.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorBuilder.h"

namespace {

using kv::viewer::scenegraph::Node;

/// Markup begins with "<" after any white space; everything else is tried as JSON.
bool looksLikeMarkup(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

/// The steps of the viewer's design loading that make nodes, in its order, into a scene of its own.
void buildFloor(const kv::engine::model::Design& design, bool groupWallParts) {
    kv::viewer::scenegraph::Scenegraph scene;
    const kv::viewer::FloorLayers layers{std::make_shared<Node>("walls"),
                                         std::make_shared<Node>("ceilings"),
                                         std::make_shared<Node>("openings")};
    const kv::viewer::MaterialMap known;
    kv::viewer::FloorBuilder builder(design, scene, layers, known,
                                     kv::viewer::makeWhiteMaterial("wallTop"));
    builder.groupObjects();
    builder.buildGeometry(true);
    builder.buildWallRecords();
    builder.makeOpeningWallNodes();
    builder.placeParts(groupWallParts);
    builder.makeCutSectionSolids();
    builder.tagWallNodes();
    scene.addNode(builder.makeCapPlane());
    for (const auto& layer : {layers.walls, layers.ceilings, layers.openings}) {
        scene.addNode(layer);
    }
    scene.update(0);
    (void)scene.getBoundingBox();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::unique_ptr<kv::engine::Kvml> project = looksLikeMarkup(text)
                                                          ? kv::engine::projectFromXml(text)
                                                          : kv::engine::projectFromJson(text);
    if (!project) return 0;
    // The floor builder builds without a cut; half of the inputs are also built cut through the
    // walls, as the viewer's cut section is, which costs as much again.
    const bool cut = size % 2 == 0;
    bool groupWallParts = false;
    for (const auto& floor : project->floors) {
        for (const auto& design : floor.designs) {
            if (cut) (void)kv::engine::buildFloorGeometry(*design, false, 1.2f);
            buildFloor(*design, groupWallParts);
            groupWallParts = !groupWallParts;
        }
    }
    return 0;
}
