#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Vec.h"

namespace kv::engine {
class WallGraph;
struct WallEdge;
struct WallSides;
namespace model {
struct Wall;
}
}  // namespace kv::engine

namespace kv::viewer {

namespace scenegraph {
class Node;
}

/// What x-ray walls need of one wall on the outer outline of a plan: the nodes hidden with it,
/// where it stands and which way its outside faces. Plan coordinates, metres.
///
/// Made by the design building on the GL thread; read by every frame and by the placing of items,
/// both under the scene lock.
struct XRayWallData {
    std::string name;  ///< "wall_" and the wall's index in the design; its key.
    std::vector<std::shared_ptr<scenegraph::Node>> nodes;  ///< Shown and hidden with the wall.
    std::shared_ptr<scenegraph::Node> cutNode;  ///< Its cut-section solid, lifted while hidden.
    std::shared_ptr<engine::WallEdge> side0;    ///< Where wall-mounted items are looked for.
    std::shared_ptr<engine::WallEdge> side1;
    util::Vec2 center;              ///< Middle of the inner side.
    util::Vec2 normal;              ///< Unit normal of the inner side.
    bool bothSidesOutside = false;  ///< Free-standing: hidden whenever x-ray walls are on.
    /// Per segment of the inner side's outline: midpoint (x, y) and unit left normal (z, w).
    std::vector<util::Vec4> segments;
    /// A curved wall whose middle lies on the inner side of its centre.
    bool bowsInward = false;
};

// Made by the design building.

/// Whether two plan points are one: closer than 0.1 mm on each axis.
bool samePlanPoint(const util::Vec2& a, const util::Vec2& b);
/// The same test for two points in space, on each of x, y and z.
bool sameSpacePoint(const util::Vec3& a, const util::Vec3& b);
/// The `segments` entry of the outline piece from `p` to `q`: its midpoint and unit left normal.
util::Vec4 outlineSegment(const util::Vec2& p, const util::Vec2& q);

/// "wall_" and the index of each wall in `walls`; a wall listed twice keeps its first name.
std::map<std::shared_ptr<engine::model::Wall>, std::string> nameWalls(
    const std::vector<std::shared_ptr<engine::model::Wall>>& walls);

/// One record for each wall with a side on an outer loop of the plan, by name.
std::map<std::string, XRayWallData> buildXRayWalls(
    const engine::WallGraph& graph,
    const std::map<std::shared_ptr<engine::model::Wall>, std::string>& names);

/// The record of one wall, seen from its `reference` side (the one not on the outer loop).
XRayWallData makeXRayWallData(const std::string& name,
                              const std::shared_ptr<engine::WallEdge>& reference,
                              const engine::WallSides& sides);

}  // namespace kv::viewer
