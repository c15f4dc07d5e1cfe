/*
 * Turns one design's objects and mesh parts into scene nodes, in steps that build on one another
 * through shared members. The wall records come early: the split of the outer walls asks them
 * which walls to cut, and the opening nodes, upper nodes and cut solids are entered in them, so
 * tagWallNodes has to follow those steps. Parts are first gathered in batches by parent node and
 * material, then made into one node per pair. The bounds grow as items and vertices are placed,
 * which is why the cap plane over them belongs at the end.
 */
#include "viewer/FloorBuilder.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "documents/Design.h"
#include "foundation/LogMessage.h"
#include "geometry/FloorGeometry.h"
#include "geometry/Limits.h"
#include "geometry/WallGraph.h"
#include "models/gltf/GlTF.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "viewer/WallCut.h"

namespace kv::viewer {

using engine::MeshData;
using scenegraph::Node;

namespace {

// Matches anywhere in the text, not just at its start, so a part called "area_wall_1" would count
// as holding "wall_".
bool contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

bool isItemType(const std::string& type) {
    return type == "furniture" || type == "structural";
}

/// Items are held to the numbers that walls are held to: beyond them the plan's bounds, and the
/// view fitted to them, would stretch over nothing.
bool isUsableItem(const engine::model::Object& object) {
    return engine::isUsable(object.position) && engine::isUsable(object.size) &&
           engine::isUsable(object.rotation);
}

// An object whose type is neither here nor in isItemType is passed over by groupObjects without a
// message.
bool isOpeningType(const std::string& type) {
    return type == "door" || type == "window" || type == "opening";
}

/// The group key of a part of a wall: its wall key, or the whole name when it has none.
std::string groupKeyOf(const std::string& name) {
    const std::string key = wallKeyOf(name);
    return key.empty() ? name : key;
}

gltf::Extra floatTriple(float x, float y, float z) {
    gltf::Extra extra;
    extra.type = gltf::ExtraType::Array;
    for (float value : {x, y, z}) extra.arrayValue.push_back(gltf::floatExtra(value));
    return extra;
}

std::shared_ptr<gltf::Node> contentWith(std::shared_ptr<gltf::Mesh> mesh) {
    auto content = std::make_shared<gltf::Node>();
    content->meshes.push_back(std::move(mesh));
    return content;
}

}  // namespace

void setWallExtras(gltf::Extras& extras, const XRayWallData& wall) {
    // The plan's y becomes the third component and x changes sign: a wall centred at plan point
    // (2, 3) is written as (-2, 0, 3).
    extras["kv_wall_normal"] = floatTriple(-wall.normal.x, 0, wall.normal.y);
    extras["kv_wall_pos"] = floatTriple(-wall.center.x, 0, wall.center.y);
}

// The design and the known materials are kept by reference, so both must outlive the builder.
FloorBuilder::FloorBuilder(const engine::model::Design& design, scenegraph::Scenegraph& scenegraph,
                           FloorLayers layers, const MaterialMap& knownMaterials,
                           std::shared_ptr<gltf::Material> wallTop)
    : design_(design), scenegraph_(scenegraph), layers_(std::move(layers)), known_(knownMaterials) {
    for (const char* name : {"ceiling", "wall"}) {
        const auto it = known_.find(name);
        // A name mapped to an empty pointer counts as unknown. Because both entries are filled
        // here, materialFor finds them at once and does not list them for loading.
        materials_[name] = it != known_.end() && it->second ? it->second : makeWhiteMaterial(name);
    }
    materials_["wallTop"] = std::move(wallTop);
}

std::vector<std::string> FloorBuilder::keysOf(const ObjectGroups& groups) {
    std::vector<std::string> keys;
    keys.reserve(groups.size());
    for (const auto& entry : groups) keys.push_back(entry.first);
    return keys;
}

void FloorBuilder::groupObjects() {
    for (const auto& object : design_.objects) {
        if (!object) continue;
        if (isItemType(object->type)) {
            if (!isUsableItem(*object)) {
                util::LogMessage(util::LogLevel::Warning)
                    << "Item " << object->index << " (" << object->assetId
                    << ") passed over: its place, size or turn is not finite or lies beyond "
                    << static_cast<int64_t>(engine::kMaxCoordinate) << " m";
                // The item joins no group, so its id is not asked for on its account, and it does
                // not stretch the bounds.
                continue;
            }
            itemGroups_[object->assetId].push_back(object);
            // The second and third components swap places: position (4, 3, 0.5) extends the bounds
            // to (4, 0.5, 3). Unlike in setWallExtras, x keeps its sign.
            bounds_.extend(util::Vec3(object->position.x, object->position.z, object->position.y));
        } else if (isOpeningType(object->type)) {
            // Openings do not extend the bounds and are not held to the number check above.
            openingGroups_[object->assetId].push_back(object);
        }
    }
}

void FloorBuilder::buildGeometry(bool withCeilings) {
    // This fills parts_ and makes no node; placeParts does that later.
    parts_ = engine::buildFloorGeometry(design_, withCeilings, 0);
}

void FloorBuilder::buildWallRecords() {
    const engine::WallGraph graph(design_);
    wallRecords_ = buildXRayWalls(graph, nameWalls(design_.walls));
}

// Inverts the walls' lists of openings first, then goes through the objects, so that the nodes are
// made in object order. An opening that no wall lists gets no entry in openingWallNodes_.
void FloorBuilder::makeOpeningWallNodes() {
    // The walls that hold each opening, in wall order.
    std::unordered_map<const engine::model::Object*, std::vector<size_t>> holders;
    for (size_t i = 0; i < design_.walls.size(); ++i) {
        if (!design_.walls[i]) continue;
        for (const auto& opening : design_.walls[i]->openings) {
            // An empty opening pointer gathers under the null key, which the loop below never
            // looks up because it skips empty objects.
            std::vector<size_t>& walls = holders[opening.get()];
            // Walls come in rising order, so comparing with the last entry is enough to drop
            // repeats: an opening listed twice by wall 4 still gives one 4.
            if (walls.empty() || walls.back() != i) walls.push_back(i);
        }
    }
    std::map<std::string, std::shared_ptr<Node>> wallNodes;
    for (const auto& object : design_.objects) {
        if (!object || !isOpeningType(object->type)) continue;
        const auto held = holders.find(object.get());
        if (held == holders.end()) continue;
        // An opening held by walls 2 and 5 makes sure of both nodes, "openings_wall_2" and
        // "openings_wall_5", and ends up mapped to the second.
        for (const size_t i : held->second) {
            const std::string name = "openings_wall_" + std::to_string(i);
            std::shared_ptr<Node>& node = wallNodes[name];
            if (!node) {
                node = std::make_shared<Node>(name);
                scenegraph_.addNode(node, layers_.openings);
                const auto record = wallRecords_.find("wall_" + std::to_string(i));
                if (record != wallRecords_.end()) record->second.nodes.push_back(node);
            }
            openingWallNodes_[object] = node;  // a later wall wins
        }
    }
}

std::shared_ptr<Node> FloorBuilder::childNode(std::map<std::string, std::shared_ptr<Node>>& nodes,
                                              const std::string& name,
                                              const std::shared_ptr<Node>& parent) {
    // The reference points into the map, so the assignment below fills the entry. The parent
    // counts only on first use; later calls with the same name get the first node, wherever it
    // hangs.
    std::shared_ptr<Node>& node = nodes[name];
    if (!node) {
        node = std::make_shared<Node>(name);
        scenegraph_.addNode(node, parent);
    }
    return node;
}

// Goes down from the layer to the wall's group node and then to its upper node, stopping where a
// level does not apply. With grouping, an upper part of "wall_3" hangs under an upper node inside
// the group node, both named "wall_3".
std::shared_ptr<Node> FloorBuilder::parentOf(const MeshData& part, bool groupWallParts) {
    const std::shared_ptr<Node>& layer =
        contains(part.name, "ceiling_") ? layers_.ceilings : layers_.walls;
    std::shared_ptr<Node> parent = layer;
    if (groupWallParts) {
        if (contains(part.name, "wall_")) {
            parent = childNode(groupNodes_, groupKeyOf(part.name), layer);
        } else {
            // A fresh node for each such part, even when two parts share a name, whereas wall
            // parts share theirs through groupNodes_.
            parent = std::make_shared<Node>(part.name);
            scenegraph_.addNode(parent, layer);
        }
    }
    const std::string key = wallKeyOf(part.name);
    if (!key.empty() && contains(part.name, "_upper")) {
        const auto record = wallRecords_.find(key);
        if (record != wallRecords_.end()) {
            // Asked before childNode, which inserts the key. Asked afterwards, it would never be
            // true and the record would miss its node.
            const bool made = upperNodes_.count(key) == 0;
            // The upper nodes need a map of their own because they carry the same key as the group
            // nodes. In one map the upper parts would land in the group node, and the record would
            // list the whole wall.
            parent = childNode(upperNodes_, key, parent);
            if (made) record->second.nodes.push_back(parent);
        }
    }
    return parent;
}

void FloorBuilder::addToGeometry(const std::shared_ptr<Node>& parent, const MeshData& part) {
    // The index is taken before the entry is appended, so the third parent gets 2 and its later
    // parts find it again. The raw pointer stays a valid key because geometry_ shares ownership of
    // the node until both are cleared.
    auto [it, added] = geometryIndex_.emplace(parent.get(), geometry_.size());
    if (added) geometry_.emplace_back(parent, std::map<std::string, BatchList>());
    addToBatches(geometry_[it->second].second[part.material], part, bounds_);
}

void FloorBuilder::placeParts(bool groupWallParts) {
    CutSegmentsByWall segments;
    splitOuterWalls(
        parts_, [this](const std::string& key) { return wallRecords_.count(key) > 0; }, segments);
    // The caps are made from the segments that the split gathered. They join parts_ before the
    // loop, so they get parents and batches like the other parts.
    appendWallCaps(segments, parts_);
    for (const MeshData& part : parts_) {
        const std::shared_ptr<Node> parent = parentOf(part, groupWallParts);
        const std::string key = wallKeyOf(part.name);
        // The cut solid of a wall takes its parts except the "_middle" ones. A part without a wall
        // key gets a solid only when its name holds "area_3d_", one for each name.
        if (!key.empty() && !contains(part.name, "_middle")) {
            // A throwaway box, since addToGeometry below hands the same part to bounds_.
            util::BoundingBox unused;
            addToBatches(cutBatches_[key], part, unused);
        } else if (key.empty() && contains(part.name, "area_3d_")) {
            util::BoundingBox unused;
            addToBatches(cutBatches_[part.name], part, unused);
        }
        addToGeometry(parent, part);
    }
    makeGeometryNodes();
}

// No split, caps or cut batches here, so these parts get no cut solid.
void FloorBuilder::placePartsUnder(const std::vector<MeshData>& parts,
                                   const std::shared_ptr<Node>& parent) {
    for (const MeshData& part : parts) addToGeometry(parent, part);
    makeGeometryNodes();
}

std::shared_ptr<gltf::Material> FloorBuilder::materialFor(const std::string& name) {
    // The lookup inserts an empty entry for a new name, and each path below fills it, so a name is
    // listed for loading once at most.
    std::shared_ptr<gltf::Material>& material = materials_[name];
    if (material) return material;
    const auto known = known_.find(name);
    if (known != known_.end() && known->second) return material = known->second;
    material = makePendingMaterial(name);
    materialIdsToLoad_.push_back(name);
    return material;
}

// A parent with parts in "brick" and "wall" gets two children, "geometry_brick" and
// "geometry_wall".
void FloorBuilder::makeGeometryNodes() {
    for (auto& [parent, byMaterial] : geometry_) {
        for (const auto& [materialName, batches] : byMaterial) {
            auto node = std::make_shared<Node>("geometry_" + materialName);
            node->setGltfNode(contentWith(makeGltfMesh(batches, materialFor(materialName))));
            scenegraph_.addNode(node, parent);
        }
    }
    // Both are cleared together: an index left behind would point past the end of the emptied
    // list. Clearing also keeps the next placement from making these nodes again.
    geometry_.clear();
    geometryIndex_.clear();
}

void FloorBuilder::makeCutSectionSolids() {
    const std::shared_ptr<gltf::Material> wallTop = materials_["wallTop"];
    for (const auto& [key, batches] : cutBatches_) {
        auto node = std::make_shared<Node>("cutSection_" + key);
        node->cutSectionRole = scenegraph::CutSectionRole::Solid;
        // The solids are all drawn in the wall top's material, whatever materials their parts
        // name.
        node->setGltfNode(contentWith(makeGltfMesh(batches, wallTop)));
        scenegraph_.addNode(node, layers_.walls);
        const auto record = wallRecords_.find(key);
        // Raised surfaces are keyed by part name and find no record unless a wall has that name.
        if (record != wallRecords_.end()) record->second.cutNode = node;
    }
    cutBatches_.clear();
}

void FloorBuilder::tagWallNodes() {
    for (const auto& [name, record] : wallRecords_) {
        for (const auto& node : record.nodes) {
            // The nodes may already hang in a scene that is being drawn, so their extras are
            // written under the lock.
            auto lock = node->lockScene();
            setWallExtras(node->extras, record);
        }
    }
}

std::shared_ptr<Node> FloorBuilder::makeCapPlane() {
    MeshData plane;
    plane.name = "cutSection";
    plane.material = "wallTop";
    const util::Vec3& lo = bounds_.min;
    const util::Vec3& hi = bounds_.max;
    for (const util::Vec3& p : {util::Vec3(lo.x, 0, lo.z), util::Vec3(hi.x, 0, lo.z),
                                util::Vec3(hi.x, 0, hi.z), util::Vec3(lo.x, 0, hi.z)}) {
        engine::MeshVertex v;
        v.position = p;
        v.normal = {0, 1, 0};
        v.u = p.x;
        v.v = p.z;
        plane.vertices.push_back(v);
    }
    // From corner 3 the edges run along +x and then -z, whose cross product points to +y, so the
    // winding agrees with the upward normals. The second triangle turns the same way.
    plane.addTriangle(3, 2, 1);
    plane.addTriangle(1, 0, 3);
    // The plane is part of the plan: its floor level y = 0 joins the bounds, and an empty plan
    // becomes the point at the origin where the plane's corners meet.
    auto node = makeGeometryNode(plane, bounds_, materialIdsToLoad_, materials_);
    node->cutSectionRole = scenegraph::CutSectionRole::Cap;
    return node;
}

}  // namespace kv::viewer
