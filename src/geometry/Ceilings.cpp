#include "geometry/Ceilings.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "foundation/Geometry.h"
#include "foundation/LogMessage.h"
#include "foundation/PlanGrid.h"
#include "geometry/Limits.h"
#include "geometry/OutlineBudget.h"
#include "geometry/WallCurve.h"
#include "geometry/WallGraph.h"

namespace kv::engine {
namespace {

using util::Vec2;
using util::Vec3;

/// Straight walls whose unit directions have an absolute dot product at least this are parallel:
/// their face lines are not intersected, as they would meet far off or not at all.
constexpr float kParallel = 0.99999f;
/// Parallel face ends closer than this, in metres, meet at their midpoint; farther apart a gap
/// segment joins them.
constexpr float kMergeGap = 0.001f;
/// Metres by which a face line reaches past its free end to meet a curved neighbour, whose samples
/// need not reach the junction.
constexpr float kCurveReach = 1;
/// A segment that starts this close to a loop's end, in metres, continues it; also where the loop
/// closes.
constexpr float kContinues = 1e-4f;
/// Above every turn that the walk measures (radians, below 2 pi): the start of the search for the
/// smallest.
constexpr double kNoAngle = 10;
/// The open range of the parameter along a floor area's edge at which a room corner may lie on it:
/// half an edge beyond either end, so that corners where face lines were joined still match.
constexpr float kLeastParameter = -0.5f, kMostParameter = 1.5f;
/// Metres from a floor area's edge within which a room corner lies on it.
constexpr float kOnEdge = 0.01f;
/// A wall shorter than this, in metres, has no direction and bounds no room.
constexpr float kLeastWallLength = 1e-6f;

struct CeilingSegment {
    CeilingPoint start, end;
};

struct CeilingPolygon {
    std::vector<Vec3> points;
    std::vector<Vec2> planPoints;
    float lastHeight = 0;
};

using EdgeTable = std::map<CeilingPair, std::shared_ptr<CeilingEdgeInfo>, CeilingPairLess>;

CeilingPoint nodeAt(const Vec3& p) {
    return {p, 0};
}

void setPlan(Vec3& target, const Vec2& p) {
    target.x = p.x;
    target.y = p.y;
}

std::vector<Vec2> planOf(const std::vector<Vec3>& points) {
    std::vector<Vec2> plan;
    plan.reserve(points.size());
    for (const auto& p : points) plan.push_back(p.xy());
    return plan;
}

/// The first crossing of `line` with a segment of `curve`, walking the curve from its first
/// segment or from its last; `index` is that segment's.
bool crossCurve(const Vec2& from, const Vec2& to, const std::vector<Vec3>& curve, bool fromLast,
                PolylineReach reach, size_t& index, Vec2& point) {
    const auto plan = planOf(curve);
    const size_t segments = plan.size() < 2 ? 0 : plan.size() - 1;
    for (size_t k = 0; k < segments; ++k) {
        const size_t i = fromLast ? segments - 1 - k : k;
        Vec2 c1, c2;
        polylineSegment(plan, i, reach, c1, c2);
        if (util::intersectSegments(from, to, c1, c2, point)) {
            index = i;
            return true;
        }
    }
    return false;
}

/// Drops the samples before segment `i`, whose start becomes `p`.
void trimFront(std::vector<Vec3>& points, size_t i, const Vec2& p) {
    setPlan(points[i], p);
    points.erase(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(i));
}

/// Drops the samples after segment `i`, whose end becomes `p`.
void trimBack(std::vector<Vec3>& points, size_t i, const Vec2& p) {
    setPlan(points[i + 1], p);
    points.erase(points.begin() + static_cast<std::ptrdiff_t>(i) + 2, points.end());
}

void joinCurves(CeilingEdgeInfo& leaving, CeilingEdgeInfo& arriving) {
    const auto first = planOf(leaving.points);
    const PolylineReach back{true, false, kCurveReach};
    for (size_t i = 0; i + 1 < first.size(); ++i) {
        Vec2 a1, a2;
        polylineSegment(first, i, back, a1, a2);
        size_t j = 0;
        Vec2 p;
        if (!crossCurve(a1, a2, arriving.points, true, {false, true, kCurveReach}, j, p)) continue;
        setPlan(leaving.start, p);
        setPlan(arriving.end, p);
        trimFront(leaving.points, i, p);
        trimBack(arriving.points, j, p);
        return;
    }
}

/// Joins the face line arriving at a junction with the one leaving it into the same sector, so
/// that the two meet in one corner of the room's outline. Only plan x and y change: each end keeps
/// the top height of its own wall. The first rule that applies:
/// - both walls curved: the first pair of samples' segments that cross, the leaving curve walked
///   from its start and the arriving one from its end, each reaching `kCurveReach` past that end;
///   both curves are trimmed to the crossing;
/// - one wall curved: the straight face line, lengthened by `kCurveReach` at both ends, against the
///   curve walked from the junction; the curve is trimmed there;
/// - both straight and not parallel (`kParallel`): the crossing of their infinite lines; when the
///   lines are too short to give one, both ends take the leaving start;
/// - parallel, with the ends less than `kMergeGap` apart: their midpoint;
/// - parallel and farther apart: the ends stay, and a gap segment from the arriving end to the
///   leaving start closes the outline between walls of different thickness.
void joinFaces(CeilingEdgeInfo& leaving, CeilingEdgeInfo& arriving,
               std::vector<CeilingSegment>& gaps) {
    const bool curvedLeaving = leaving.wall->curved, curvedArriving = arriving.wall->curved;
    Vec2 p;
    size_t i = 0;
    if (curvedLeaving && curvedArriving) {
        joinCurves(leaving, arriving);
    } else if (curvedLeaving) {
        Vec2 s1 = arriving.start.xy(), s2 = arriving.end.xy();
        lengthen(s1, s2, kCurveReach);
        if (crossCurve(s1, s2, leaving.points, false, {true, false, kCurveReach}, i, p)) {
            setPlan(leaving.start, p);
            setPlan(arriving.end, p);
            trimFront(leaving.points, i, p);
        }
    } else if (curvedArriving) {
        Vec2 s1 = leaving.start.xy(), s2 = leaving.end.xy();
        lengthen(s1, s2, kCurveReach);
        if (crossCurve(s1, s2, arriving.points, true, {false, true, kCurveReach}, i, p)) {
            setPlan(leaving.start, p);
            setPlan(arriving.end, p);
            trimBack(arriving.points, i, p);
        }
    } else if (std::abs(util::dot(leaving.direction, arriving.direction)) < kParallel) {
        p = leaving.start.xy();
        util::intersectSegments(leaving.start.xy(), leaving.end.xy(), arriving.start.xy(),
                                arriving.end.xy(), p);
        setPlan(leaving.start, p);
        setPlan(arriving.end, p);
    } else if (util::length(arriving.end.xy() - leaving.start.xy()) < kMergeGap) {
        p = util::lerp(arriving.end.xy(), leaving.start.xy(), 0.5f);
        setPlan(leaving.start, p);
        setPlan(arriving.end, p);
    } else {
        // Walls of different thickness in one line: the step between their faces closes the room.
        gaps.push_back({nodeAt(arriving.end), nodeAt(leaving.start)});
    }
}

void joinAtNode(CeilingGraph& graph, const CeilingPoint& node, std::vector<CeilingPoint>& around,
                std::vector<CeilingSegment>& gaps) {
    for (auto& q : around) {
        const Vec2 d = util::normalize(q.position.xy() - node.position.xy());
        q.angle = std::atan2(d.y, d.x);
    }
    std::sort(around.begin(), around.end(),
              [](const CeilingPoint& a, const CeilingPoint& b) { return a.angle < b.angle; });
    const size_t n = around.size();
    for (size_t i = 0; i < n; ++i) {
        CeilingEdgeInfo& leaving = *graph.edges.at({node, around[i]});
        CeilingEdgeInfo& arriving = *graph.edges.at({around[(i + 1) % n], node});
        joinFaces(leaving, arriving, gaps);
    }
}

/// Peels all dead ends at once; the same as peeling them layer by layer.
void pruneAll(CeilingGraph& graph) {
    std::deque<CeilingPoint> pending;
    for (const auto& [node, around] : graph.nodes) {
        if (around.size() < 2) pending.push_back(node);
    }
    while (!pending.empty()) {
        const CeilingPoint node = pending.front();
        pending.pop_front();
        const auto found = graph.nodes.find(node);
        if (found == graph.nodes.end()) continue;
        if (found->second.size() == 1) {
            const CeilingPoint far = found->second.front();
            auto& farList = graph.nodes.at(far);
            const auto entry =
                std::find_if(farList.begin(), farList.end(), [&](const CeilingPoint& q) {
                    return q.position.x == node.position.x && q.position.y == node.position.y;
                });
            if (entry != farList.end()) farList.erase(entry);
            graph.edges.erase({node, far});
            graph.edges.erase({far, node});
            if (farList.size() < 2) pending.push_back(far);
        } else if (!found->second.empty()) {
            continue;
        }
        graph.nodes.erase(found);
    }
}

/// Segment starts in cells, so that the walk finds its candidates without a search of all.
class SegmentIndex {
public:
    explicit SegmentIndex(const std::vector<CeilingSegment>& segments) : segments_(segments) {
        for (size_t i = 0; i < segments.size(); ++i) {
            grid_.insert(i, segments[i].start.position.xy());
        }
    }

    /// The indices of the segments that start within `kContinues` of `p`, ascending.
    std::vector<size_t> near(const Vec2& p, const std::vector<bool>& alive) const {
        std::vector<size_t> found;
        grid_.forEachAround(p, [&](size_t i) {
            if (alive[i] && util::length(segments_[i].start.position.xy() - p) < kContinues) {
                found.push_back(i);
            }
        });
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    const std::vector<CeilingSegment>& segments_;
    util::PlanGrid grid_{2.0 * kContinues};
};

void appendCeilingEdge(const CeilingSegment& segment, CeilingPolygon& polygon,
                       const EdgeTable& table) {
    if (polygon.points.empty()) polygon.lastHeight = segment.start.position.z;
    const auto edge = table.find({segment.start, segment.end});
    if (edge != table.end() && !edge->second->points.empty()) {
        const auto& samples = edge->second->points;
        polygon.points.insert(polygon.points.end(), samples.begin(), samples.end() - 1);
    } else {
        const Vec3& s = segment.start.position;
        polygon.points.push_back({s.x, s.y, std::min(polygon.lastHeight, s.z)});
    }
    polygon.lastHeight = segment.end.position.z;
    polygon.planPoints.push_back(segment.start.position.xy());
}

void finishCeilingPolygon(std::vector<CeilingPolygon>& kept, CeilingPolygon& polygon) {
    if (polygon.points.size() >= 3) {
        polygon.points.front().z = std::min(polygon.lastHeight, polygon.points.front().z);
        if (util::signedArea(polygon.points) > 0) kept.push_back(polygon);
    }
    polygon.points.clear();
    polygon.planPoints.clear();
}

/// Walks the segments into room outlines. Every face line lies on the left of its side's
/// direction, so the inside of a room lies on the left of the walk and its outline runs
/// counter-clockwise; the building's outer boundary runs clockwise and `finishCeilingPolygon`
/// drops it by its area.
/// - Start: the last segment of the list still unused; its start is the loop's start.
/// - Turn rule: of the unused segments that start within `kContinues` of the current end, take the
///   one reached by the sharpest left turn, the smallest counter-clockwise angle from its direction
///   to the way back (`util::angleBetween`, in [0, 2 pi)). An angle of 0 points straight back and
///   is never taken; on equal angles the segment earlier in the list wins.
/// - No segment continues: the polygon is finished where the walk stopped and the walk starts over.
/// - Back within `kContinues` of the loop's start: the polygon is finished, and the walk goes on
///   from there into a new polygon with the same loop start.
/// Invariant: each segment is taken once, and every segment from `last` on in the list is taken, so
/// the walk ends after as many steps as there are segments.
std::vector<CeilingPolygon> walkRooms(const std::vector<CeilingSegment>& segments,
                                      const EdgeTable& table) {
    std::vector<CeilingPolygon> kept;
    if (segments.empty()) return kept;
    const SegmentIndex index(segments);
    std::vector<bool> alive(segments.size(), true);
    size_t remaining = segments.size();
    size_t last = segments.size();
    const auto takeLast = [&]() {
        while (!alive[--last]) {
        }
        alive[last] = false;
        --remaining;
        return last;
    };
    CeilingPolygon polygon;
    size_t current = takeLast();
    Vec2 loopStart = segments[current].start.position.xy();
    appendCeilingEdge(segments[current], polygon, table);
    while (remaining > 0) {
        const CeilingSegment& c = segments[current];
        const Vec2 end = c.end.position.xy();
        const Vec2 back = c.start.position.xy() - end;
        size_t chosen = segments.size();
        double best = kNoAngle;
        for (size_t i : index.near(end, alive)) {
            const double angle = util::angleBetween(back, segments[i].end.position.xy() - end);
            if (angle != 0 && angle < best) {
                best = angle;
                chosen = i;
            }
        }
        if (chosen == segments.size()) {
            finishCeilingPolygon(kept, polygon);
            current = takeLast();
            loopStart = segments[current].start.position.xy();
            appendCeilingEdge(segments[current], polygon, table);
            continue;
        }
        alive[chosen] = false;
        --remaining;
        current = chosen;
        appendCeilingEdge(segments[current], polygon, table);
        if (util::length(segments[current].end.position.xy() - loopStart) < kContinues) {
            finishCeilingPolygon(kept, polygon);
        }
    }
    finishCeilingPolygon(kept, polygon);
    return kept;
}

/// How many corner and edge tests matching has made, and the rooms it then could not match.
struct MatchBudget {
    size_t tests = 0;
    size_t roomsPassed = 0;

    bool spent() const { return tests >= kMaxCeilingMatchTests; }
};

bool liesOnOutline(const Vec2& p, const model::Area& area, MatchBudget& budget) {
    for (const model::PolyPoint& e : area.points) {
        if (budget.spent()) return false;
        ++budget.tests;
        const Vec2 a = e.point.xy(), b = e.next.xy();
        const float t = util::projectionParameter(a, b, p);
        if (t > kLeastParameter && t < kMostParameter &&
            util::length(p - util::lerp(a, b, t)) < kOnEdge) {
            return true;
        }
    }
    return false;
}

/// The floor areas with the box within which a point can lie on one of their edges.
struct AreaReach {
    const model::Area* area;
    Vec2 lo, hi;
};

std::vector<AreaReach> floorAreasOf(const model::Design& design) {
    std::vector<AreaReach> result;
    for (const auto& area : design.areas) {
        if (area->type != "generated_area" || area->points.empty()) continue;
        // An outline beyond this budget is left out of the floor too, with its own log line.
        if (!fitsPointBudget(area->points.size())) continue;
        bool usable = true;
        Vec2 lo(INFINITY, INFINITY), hi(-INFINITY, -INFINITY);
        float longest = 0;
        for (const auto& e : area->points) {
            usable = usable && isUsable(e.point) && isUsable(e.next);
            for (const Vec2& q : {e.point.xy(), e.next.xy()}) {
                lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
                hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
            }
            longest = std::max(longest, util::length(e.next.xy() - e.point.xy()));
        }
        if (!usable) continue;
        // A foot may lie up to half an edge beyond the edge's ends.
        const float reach = longest * 0.5f + kOnEdge;
        result.push_back({area.get(), lo - Vec2(reach, reach), hi + Vec2(reach, reach)});
    }
    return result;
}

const model::Area* matchingArea(const CeilingPolygon& polygon, const std::vector<AreaReach>& areas,
                                MatchBudget& budget) {
    if (budget.spent()) {
        ++budget.roomsPassed;
        return nullptr;
    }
    for (const auto& candidate : areas) {
        const bool within =
            std::all_of(polygon.planPoints.begin(), polygon.planPoints.end(), [&](const Vec2& p) {
                return p.x >= candidate.lo.x && p.x <= candidate.hi.x && p.y >= candidate.lo.y &&
                       p.y <= candidate.hi.y;
            });
        if (!within) continue;
        const bool onOutline =
            std::all_of(polygon.planPoints.begin(), polygon.planPoints.end(),
                        [&](const Vec2& p) { return liesOnOutline(p, *candidate.area, budget); });
        if (onOutline) return candidate.area;
    }
    if (budget.spent()) ++budget.roomsPassed;
    return nullptr;
}

std::string ceilingMaterial(const model::Area* area) {
    if (area && !area->ceilingAssetId.empty()) return area->ceilingAssetId;
    if (area && !area->ceilingColor.empty()) return area->ceilingColor;
    return "ceiling";
}

void addCeilingMesh(const CeilingPolygon& polygon, const std::string& name,
                    const std::string& material, std::vector<MeshData>& out) {
    MeshData mesh{name, material, {}, {}};
    float leastX = INFINITY, leastV = INFINITY;
    for (const auto& p : polygon.points) {
        leastX = std::min(leastX, p.x);
        leastV = std::min(leastV, 1 - p.y);
    }
    for (const auto& p : polygon.points) {
        mesh.vertices.push_back({{p.x, p.z, p.y}, {0, -1, 0}, p.x - leastX, (1 - p.y) - leastV, 0});
    }
    const auto triangles = util::triangulate(polygon.points);
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        mesh.addTriangle(triangles[i], triangles[i + 1], triangles[i + 2]);
    }
    out.push_back(std::move(mesh));
}

}  // namespace

CeilingEdgeInfo::CeilingEdgeInfo(std::shared_ptr<model::Wall> of, bool isReversed)
    : wall(std::move(of)), reversed(isReversed) {
    const model::Wall& w = *wall;
    direction = util::normalize(w.b.xy() - w.a.xy());
    const float factor = reversed ? w.balance : 1 - w.balance;
    const float distance = factor * w.thickness;
    Vec2 offset = Vec2(-direction.y, direction.x) * distance;
    if (reversed) offset = -offset;
    start = {w.a.xy() + offset, w.a.z + w.heightA};
    end = {w.b.xy() + offset, w.b.z + w.heightB};
    if (w.curved) {
        const Vec3 a(w.a.xy(), w.a.z + w.heightA), b(w.b.xy(), w.b.z + w.heightB);
        const Vec3 c(w.c.xy(), w.c.z + util::lerp(w.heightA, w.heightB, 0.5f));
        for (const auto& s : offsetCurve(a, b, c, distance, reversed)) points.push_back(s.position);
        if (reversed) std::reverse(points.begin(), points.end());
    }
    if (reversed) std::swap(start, end);
}

bool pruneDeadEnds(CeilingGraph& graph) {
    std::vector<CeilingPoint> marked;
    for (auto& [node, around] : graph.nodes) {
        if (around.size() >= 2) continue;
        marked.push_back(node);
        if (around.size() != 1) continue;
        // A lambda may not capture a structured binding before C++20.
        const CeilingPoint& point = node;
        const CeilingPoint far = around.front();
        auto& farList = graph.nodes.at(far);
        const auto entry = std::find_if(farList.begin(), farList.end(), [&](const CeilingPoint& q) {
            return q.position.x == point.position.x && q.position.y == point.position.y;
        });
        if (entry != farList.end()) farList.erase(entry);
        graph.edges.erase({node, far});
        graph.edges.erase({far, node});
    }
    for (const auto& node : marked) graph.nodes.erase(node);
    return !marked.empty();
}

void buildCeilings(const model::Design& design, std::vector<MeshData>& out) {
    CeilingGraph graph;
    for (const auto& wall : design.walls) {
        if (!isUsableWall(*wall) || util::length(wall->b.xy() - wall->a.xy()) < kLeastWallLength) {
            continue;
        }
        const CeilingPoint a = nodeAt({wall->a.xy(), wall->a.z + wall->heightA});
        const CeilingPoint b = nodeAt({wall->b.xy(), wall->b.z + wall->heightB});
        // A second wall between the same two points would double the room's boundary.
        if (graph.edges.count({a, b}) || graph.edges.count({b, a})) continue;
        graph.nodes[a].push_back(b);
        graph.nodes[b].push_back(a);
        graph.edges[{a, b}] = std::make_shared<CeilingEdgeInfo>(wall, false);
        graph.edges[{b, a}] = std::make_shared<CeilingEdgeInfo>(wall, true);
    }
    pruneAll(graph);

    std::vector<CeilingSegment> segments;
    for (auto& [node, around] : graph.nodes) joinAtNode(graph, node, around, segments);
    EdgeTable table;
    for (const auto& [key, edge] : graph.edges) {
        const CeilingSegment segment{nodeAt(edge->start), nodeAt(edge->end)};
        segments.push_back(segment);
        table.try_emplace({segment.start, segment.end}, edge);
    }

    const auto areas = floorAreasOf(design);
    MatchBudget budget;
    int k = 0;
    for (const auto& polygon : walkRooms(segments, table)) {
        const model::Area* area = matchingArea(polygon, areas, budget);
        if (area && !area->ceilingEnabled) continue;
        if (polygon.points.size() > UINT16_MAX) continue;
        addCeilingMesh(polygon, "ceiling_" + std::to_string(k), ceilingMaterial(area), out);
        ++k;
    }
    if (budget.roomsPassed == 0) return;
    util::LogMessage(util::LogLevel::Warning)
        << "Ceilings of " << budget.roomsPassed
        << " rooms left in the plain ceiling material: matching rooms with floor areas stops after "
        << kMaxCeilingMatchTests << " tests of a corner against an edge";
}

}  // namespace kv::engine
