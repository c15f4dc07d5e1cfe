#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BoundingBox.h"
#include "geometry/MeshData.h"
#include "models/gltf/Extra.h"
#include "viewer/MeshBatch.h"
#include "viewer/XRayWallData.h"

namespace kv::engine::model {
struct Design;
struct Object;
}  // namespace kv::engine::model

namespace kv::viewer {

namespace scenegraph {
class Node;
class Scenegraph;
}  // namespace scenegraph

/// The layer nodes that one floor's own geometry and openings are built under. They may be
/// detached or already in the scene.
struct FloorLayers {
    std::shared_ptr<scenegraph::Node> walls;     ///< Walls, areas, surfaces and their cut solids.
    std::shared_ptr<scenegraph::Node> ceilings;  ///< Parts whose name holds "ceiling_".
    std::shared_ptr<scenegraph::Node> openings;  ///< The "openings_wall_" nodes.
};

/// Builds the nodes of one floor of a design: its walls (the outer ones split into footprint strip
/// and rest, capped where the split passes through), areas, surfaces and ceilings packed per node
/// and material into glTF meshes, the x-ray records of its outer walls, the nodes that its openings
/// hang under, and the groups of objects whose catalogue records are to be asked for. The current
/// floor and the other floors are built by the same steps; only the current one gets cut-section
/// solids and a cap plane.
///
/// GL thread. The builder works on new nodes that no frame reads yet, except where it attaches to
/// layer nodes that are in the scene, which `Scenegraph::addNode` guards. It calls nobody's
/// callback and asks no service.
class FloorBuilder {
public:
    using ObjectList = std::vector<std::shared_ptr<engine::model::Object>>;
    using ObjectGroups = std::map<std::string, ObjectList>;
    using OpeningWallNodes =
        std::map<std::shared_ptr<engine::model::Object>, std::shared_ptr<scenegraph::Node>>;

    /// `knownMaterials` are reused by name (the renderer's materials of the design before);
    /// "ceiling" and "wall" are made white when it lacks them.
    FloorBuilder(const engine::model::Design& design, scenegraph::Scenegraph& scenegraph,
                 FloorLayers layers, const MaterialMap& knownMaterials,
                 std::shared_ptr<gltf::Material> wallTop);

    /// Groups the furniture and structural objects by asset id and the doors, windows and
    /// openings by catalogue code; the items' plan positions extend the bounds.
    void groupObjects();
    /// The design's mesh parts. Places the design's openings on their walls.
    void buildGeometry(bool withCeilings);
    /// The x-ray records of the walls on the outer outlines. After `buildGeometry`, which
    /// normalises the walls as the wall graph does.
    void buildWallRecords();
    /// An "openings_wall_" node under the openings layer for each wall that holds an opening,
    /// listed in that wall's record.
    void makeOpeningWallNodes();
    /// Splits and caps the outer walls, then adds every part to the nodes of its layer; with
    /// `groupWallParts` the pieces of one wall hang under a node named after the wall, and every
    /// other part under one of its own.
    void placeParts(bool groupWallParts);
    /// Adds `parts` as they are, by material, under `parent`.
    void placePartsUnder(const std::vector<engine::MeshData>& parts,
                         const std::shared_ptr<scenegraph::Node>& parent);
    /// A "cutSection_" solid for each wall and raised surface under the walls layer; a wall's solid
    /// becomes its record's cut node. After `placeParts`.
    void makeCutSectionSolids();
    /// Writes "kv_wall_normal" and "kv_wall_pos" on the nodes of every record.
    void tagWallNodes();
    /// The detached cap plane "cutSection" at y = 0 over the bounds, facing up; the bounds then
    /// take in its corners.
    std::shared_ptr<scenegraph::Node> makeCapPlane();

    const ObjectGroups& itemGroups() const { return itemGroups_; }
    const ObjectGroups& openingGroups() const { return openingGroups_; }
    const OpeningWallNodes& openingWallNodes() const { return openingWallNodes_; }
    std::vector<std::string> itemIds() const { return keysOf(itemGroups_); }
    std::vector<std::string> openingIds() const { return keysOf(openingGroups_); }
    const std::map<std::string, XRayWallData>& wallRecords() const { return wallRecords_; }
    /// The materials of the floor's own geometry by name, with "ceiling", "wall" and "wallTop".
    const MaterialMap& materials() const { return materials_; }
    /// The names of the materials made new here, which are to be loaded.
    const std::vector<std::string>& materialIdsToLoad() const { return materialIdsToLoad_; }
    /// Of the items' plan positions and every vertex placed, mesh space.
    const util::BoundingBox& bounds() const { return bounds_; }

private:
    using BatchList = std::vector<MeshBatch>;

    static std::vector<std::string> keysOf(const ObjectGroups& groups);
    /// The node that a part goes under, made on first use.
    std::shared_ptr<scenegraph::Node> parentOf(const engine::MeshData& part, bool groupWallParts);
    std::shared_ptr<scenegraph::Node> childNode(
        std::map<std::string, std::shared_ptr<scenegraph::Node>>& nodes, const std::string& name,
        const std::shared_ptr<scenegraph::Node>& parent);
    void addToGeometry(const std::shared_ptr<scenegraph::Node>& parent,
                       const engine::MeshData& part);
    /// The material of that name: this floor's, the known one, or a new pending one.
    std::shared_ptr<gltf::Material> materialFor(const std::string& name);
    void makeGeometryNodes();

    const engine::model::Design& design_;
    scenegraph::Scenegraph& scenegraph_;
    FloorLayers layers_;
    const MaterialMap& known_;

    ObjectGroups itemGroups_;
    ObjectGroups openingGroups_;
    OpeningWallNodes openingWallNodes_;
    std::vector<engine::MeshData> parts_;
    std::map<std::string, XRayWallData> wallRecords_;
    MaterialMap materials_;
    std::vector<std::string> materialIdsToLoad_;
    util::BoundingBox bounds_;

    /// Geometry batches by parent node, in order of first use, then by material name.
    std::vector<std::pair<std::shared_ptr<scenegraph::Node>, std::map<std::string, BatchList>>>
        geometry_;
    std::map<const scenegraph::Node*, size_t> geometryIndex_;
    std::map<std::string, BatchList> cutBatches_;
    std::map<std::string, std::shared_ptr<scenegraph::Node>> upperNodes_;
    std::map<std::string, std::shared_ptr<scenegraph::Node>> groupNodes_;
};

/// Writes the wall extras "kv_wall_normal" (-normal.x, 0, normal.y) and "kv_wall_pos" (-center.x,
/// 0, center.y) of `wall` into `extras`, replacing earlier values.
void setWallExtras(gltf::Extras& extras, const XRayWallData& wall);

}  // namespace kv::viewer
