#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "documents/Design.h"
#include "foundation/Vec.h"

// The walls of a design as a plane graph: the wall ends meet at junctions, every wall has two
// sides offset from its centre line, and every side end is joined to the walls that meet it there,
// at a point that may change with the height (a lower neighbour joins only part of the side). Plan
// coordinates in metres, elevations absolute. Built and read on one thread.

namespace kv::engine {

/// A plan point; `angle` (radians, atan2 of the direction from the junction) is set only in
/// neighbour lists, never in map keys.
struct JunctionPoint {
    float x = 0;
    float y = 0;
    float angle = 0;
};

/// Orders points by x, then y; angles are ignored.
struct JunctionPointLess {
    bool operator()(const JunctionPoint& a, const JunctionPoint& b) const {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    }
};

using JunctionPair = std::pair<JunctionPoint, JunctionPoint>;
struct JunctionPairLess {
    bool operator()(const JunctionPair& a, const JunctionPair& b) const {
        const JunctionPointLess less;
        if (less(a.first, b.first)) return true;
        if (less(b.first, a.first)) return false;
        return less(a.second, b.second);
    }
};

/// Where a side ends between two elevations.
struct JointBand {
    float x = 0;
    float y = 0;
    float bottom = 0;
    float top = 0;
};

/// A point of a curved side.
struct EdgeSample {
    util::Vec3 position;  ///< Plan x and y on the side's face, z the curve's elevation.
    util::Vec3 normal;    ///< Unit, in the plan, pointing away from the wall.
    float height = 0;     ///< The wall's height here.
    float u = 0;          ///< Texture distance along the side, written by the wall builder.
};

/// One side of a wall. Side 1 runs from a to b, side 0 from b to a; each lies on the left of its
/// own direction.
struct WallEdge {
    std::shared_ptr<model::Wall> wall;
    util::Vec2 direction;  ///< Unit; along the chord also for curved walls.
    util::Vec2 normal;     ///< The left of `direction`: away from the centre line.
    util::Vec2 start;      ///< Where the side starts, the first joint point at that end.
    util::Vec2 end;
    std::vector<JointBand> startBands;  ///< By ascending bottom, never overlapping.
    std::vector<JointBand> endBands;
    bool reversed = false;  ///< Side 0.
    int32_t side = 0;
    /// Empty for a straight wall; for a curved one its samples from a to b, shortened by joints.
    std::vector<EdgeSample> samples;
    // Written by the wall builder.
    float uStart = 0;
    float uEnd = 0;
    bool visited = false;

    WallEdge() = default;
    WallEdge(std::shared_ptr<model::Wall> of, int32_t whichSide);
};

struct WallSides {
    std::shared_ptr<model::Wall> wall;
    std::shared_ptr<WallEdge> side0;
    std::shared_ptr<WallEdge> side1;

    explicit WallSides(std::shared_ptr<model::Wall> of);
};

/// One end of a side while it is being joined.
struct EdgeEndRef {
    std::shared_ptr<WallEdge> side;
    float bottom = 0;
    float top = 0;
    util::Vec2* point = nullptr;              ///< The side's `start` or `end`.
    std::vector<JointBand>* bands = nullptr;  ///< Its `startBands` or `endBands`.
};

EdgeEndRef startOf(const std::shared_ptr<WallEdge>& side);
EdgeEndRef endOf(const std::shared_ptr<WallEdge>& side);

/// The graph of a design's walls. Construction normalises the walls in place: end points closer
/// than 1e-5 merge (the first in design order wins) and heights become positive, at least 0.001.
/// Walls with a number that is not finite or lies beyond the coordinate range, and walls whose ends
/// coincide, take no part; a wall with the same ends as an earlier one has sides but no joints.
class WallGraph {
public:
    /// Each wall end, with the far ends of the walls that meet there by ascending angle.
    std::map<JunctionPoint, std::vector<JunctionPoint>, JunctionPointLess> junctions;
    /// The side that runs from one point to another.
    std::map<JunctionPair, std::shared_ptr<WallEdge>, JunctionPairLess> edges;
    std::map<std::shared_ptr<model::Wall>, WallSides> walls;

    explicit WallGraph(const model::Design& design);
};

/// Joins side end `a` against side end `b` and adds the band where they meet to `a`'s list. `p`
/// is `a`'s own point before any joint; it stays where the walls are parallel.
void joinEdgeEnds(const util::Vec2& p, EdgeEndRef& a, const EdgeEndRef& b);

/// Where straight side `straight` meets curved side `curved`; with `trim`, the curve's samples are
/// cut back to that point.
bool joinCurvedEdge(const EdgeEndRef& straight, EdgeEndRef& curved, bool trim, util::Vec2& point);

/// Adds the parts of `band`'s range that no band of `list` covers yet.
void addJointBand(std::vector<JointBand>& list, const JointBand& band);

/// Whether a wall's numbers can be built with: finite and within the coordinate range.
bool isUsableWall(const model::Wall& wall);

}  // namespace kv::engine
