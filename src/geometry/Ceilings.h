#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "documents/Design.h"
#include "foundation/Vec.h"
#include "geometry/MeshData.h"

// Ceilings from the walls alone: the wall faces, raised to the wall tops, are joined at every
// junction and walked into closed loops, one per room; loops that run counter-clockwise in the plan
// are rooms (the outline of the building runs the other way). Floor areas that run along a room
// switch its ceiling off or give it a material. Plan coordinates in metres; pure computation on
// the caller's thread.

namespace kv::engine {

/// A wall top end; points are the same node when their x and y are equal.
struct CeilingPoint {
    util::Vec3 position;
    float angle = 0;
};

struct CeilingPointLess {
    bool operator()(const CeilingPoint& a, const CeilingPoint& b) const {
        return a.position.x < b.position.x ||
               (a.position.x == b.position.x && a.position.y < b.position.y);
    }
};

using CeilingPair = std::pair<CeilingPoint, CeilingPoint>;
struct CeilingPairLess {
    bool operator()(const CeilingPair& a, const CeilingPair& b) const {
        const CeilingPointLess less;
        if (less(a.first, b.first)) return true;
        if (less(b.first, a.first)) return false;
        return less(a.second, b.second);
    }
};

/// One directed side of a wall: the face on its left, at the height of the wall's top.
struct CeilingEdgeInfo {
    std::shared_ptr<model::Wall> wall;
    bool reversed = false;  ///< Runs from b to a.
    util::Vec3 start;
    util::Vec3 end;
    util::Vec2 direction;  ///< From a to b, for both sides.
    /// The face line of a curved wall in the side's direction; empty when straight.
    std::vector<util::Vec3> points;

    CeilingEdgeInfo(std::shared_ptr<model::Wall> of, bool isReversed);
};

struct CeilingGraph {
    std::map<CeilingPoint, std::vector<CeilingPoint>, CeilingPointLess> nodes;
    std::map<CeilingPair, std::shared_ptr<CeilingEdgeInfo>, CeilingPairLess> edges;
};

/// Removes one layer of wall ends that lead nowhere; true when it removed any.
bool pruneDeadEnds(CeilingGraph& graph);

/// The most tests of a room's corner against a floor area's edge that matching the rooms of one
/// design with its floor areas may make. A large house needs a few thousand; rooms beyond the
/// budget keep their ceiling in the plain ceiling material, which a log line then tells.
constexpr size_t kMaxCeilingMatchTests = size_t{1} << 20;

/// Appends a ceiling "ceiling_" k, facing down, for every room that the walls enclose.
void buildCeilings(const model::Design& design, std::vector<MeshData>& out);

}  // namespace kv::engine
