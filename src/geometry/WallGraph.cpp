/*
 * Turns the walls of a design into a graph of junctions and directed sides, and finds where the
 * sides meet. End points are merged first, because junctions are matched by exact coordinates.
 * Each wall taken in then gets two sides running in opposite directions, and at each junction the
 * sides are cut against their neighbours in angular order. A corner can differ with height where
 * neighbours are lower, so a side's end holds a list of bands that do not overlap. Building the
 * graph changes the design's own walls: merged ends and corrected heights are written back.
 */
#include "geometry/WallGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Geometry.h"
#include "foundation/PlanGrid.h"
#include "geometry/Limits.h"
#include "geometry/WallCurve.h"

namespace kv::engine {
namespace {

/// End points closer than this, in metres, are one junction.
constexpr float kMergeDistance = 1e-5f;
/// Walls shorter than this, in metres, have no direction and are left out.
constexpr float kLeastWallLength = 1e-6f;
/// The lowest wall height, in metres: a wall of no height would have faces without area.
constexpr float kLeastHeight = 0.001f;
/// Directions whose dot product is at least this in size are parallel: no mitre.
constexpr float kParallel = 0.999f;
/// Bands thinner than this, in metres, are not kept.
constexpr float kLeastBand = 1e-5f;
/// How far a straight side and a curve reach past their ends to find each other, m.
constexpr float kCurveReach = 1;

using util::Vec2;
using util::Vec3;

// Measured in the plan, so ends that differ only in elevation count as no length.
bool hasLength(const model::Wall& wall) {
    return util::length(wall.b.xy() - wall.a.xy()) >= kLeastWallLength;
}

/// Merges end points within `kMergeDistance` of each other, as comparing every point with every
/// other in design order would, through a grid of cells twice that size.
class EndPointMerger {
public:
    // Keeps the pointer, so the point must stay in place until `merge` is done.
    void add(Vec3* point) { points_.push_back(point); }

    // Each point in turn pulls those near it onto its own x and y. Elevations stay, so walls with
    // different bases can share a junction. Chains do not collapse: of points at x = 0, 0.8e-5 and
    // 1.6e-5 the second moves to 0, and the third is then too far from both.
    void merge() {
        for (size_t i = 0; i < points_.size(); ++i) grid_.insert(i, points_[i]->xy());
        std::vector<size_t> near;
        for (Vec3* p : points_) {
            // Collected first: a merge moves points between cells.
            near.clear();
            grid_.forEachAround(p->xy(), [&](size_t j) { near.push_back(j); });
            for (size_t j : near) {
                Vec3& q = *points_[j];
                if (q.x == p->x && q.y == p->y) continue;
                if (util::length(q.xy() - p->xy()) < kMergeDistance) {
                    // Taken out under the old position and put back under the new one, so that the
                    // grid's cells keep matching the points.
                    grid_.erase(j, q.xy());
                    q.x = p->x;
                    q.y = p->y;
                    grid_.insert(j, q.xy());
                }
            }
        }
    }

private:
    std::vector<Vec3*> points_;
    util::PlanGrid grid_{2.0 * kMergeDistance};
};

// A negative height reaches down from the end's z. The same range is rewritten upwards: z = 3 with
// height -2.5 becomes z = 0.5 with height 2.5. A second run finds nothing to change.
void makeHeightsPositive(model::Wall& wall) {
    if (wall.heightA < 0) {
        wall.heightA = std::abs(wall.heightA);
        wall.a.z -= wall.heightA;
    }
    if (wall.heightB < 0) {
        wall.heightB = std::abs(wall.heightB);
        wall.b.z -= wall.heightB;
    }
    if (wall.heightA < kLeastHeight) wall.heightA = kLeastHeight;
    if (wall.heightB < kLeastHeight) wall.heightB = kLeastHeight;
}

JunctionPoint junctionAt(const Vec3& p) {
    return {p.x, p.y, 0};
}

void addNeighbour(std::vector<JunctionPoint>& list, const JunctionPoint& far) {
    // A second wall between the same two points must not join the first one's sides to
    // themselves.
    const bool known = std::any_of(list.begin(), list.end(), [&](const JunctionPoint& q) {
        return q.x == far.x && q.y == far.y;
    });
    if (!known) list.push_back(far);
}

/// The base elevation and height of the wall end where the side starts, or where it ends.
std::pair<float, float> endRange(const WallEdge& side, bool atStart) {
    const model::Wall& wall = *side.wall;
    // A reversed side runs from b to a, so its start takes the values of b and its end those of a.
    const bool atA = atStart != side.reversed;
    return atA ? std::pair{wall.a.z, wall.a.z + wall.heightA}
               : std::pair{wall.b.z, wall.b.z + wall.heightB};
}

std::vector<Vec2> planPointsOf(const std::vector<EdgeSample>& samples) {
    std::vector<Vec2> points;
    points.reserve(samples.size());
    for (const auto& s : samples) points.push_back(s.position.xy());
    return points;
}

// Cuts a sampled curve at `point`, which lies on segment i, and drops the shorter part as judged
// for a full curve of 10 segments. With 11 samples, i = 2 moves sample 2 to the point and drops
// samples 0 and 1; i = 8 moves sample 9 and drops sample 10. Only x and y move; elevation, height
// and normal stay those of the sample.
void trimSamples(std::vector<EdgeSample>& samples, size_t i, const Vec2& point) {
    if (i <= 4) {
        samples[i].position.x = point.x;
        samples[i].position.y = point.y;
        samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(i));
    } else if (i + 1 < samples.size()) {
        samples[i + 1].position.x = point.x;
        samples[i + 1].position.y = point.y;
        samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(i) + 2, samples.end());
    }
}

// Takes the first crossing in the order of a's segments, then b's; the default reach lengthens
// both lines by 1 m at their outer ends. Trimming changes the samples of both sides, and the
// indices still fit because the function returns straight after it.
bool joinCurves(EdgeEndRef& a, const EdgeEndRef& b, bool trim, Vec2& point) {
    const auto pointsA = planPointsOf(a.side->samples);
    const auto pointsB = planPointsOf(b.side->samples);
    for (size_t i = 0; i + 1 < pointsA.size(); ++i) {
        Vec2 a1, a2;
        polylineSegment(pointsA, i, {}, a1, a2);
        for (size_t j = 0; j + 1 < pointsB.size(); ++j) {
            Vec2 b1, b2;
            polylineSegment(pointsB, j, {}, b1, b2);
            Vec2 found;
            if (!util::intersectSegments(a1, a2, b1, b2, found)) continue;
            point = found;
            if (trim) {
                trimSamples(a.side->samples, i, found);
                trimSamples(b.side->samples, j, found);
            }
            return true;
        }
    }
    return false;
}

// Cuts the sides at one junction against each other. With the neighbours in counterclockwise
// order, the side leaving towards neighbour i faces the one arriving from i + 1, and the side
// arriving from i faces the one leaving towards i - 1. A junction with one neighbour has nothing
// to join, and its sides keep their own corners over the full height.
void joinJunction(WallGraph& graph, const JunctionPoint& junction,
                  std::vector<JunctionPoint>& neighbours) {
    for (auto& q : neighbours) {
        const Vec2 d = util::normalize(Vec2(q.x - junction.x, q.y - junction.y));
        // Edges were stored under points with angle 0 and are looked up below with this angle set,
        // so keys have to compare without it.
        q.angle = std::atan2(d.y, d.x);
    }
    std::sort(neighbours.begin(), neighbours.end(),
              [](const JunctionPoint& p, const JunctionPoint& q) { return p.angle < q.angle; });
    const size_t n = neighbours.size();
    for (size_t i = 0; i < n; ++i) {
        EdgeEndRef leaving = startOf(graph.edges.at({junction, neighbours[i]}));
        // Copied, because the first join overwrites the point, while later joins and the last band
        // need the unmoved corner.
        const Vec2 ownStart = *leaving.point;
        // The nearest neighbour comes first, since bands already in the list win over later ones;
        // walls further round get only the heights still free.
        for (size_t j = 1; j < n; ++j) {
            const EdgeEndRef other = endOf(graph.edges.at({neighbours[(i + j) % n], junction}));
            joinEdgeEnds(ownStart, leaving, other);
        }
        // Fills what no neighbour covered: a wall 3 m high beside one of 2 m, both from 0, has the
        // joined corner from 0 to 2 and its own from 2 to 3.
        addJointBand(*leaving.bands, {ownStart.x, ownStart.y, leaving.bottom, leaving.top});

        EdgeEndRef arriving = endOf(graph.edges.at({neighbours[i], junction}));
        const Vec2 ownEnd = *arriving.point;
        // Counts down because the nearest wall on this side is the clockwise one, at i + n - 1.
        for (size_t j = n - 1; j >= 1; --j) {
            const EdgeEndRef other = startOf(graph.edges.at({junction, neighbours[(i + j) % n]}));
            joinEdgeEnds(ownEnd, arriving, other);
        }
        addJointBand(*arriving.bands, {ownEnd.x, ownEnd.y, arriving.bottom, arriving.top});
    }
    for (const auto& q : neighbours) {
        for (auto* bands : {&graph.edges.at({junction, q})->startBands,
                            &graph.edges.at({q, junction})->endBands}) {
            // Bands were added in the order of the joins, but the wall builder takes the first as
            // the lowest and steps upwards.
            std::sort(bands->begin(), bands->end(),
                      [](const JointBand& p, const JointBand& r) { return p.bottom < r.bottom; });
        }
    }
}

}  // namespace

bool isUsableWall(const model::Wall& wall) {
    if (!(isUsable(wall.a) && isUsable(wall.b) && (!wall.curved || isUsable(wall.c)) &&
          isUsable(wall.heightA) && isUsable(wall.heightB) && isUsable(wall.balance) &&
          isUsable(wall.thickness))) {
        return false;
    }
    // What the wall is built of must lie in the range too, before and after its heights are made
    // positive, so that a second build takes the same walls: the base and top of each end, and
    // the faces beside the centre line.
    const auto endFits = [](float z, float height) {
        const float base = height < 0 ? z + height : z;
        return isUsable(base) && isUsable(base + std::abs(height));
    };
    // The larger distance of the two faces from the centre line: balance 0.5 and thickness 0.2
    // give 0.1, balance 1.5 gives 0.3.
    const float reach =
        std::max(std::abs(wall.balance), std::abs(1 - wall.balance)) * std::abs(wall.thickness);
    const auto planFits = [reach](const Vec3& p) {
        return isUsable(std::abs(p.x) + reach) && isUsable(std::abs(p.y) + reach);
    };
    return endFits(wall.a.z, wall.heightA) && endFits(wall.b.z, wall.heightB) && planFits(wall.a) &&
           planFits(wall.b) && (!wall.curved || planFits(wall.c));
}

EdgeEndRef startOf(const std::shared_ptr<WallEdge>& side) {
    const auto [bottom, top] = endRange(*side, true);
    return {side, bottom, top, &side->start, &side->startBands};
}

EdgeEndRef endOf(const std::shared_ptr<WallEdge>& side) {
    const auto [bottom, top] = endRange(*side, false);
    return {side, bottom, top, &side->end, &side->endBands};
}

// Side 0 runs from b to a and side 1 from a to b, each with its normal to the left, so the normals
// point away from each other. The offsets add up to the thickness: with 0.3 and balance 0, side 0
// lies on the centre line and side 1 is 0.3 away.
WallEdge::WallEdge(std::shared_ptr<model::Wall> of, int32_t whichSide)
    : wall(std::move(of)), reversed(whichSide == 0), side(whichSide) {
    const model::Wall& w = *wall;
    direction = util::normalize(w.b.xy() - w.a.xy());
    if (reversed) direction = -direction;
    normal = {-direction.y, direction.x};
    const float offset = reversed ? w.balance * w.thickness : (1 - w.balance) * w.thickness;
    if (!w.curved) {
        const Vec2 atA = w.a.xy() + normal * offset;
        const Vec2 atB = w.b.xy() + normal * offset;
        start = reversed ? atB : atA;
        end = reversed ? atA : atB;
        return;
    }
    // The curve is sampled from a to b for both sides; the left of side 0, which runs back, is the
    // right of the curve.
    for (const auto& s : offsetCurve(w.a, w.b, w.c, offset, reversed)) {
        samples.push_back({s.position, s.normal, util::lerp(w.heightA, w.heightB, s.t), 0});
    }
    start = samples.front().position.xy();
    end = samples.back().position.xy();
    // The samples themselves stay in the order a to b, so on side 0 the first sample belongs to
    // `end`. Code that walks them has to look at `reversed`.
    if (reversed) std::swap(start, end);
}

// `of` is empty once moved, so the sides are made from the member `wall`, which has to be
// initialised before them.
WallSides::WallSides(std::shared_ptr<model::Wall> of)
    : wall(std::move(of)),
      side0(std::make_shared<WallEdge>(wall, 0)),
      side1(std::make_shared<WallEdge>(wall, 1)) {}

WallGraph::WallGraph(const model::Design& design) {
    EndPointMerger merger;
    for (const auto& wall : design.walls) {
        if (!isUsableWall(*wall)) continue;
        merger.add(&wall->a);
        merger.add(&wall->b);
    }
    merger.merge();

    for (const auto& wall : design.walls) {
        // Asked again because merging may have moved the ends since the first test.
        if (!isUsableWall(*wall)) continue;
        makeHeightsPositive(*wall);
        if (!hasLength(*wall)) continue;
        const JunctionPoint a = junctionAt(wall->a), b = junctionAt(wall->b);
        addNeighbour(junctions[a], b);
        addNeighbour(junctions[b], a);
        const auto& sides = walls.try_emplace(wall, wall).first->second;
        // The first wall between two points keeps the edge. A second one still gets its sides in
        // `walls`, but no junction joins them.
        edges.try_emplace({a, b}, sides.side1);
        edges.try_emplace({b, a}, sides.side0);
    }

    for (auto& [junction, neighbours] : junctions) joinJunction(*this, junction, neighbours);

    // Sides that no junction reached get one band over their full height at their own corner,
    // because the wall builder reads the first and last band without asking whether there is one.
    for (auto& [wall, sides] : walls) {
        for (const auto& side : {sides.side0, sides.side1}) {
            if (side->startBands.empty()) {
                const auto [bottom, top] = endRange(*side, true);
                side->startBands.push_back({side->start.x, side->start.y, bottom, top});
            }
            if (side->endBands.empty()) {
                const auto [bottom, top] = endRange(*side, false);
                side->endBands.push_back({side->end.x, side->end.y, bottom, top});
            }
        }
    }
}

// Finds the corner where end `a` meets `b` and adds it as a band to `a` alone; the caller handles
// `b` in its own turn. `p` is the unmoved corner of `a`, used when the two are nearly parallel or
// do not meet. Two walls 0.2 thick with balance 0.5 that leave (0, 0) along +x and +y meet at
// (0.1, 0.1) on the inside.
void joinEdgeEnds(const Vec2& p, EdgeEndRef& a, const EdgeEndRef& b) {
    Vec2 x = p;
    const bool unjoined = a.bands->empty();
    const float alignment = std::abs(util::dot(a.side->direction, b.side->direction));
    const bool curvedA = a.side->wall->curved, curvedB = b.side->wall->curved;
    if (alignment < kParallel) {
        Vec2 found = p;
        // An earlier join may have moved `start`, but along the side's own line, so that line is
        // still the right one here.
        if (!curvedA && !curvedB) {
            util::intersectSegments(a.side->start, a.side->start + a.side->direction, b.side->start,
                                    b.side->start + b.side->direction, found);
            x = found;
        } else if (!curvedA) {
            // The copy refers to the same side, but nothing is trimmed: `b` loses its samples when
            // its own end is joined.
            EdgeEndRef curved = b;
            if (joinCurvedEdge(a, curved, false, found)) x = found;
        } else if (!curvedB) {
            if (joinCurvedEdge(b, a, unjoined, found)) x = found;
        } else if (joinCurves(a, b, unjoined, found)) {
            x = found;
        }
    }
    // Thick walls that fold back on each other meet far away; a corner beyond the coordinate
    // range is none.
    if (!isUsable(x)) x = p;
    // A straight side takes the corner only over the heights both walls share. A curved one takes
    // it over its whole height, as its samples can follow just one corner.
    const float bottom = curvedA ? a.bottom : std::max(a.bottom, b.bottom);
    const float top = curvedA ? a.top : std::min(a.top, b.top);
    // While the list is empty the side's own point moves too, so in general the nearest neighbour
    // decides it and later joins add bands only.
    if (unjoined) *a.point = x;
    addJointBand(*a.bands, {x.x, x.y, bottom, top});
}

// Reports the first crossing in the curve's sample order. The straight side is lengthened in local
// copies, so only the curve can change, and only with `trim`.
bool joinCurvedEdge(const EdgeEndRef& straight, EdgeEndRef& curved, bool trim, Vec2& point) {
    Vec2 s1 = straight.side->start, s2 = straight.side->end;
    lengthen(s1, s2, kCurveReach);
    const auto points = planPointsOf(curved.side->samples);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        Vec2 c1, c2;
        polylineSegment(points, i, {}, c1, c2);
        Vec2 found;
        if (!util::intersectSegments(s1, s2, c1, c2, found)) continue;
        point = found;
        if (trim) trimSamples(curved.side->samples, i, found);
        return true;
    }
    return false;
}

// Adds the parts of `band` that the list does not cover yet, so its bands never overlap. With 1 to
// 2 in the list, a band from 0 to 3 is added as 2 to 3 and 0 to 1. The list is left alone until
// all its bands have been compared.
void addJointBand(std::vector<JointBand>& list, const JointBand& band) {
    std::vector<JointBand> pending{band};
    for (const JointBand& x : list) {
        // Pieces split off during this pass already end below `x`, so they need no test against
        // it.
        const size_t count = pending.size();
        for (size_t k = 0; k < count; ++k) {
            JointBand& w = pending[k];
            if (!(w.bottom < w.top)) continue;
            if (x.bottom <= w.bottom && w.top <= x.top) {
                // Fully covered: the piece is emptied, later passes skip it, and the thickness
                // test at the end drops it.
                w.top = w.bottom;
            } else if (w.bottom < x.bottom && w.top > x.top) {
                JointBand below = w;
                below.top = x.bottom;
                w.bottom = x.top;
                pending.push_back(below);  // `w` is not used after this
                continue;
            } else if (w.bottom < x.bottom && w.top > x.bottom) {
                w.top = x.bottom;
            } else if (w.bottom < x.top && w.top > x.top) {
                w.bottom = x.top;
            }
        }
    }
    for (const JointBand& w : pending) {
        if (w.top - w.bottom >= kLeastBand) list.push_back(w);
    }
}

}  // namespace kv::engine
