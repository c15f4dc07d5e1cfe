// X-ray walls: the walls on the outer outline that stand between the camera and the rooms are
// hidden, with what hangs on them, so that the camera sees in from outside.

#include <algorithm>
#include <cmath>

#include "assets/Item.h"
#include "foundation/Geometry.h"
#include "foundation/Units.h"
#include "geometry/WallGraph.h"
#include "scene/Node.h"
#include "viewer/XRayWalls.h"

namespace kv::viewer {

namespace {

/// Within about a millimetre, squared metres: one unit in the last place above 1e-6.
constexpr float kMountDistanceSquared = 1.0000001e-6f;
/// Metres: a cut height below this goes to the walls' cut caps as it stands, whichever side the
/// camera is on.
constexpr float kNoCutBelow = 0.001f;

util::Vec2 unit(const util::Vec2& v) {
    return v / util::length(v);
}

/// Faces away from the camera; a NaN (camera on the point) compares false, so in front.
bool facesAway(const util::Vec2& camera, const util::Vec2& point, const util::Vec2& normal) {
    return util::dot(unit(camera - point), normal) <= 0;
}

/// The middle of an item's back edge on the plan, metres; from centimetres and degrees.
util::Vec2 backPoint(const util::Vec4& position, const util::Vec4& size,
                     const util::Vec4& rotation) {
    const auto angle = static_cast<float>(-util::kPi * rotation.z / 180.0 - util::kPi);
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float halfDepth = size.y / util::kCentimetresPerMetre * 0.5f;
    return {position.x / util::kCentimetresPerMetre - s * halfDepth,
            position.y / util::kCentimetresPerMetre - c * halfDepth};
}

bool onSide(const util::Vec2& point, const std::shared_ptr<engine::WallEdge>& side) {
    if (!side) return false;
    const float t = util::projectionParameter(side->start, side->end, point);
    if (!(t >= 0 && t <= 1)) return false;
    const util::Vec2 foot = side->start * (1 - t) + side->end * t;
    return util::lengthSquared(point - foot) < kMountDistanceSquared;
}

void setOwnVisible(scenegraph::Node& node, bool visible, bool& changed) {
    if (node.ownVisible == visible) return;
    node.ownVisible = visible;
    node.markDirty();
    changed = true;
}

/// The test of a record or of its row in the x-ray table.
template <class Wall>
bool behindCamera(const Wall& wall, const util::Vec4* segments, size_t count,
                  const util::Vec2& camera) {
    if (wall.bothSidesOutside) return true;
    if (count == 0) return facesAway(camera, wall.center, wall.normal);
    size_t away = 0;
    for (size_t s = 0; s < count; ++s) {
        if (facesAway(camera, {segments[s].x, segments[s].y}, {segments[s].z, segments[s].w})) {
            ++away;
        }
    }
    if (wall.bowsInward) return facesAway(camera, wall.center, wall.normal) && away > 0;
    return away == count;
}

bool isMountable(const data::Item& item) {
    return item.level == -1 && !item.isOpening;
}

template <class Visit>
void forEachRecord(const std::map<std::string, XRayWallData>& current,
                   const std::map<int, std::shared_ptr<OtherFloorData>>& floors, Visit visit) {
    for (const auto& [name, record] : current) visit(record);
    for (const auto& [number, floor] : floors) {
        for (const auto& record : floor->wallRecords) visit(record);
    }
}

}  // namespace

bool isWallBehindCamera(const XRayWallData& wall, const util::Vec2& camera) {
    return behindCamera(wall, wall.segments.data(), wall.segments.size(), camera);
}

bool standsAgainstWall(const util::Vec4& position, const util::Vec4& size,
                       const util::Vec4& rotation, const XRayWallData& wall) {
    const util::Vec2 back = backPoint(position, size, rotation);
    return onSide(back, wall.side0) || onSide(back, wall.side1);
}

const XRayWallData* XRayWalls::wallAgainst(const data::Item& item) const {
    for (const auto& [name, wall] : records_) {
        if (standsAgainstWall(item.position, item.size, item.rotation, wall)) return &wall;
    }
    return nullptr;
}

void XRayWalls::refresh(const Items& items, const Floors& floors) {
    auto& table = table_;
    // Records are replaced whole, never edited once a frame has seen them, so the ends of the list
    // tell a new list apart; the table holds the old sides, whose addresses cannot come again.
    const bool sameRecords =
        table.recordCount == records_.size() &&
        (records_.empty() || (table.firstSide == records_.begin()->second.side0 &&
                              table.lastSide == records_.rbegin()->second.side0));
    bool sameFloors = table.floors.size() == floors.size();
    if (sameFloors) {
        size_t f = 0;
        for (const auto& [number, floor] : floors) sameFloors &= table.floors[f++] == floor;
    }
    if (sameRecords && sameFloors && items == table.items) return;

    table.walls.clear();
    table.segments.clear();
    table.nodes.clear();
    std::vector<const XRayWallData*> records;
    forEachRecord(records_, floors,
                  [&](const XRayWallData& record) { records.push_back(&record); });
    std::vector<std::vector<scenegraph::Node*>> mounted(records.size());
    for (const auto& item : items) {
        if (!isMountable(*item)) continue;
        const util::Vec2 back = backPoint(item->position, item->size, item->rotation);
        for (size_t r = 0; r < records.size(); ++r) {
            if (onSide(back, records[r]->side0) || onSide(back, records[r]->side1)) {
                mounted[r].push_back(item->node.get());
            }
        }
    }
    for (size_t r = 0; r < records.size(); ++r) {
        const XRayWallData& record = *records[r];
        Table::Wall wall;
        wall.center = record.center;
        wall.normal = record.normal;
        wall.bothSidesOutside = record.bothSidesOutside;
        wall.bowsInward = record.bowsInward;
        wall.firstSegment = static_cast<uint32_t>(table.segments.size());
        wall.segmentCount = static_cast<uint32_t>(record.segments.size());
        table.segments.insert(table.segments.end(), record.segments.begin(), record.segments.end());
        wall.firstNode = static_cast<uint32_t>(table.nodes.size());
        for (const auto& node : record.nodes) table.nodes.push_back(node.get());
        wall.ownNodeCount = static_cast<uint32_t>(record.nodes.size());
        table.nodes.insert(table.nodes.end(), mounted[r].begin(), mounted[r].end());
        wall.nodeCount = static_cast<uint32_t>(table.nodes.size()) - wall.firstNode;
        wall.cutNode = record.cutNode.get();
        table.walls.push_back(wall);
    }
    table.items = items;
    table.recordCount = records_.size();
    table.firstSide = records_.empty() ? nullptr : records_.begin()->second.side0;
    table.lastSide = records_.empty() ? nullptr : records_.rbegin()->second.side0;
    table.floors.clear();
    for (const auto& [number, floor] : floors) table.floors.push_back(floor);
}

bool XRayWalls::showFrom(const util::Vec2& eye, float cutHeight, const Items& items,
                         const Floors& floors) {
    refresh(items, floors);
    bool changed = false;
    for (const auto& wall : table_.walls) {
        const bool behind =
            behindCamera(wall, table_.segments.data() + wall.firstSegment, wall.segmentCount, eye);
        for (uint32_t n = 0; n < wall.nodeCount; ++n) {
            setOwnVisible(*table_.nodes[wall.firstNode + n], !behind, changed);
        }
        if (wall.cutNode) {
            wall.cutNode->setCutHeight(cutHeight < kNoCutBelow ? cutHeight
                                       : behind                ? scenegraph::kNoCut
                                                               : cutHeight);
        }
    }
    return changed;
}

void XRayWalls::showAll(float cutHeight, const Items& items, const Floors& floors) {
    // The current design's walls come first in the table; the other floors' are never cut and
    // keep their heights.
    refresh(items, floors);
    bool changed = false;
    for (size_t w = 0; w < table_.walls.size(); ++w) {
        const Table::Wall& wall = table_.walls[w];
        const bool current = w < table_.recordCount;
        for (uint32_t n = 0; n < wall.nodeCount; ++n) {
            scenegraph::Node& node = *table_.nodes[wall.firstNode + n];
            setOwnVisible(node, true, changed);
            if (current && n < wall.ownNodeCount) node.setCutHeight(cutHeight);
        }
        if (wall.cutNode) wall.cutNode->setCutHeight(cutHeight);
    }
}

XRayWalls::Table XRayWalls::takeTable() {
    Table taken;
    std::swap(taken, table_);
    return taken;
}

}  // namespace kv::viewer
