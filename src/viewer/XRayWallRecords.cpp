// The x-ray records of a design's walls: the sides of the wall graph are chained into closed
// loops, and the walls with a side on a loop that runs around a group of connected walls (an
// outer outline of the plan) get a record, seen from their other side. A group that stops against
// the side of another wall, which the graph does not split there (a T-junction), belongs to the
// loop of that side: inside a room it is no outline at all.

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <utility>

#include "foundation/Geometry.h"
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
/// Metres: how far outside another wall's faces a wall end may lie and still stop against it.
constexpr float kContactReach = 0.001f;
/// A wall that leaves another one at less than this (the sine of about 3 degrees) runs along it,
/// on no side in particular.
constexpr float kLeastFacing = 0.05f;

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

/// A side's outline walked from its start: its curve samples, or its two ends for a straight side.
std::vector<Vec2> outlineFromStart(const WallEdge& side) {
    if (side.samples.empty()) return {side.start, side.end};
    std::vector<Vec2> points;
    points.reserve(side.samples.size());
    for (const engine::EdgeSample& s : side.samples) points.push_back(s.position.xy());
    // Curve samples run from the wall's a to its b.
    if (util::lengthSquared(points.front() - side.start) >
        util::lengthSquared(points.back() - side.start)) {
        std::reverse(points.begin(), points.end());
    }
    return points;
}

float distanceToSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
    const float t = std::clamp(util::projectionParameter(a, b, p), 0.0f, 1.0f);
    // A segment of no length gives NaN, which the clamp passes on: its distance is to `a`.
    return util::length(p - (std::isnan(t) ? a : a + (b - a) * t));
}

/// What a wall covers on the plan: side 1 from a to b, then side 0 back from b to a.
struct Footprint {
    const WallSides* sides = nullptr;
    std::vector<Vec2> ring;
    Vec2 low;  ///< The ring's box, grown by the contact reach.
    Vec2 high;

    explicit Footprint(const WallSides& of) : sides(&of) {
        ring = outlineFromStart(*of.side1);
        const std::vector<Vec2> back = outlineFromStart(*of.side0);
        ring.insert(ring.end(), back.begin(), back.end());
        low = high = ring.front();
        for (const Vec2& p : ring) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        low = low - Vec2(kContactReach, kContactReach);
        high = high + Vec2(kContactReach, kContactReach);
    }

    /// Inside, by the even-odd rule, or within the contact reach of the ring.
    bool holds(const Vec2& p) const {
        if (p.x < low.x || p.y < low.y || p.x > high.x || p.y > high.y) return false;
        bool inside = false;
        for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
            const Vec2& a = ring[i];
            const Vec2& b = ring[j];
            if (distanceToSegment(p, a, b) <= kContactReach) return true;
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
                inside = !inside;
            }
        }
        return inside;
    }
};

/// Of a wall's two sides, the one whose face turns towards `direction` where it passes `point`,
/// and how far from `point` that face passes; none when the direction runs along the faces.
std::pair<const WallEdge*, float> sideFacing(const WallSides& sides, const Vec2& point,
                                             const Vec2& direction) {
    const auto facing = [&](const WallEdge& side) {
        const std::vector<Vec2> outline = outlineFromStart(side);
        float nearest = std::numeric_limits<float>::max();
        float turn = -2;
        for (size_t i = 0; i + 1 < outline.size(); ++i) {
            const float distance = distanceToSegment(point, outline[i], outline[i + 1]);
            if (distance >= nearest) continue;
            nearest = distance;
            // Each side lies on the left of its own direction, so its face looks to the left.
            const util::Vec4 segment = outlineSegment(outline[i], outline[i + 1]);
            turn = util::dot(direction, Vec2(segment.z, segment.w));
        }
        return std::pair{turn, nearest};
    };
    const auto [turn1, distance1] = facing(*sides.side1);
    const auto [turn0, distance0] = facing(*sides.side0);
    if (std::max(turn1, turn0) < kLeastFacing) return {nullptr, 0.0f};
    return turn1 >= turn0 ? std::pair{sides.side1.get(), distance1}
                          : std::pair{sides.side0.get(), distance0};
}

/// A free wall end that stops against another wall: the side leaving that end, and the side of
/// the other wall that it stands on.
struct Contact {
    const WallEdge* loose = nullptr;
    const WallEdge* host = nullptr;
};

/// The footprints of a graph's walls, found by a point through square cells that each list the
/// footprints whose box covers them, so that a plan of many walls is not searched whole for each
/// free end. A footprint over very many cells is listed once and tried for every point.
class FootprintIndex {
public:
    explicit FootprintIndex(const WallGraph& graph) {
        footprints_.reserve(graph.walls.size());
        for (const auto& [wall, sides] : graph.walls) {
            if (sides.side0 && sides.side1) footprints_.emplace_back(sides);
        }
        for (size_t i = 0; i < footprints_.size(); ++i) add(i);
    }

    /// Calls `visit` with every footprint whose box may hold `point`, some more than once.
    template <class Visit>
    void forEachNear(const Vec2& point, Visit&& visit) const {
        grid_.forEachAround(point, [&](size_t i) { visit(footprints_[i]); });
        for (const size_t i : large_) visit(footprints_[i]);
    }

private:
    /// Metres.
    static constexpr float kCell = 1.0f;
    /// A footprint that would cover more cells than this goes to a list that every look-up visits.
    static constexpr double kMostCells = 256;

    void add(size_t i) {
        const Footprint& f = footprints_[i];
        const float x0 = std::floor(f.low.x / kCell), x1 = std::floor(f.high.x / kCell);
        const float y0 = std::floor(f.low.y / kCell), y1 = std::floor(f.high.y / kCell);
        if ((double{x1} - x0 + 1) * (double{y1} - y0 + 1) > kMostCells) {
            large_.push_back(i);
            return;
        }
        for (float x = x0; x <= x1; ++x) {
            for (float y = y0; y <= y1; ++y)
                grid_.insert(i, {(x + 0.5f) * kCell, (y + 0.5f) * kCell});
        }
    }

    std::vector<Footprint> footprints_;
    util::PlanGrid grid_{kCell};
    std::vector<size_t> large_;
};

/// Every junction of wall ends that lies on or in a wall which does not end there; of several
/// such walls, the one whose face passes nearest.
std::vector<Contact> contactsOf(const WallGraph& graph) {
    const FootprintIndex footprints(graph);
    std::vector<Contact> contacts;
    std::vector<const engine::model::Wall*> meeting;
    for (const auto& [junction, neighbours] : graph.junctions) {
        if (neighbours.empty()) continue;
        const Edge* loose = findSide(graph, junction, neighbours[0]);
        if (!loose) continue;
        meeting.clear();
        for (const auto& neighbour : neighbours) {
            if (const Edge* side = findSide(graph, junction, neighbour)) {
                meeting.push_back((*side)->wall.get());
            }
        }
        const Vec2 end(junction.x, junction.y);
        const Vec2 along = util::normalize(Vec2(neighbours[0].x, neighbours[0].y) - end);
        Contact best{loose->get(), nullptr};
        float nearest = std::numeric_limits<float>::max();
        footprints.forEachNear(end, [&](const Footprint& footprint) {
            const engine::model::Wall* wall = footprint.sides->wall.get();
            if (std::find(meeting.begin(), meeting.end(), wall) != meeting.end() ||
                !footprint.holds(end)) {
                return;
            }
            const auto [side, distance] = sideFacing(*footprint.sides, end, along);
            if (side && distance < nearest) {
                nearest = distance;
                best.host = side;
            }
        });
        if (best.host) contacts.push_back(best);
    }
    return contacts;
}

/// Whether each chain runs along the outer outline: a closed loop around a group of walls, unless
/// the group stops against a wall whose loop is not one.
std::vector<bool> outerChains(const std::vector<std::vector<Edge>>& chains,
                              const std::vector<Contact>& contacts) {
    std::unordered_map<const WallEdge*, size_t> chainOf;
    for (size_t c = 0; c < chains.size(); ++c) {
        for (const Edge& edge : chains[c]) chainOf.emplace(edge.get(), c);
    }
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<size_t> host(chains.size(), kNone);
    for (const Contact& contact : contacts) {
        const auto from = chainOf.find(contact.loose);
        const auto to = chainOf.find(contact.host);
        if (from == chainOf.end() || to == chainOf.end() || from->second == to->second) continue;
        if (host[from->second] == kNone) host[from->second] = to->second;
    }
    std::vector<bool> outer(chains.size());
    for (size_t c = 0; c < chains.size(); ++c) outer[c] = isOuterLoop(chains[c]);
    std::vector<bool> result = outer;
    for (size_t c = 0; c < chains.size(); ++c) {
        if (!outer[c] || host[c] == kNone) continue;
        size_t root = c;
        size_t steps = 0;
        while (host[root] != kNone && steps++ < chains.size()) root = host[root];
        // Groups that stop against each other in a ring, with no wall to stand on, stay as they
        // are.
        if (host[root] == kNone) result[c] = outer[root];
    }
    return result;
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
    const std::vector<Vec2> outline = outlineFromStart(*reference);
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
    std::vector<std::vector<Edge>> chains;
    for (Edge first = pending.takeFront(); first; first = pending.takeFront()) {
        std::vector<Edge> chain{first};
        while (Edge next = pending.takeStartingAt(chain.back()->end)) chain.push_back(next);
        chains.push_back(std::move(chain));
    }
    const std::vector<bool> outer = outerChains(chains, contactsOf(graph));
    for (size_t c = 0; c < chains.size(); ++c) {
        if (!outer[c]) continue;
        for (const Edge& edge : chains[c]) {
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
