// The x-ray records of a design's walls: the sides of the wall graph are chained into closed
// loops, and the walls with a side on a loop that runs around a group of connected walls (an
// outer outline of the plan) get a record, seen from their other side.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "foundation/PlanGrid.h"
#include "geometry/WallGraph.h"
#include "viewer/XRayWallData.h"

namespace kv::viewer {

using engine::WallEdge;
using engine::WallGraph;
using engine::WallSides;
using util::Vec2;

namespace {

/// Per axis, metres: two plan points closer than this are one.
constexpr float kSamePoint = 0.0001f;
/// Sides this parallel (cosine) meet in a step when their ends do not coincide.
constexpr float kCollinear = 0.999f;

using Edge = std::shared_ptr<WallEdge>;

std::shared_ptr<WallEdge> bridge(const Vec2& from, const Vec2& to) {
    auto edge = std::make_shared<WallEdge>();
    edge->start = from;
    edge->end = to;
    return edge;
}

const Edge* findSide(const WallGraph& graph, const engine::JunctionPoint& from,
                     const engine::JunctionPoint& to) {
    const auto it = graph.edges.find({from, to});
    return it == graph.edges.end() || !it->second ? nullptr : &it->second;
}

/// The edges that close a wall's free end and the steps between collinear walls of different
/// thickness, in the order of the junctions. A junction whose sides the graph lacks is skipped.
std::vector<Edge> bridgeEdges(const WallGraph& graph) {
    std::vector<Edge> bridges;
    for (const auto& [junction, neighbours] : graph.junctions) {
        const size_t k = neighbours.size();
        if (k == 1) {
            const Edge* in = findSide(graph, neighbours[0], junction);
            const Edge* out = findSide(graph, junction, neighbours[0]);
            if (in && out) bridges.push_back(bridge((*in)->end, (*out)->start));
            continue;
        }
        for (size_t i = 0; i < k; ++i) {
            const Edge* a = findSide(graph, neighbours[(i + 1) % k], junction);
            const Edge* b = findSide(graph, junction, neighbours[i]);
            if (!a || !b) continue;
            if (std::fabs(util::dot((*a)->direction, (*b)->direction)) >= kCollinear &&
                !samePlanPoint((*b)->start, (*a)->end)) {
                bridges.push_back(bridge((*a)->end, (*b)->start));
            }
        }
    }
    return bridges;
}

/// The edges still to be chained, in list order, found by their start points through a grid whose
/// cells are as wide as the point tolerance, so that a point's equals lie in its 3 x 3 cells.
class PendingEdges {
public:
    explicit PendingEdges(std::vector<Edge> edges) : edges_(std::move(edges)) {
        removed_.assign(edges_.size(), false);
        for (size_t i = 0; i < edges_.size(); ++i) grid_.insert(i, edges_[i]->start);
    }

    /// The first pending edge, taken off the list; empty when none is left.
    Edge takeFront() {
        while (front_ < edges_.size() && removed_[front_]) ++front_;
        if (front_ == edges_.size()) return {};
        removed_[front_] = true;
        return edges_[front_];
    }

    /// The first pending edge that starts at `point`, taken off the list; empty when none does.
    Edge takeStartingAt(const Vec2& point) {
        size_t best = edges_.size();
        grid_.forEachAround(point, [&](size_t i) {
            if (i < best && !removed_[i] && samePlanPoint(edges_[i]->start, point)) best = i;
        });
        if (best == edges_.size()) return {};
        removed_[best] = true;
        return edges_[best];
    }

private:
    std::vector<Edge> edges_;
    std::vector<bool> removed_;
    util::PlanGrid grid_{kSamePoint};
    size_t front_ = 0;
};

/// The list of pending edges: the graph's sides in reverse map order behind the bridges in reverse
/// order of making (each was put in front of the list). An edge listed twice counts once.
std::vector<Edge> pendingList(const WallGraph& graph) {
    std::vector<Edge> list;
    const std::vector<Edge> bridges = bridgeEdges(graph);
    list.reserve(graph.edges.size() + bridges.size());
    list.insert(list.end(), bridges.rbegin(), bridges.rend());
    for (auto it = graph.edges.rbegin(); it != graph.edges.rend(); ++it) {
        if (it->second) list.push_back(it->second);
    }
    std::unordered_map<const WallEdge*, bool> seen;
    std::vector<Edge> unique;
    unique.reserve(list.size());
    for (Edge& edge : list) {
        if (seen.emplace(edge.get(), true).second) unique.push_back(std::move(edge));
    }
    return unique;
}

/// A closed chain that runs around a group of walls rather than around a room.
bool isOuterLoop(const std::vector<Edge>& chain) {
    if (chain.size() < 3 || !samePlanPoint(chain.back()->end, chain.front()->start)) return false;
    double sum = 0;
    for (const Edge& e : chain) {
        sum +=
            static_cast<double>(e->start.y) * e->end.x - static_cast<double>(e->start.x) * e->end.y;
    }
    return sum > 0;
}

/// The reference side's outline: its curve samples, or its two ends for a straight side.
std::vector<Vec2> outlineOf(const WallEdge& side) {
    if (side.samples.empty()) return {side.start, side.end};
    std::vector<Vec2> points;
    points.reserve(side.samples.size());
    for (const engine::EdgeSample& s : side.samples) points.push_back(s.position.xy());
    return points;
}

}  // namespace

bool samePlanPoint(const Vec2& a, const Vec2& b) {
    return std::fabs(a.x - b.x) < kSamePoint && std::fabs(a.y - b.y) < kSamePoint;
}

bool sameSpacePoint(const util::Vec3& a, const util::Vec3& b) {
    return samePlanPoint(a.xy(), b.xy()) && std::fabs(a.z - b.z) < kSamePoint;
}

util::Vec4 outlineSegment(const Vec2& p, const Vec2& q) {
    const Vec2 d = q - p;
    const float length = util::length(d);
    return {(p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f, -d.y / length, d.x / length};
}

std::map<std::shared_ptr<engine::model::Wall>, std::string> nameWalls(
    const std::vector<std::shared_ptr<engine::model::Wall>>& walls) {
    std::map<std::shared_ptr<engine::model::Wall>, std::string> names;
    for (size_t i = 0; i < walls.size(); ++i) names.emplace(walls[i], "wall_" + std::to_string(i));
    return names;
}

XRayWallData makeXRayWallData(const std::string& name, const std::shared_ptr<WallEdge>& reference,
                              const WallSides& sides) {
    XRayWallData record;
    record.name = name;
    record.side0 = sides.side0;
    record.side1 = sides.side1;
    record.center = (reference->start + reference->end) * 0.5f;
    record.normal = reference->normal;
    std::vector<Vec2> outline = outlineOf(*reference);
    // Walked from the side's start: curve samples run from the wall's a to its b.
    if (util::lengthSquared(outline.front() - reference->start) >
        util::lengthSquared(outline.back() - reference->start)) {
        std::reverse(outline.begin(), outline.end());
    }
    for (size_t i = 0; i + 1 < outline.size(); ++i) {
        record.segments.push_back(outlineSegment(outline[i], outline[i + 1]));
    }
    if (!record.segments.empty()) {
        const util::Vec4& middle = record.segments[record.segments.size() / 2];
        // A straight side gives NaN here, which compares false.
        record.bowsInward =
            util::dot(util::normalize(middle.xy() - record.center), record.normal) < 0;
    }
    return record;
}

std::map<std::string, XRayWallData> buildXRayWalls(
    const WallGraph& graph,
    const std::map<std::shared_ptr<engine::model::Wall>, std::string>& names) {
    std::map<std::string, XRayWallData> records;
    PendingEdges pending(pendingList(graph));
    for (Edge first = pending.takeFront(); first; first = pending.takeFront()) {
        std::vector<Edge> chain{first};
        while (Edge next = pending.takeStartingAt(chain.back()->end)) chain.push_back(next);
        if (!isOuterLoop(chain)) continue;
        for (const Edge& edge : chain) {
            if (!edge->wall) continue;
            const auto sides = graph.walls.find(edge->wall);
            const auto name = names.find(edge->wall);
            if (sides == graph.walls.end() || name == names.end()) continue;
            const auto existing = records.find(name->second);
            if (existing != records.end()) {
                existing->second.bothSidesOutside = true;
                continue;
            }
            const WallSides& s = sides->second;
            const std::shared_ptr<WallEdge>& reference = edge->side == 0 ? s.side1 : s.side0;
            records.emplace(name->second, makeXRayWallData(name->second, reference, s));
        }
    }
    return records;
}

}  // namespace kv::viewer
