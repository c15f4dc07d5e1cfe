#include "geometry/OutlineBudget.h"

#include <algorithm>

namespace kv::engine {
namespace {

struct Edge {
    double ax, ay, bx, by;
    double xlo, xhi, ylo, yhi;
};

Edge edgeOf(const util::Vec3& a, const util::Vec3& b) {
    return {a.x,
            a.y,
            b.x,
            b.y,
            std::min<double>(a.x, b.x),
            std::max<double>(a.x, b.x),
            std::min<double>(a.y, b.y),
            std::max<double>(a.y, b.y)};
}

/// Twice the signed area of the triangle (a, b, c).
double turn(double ax, double ay, double bx, double by, double cx, double cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool strictlyApart(double p, double q) {
    return (p > 0 && q < 0) || (p < 0 && q > 0);
}

/// Whether the edges cross at a point inside both. Edges that only touch, such as neighbours at
/// their shared corner, or that run along each other, do not count: they cost the tessellator no
/// new vertex.
bool cross(const Edge& e, const Edge& f) {
    return strictlyApart(turn(f.ax, f.ay, f.bx, f.by, e.ax, e.ay),
                         turn(f.ax, f.ay, f.bx, f.by, e.bx, e.by)) &&
           strictlyApart(turn(e.ax, e.ay, e.bx, e.by, f.ax, f.ay),
                         turn(e.ax, e.ay, e.bx, e.by, f.bx, f.by));
}

std::vector<Edge> edgesOf(const std::vector<std::vector<util::Vec3>>& contours) {
    std::vector<Edge> edges;
    for (const auto& contour : contours) {
        if (contour.size() < 2) continue;
        for (size_t i = 0; i < contour.size(); ++i) {
            edges.push_back(edgeOf(contour[i], contour[(i + 1) % contour.size()]));
        }
    }
    return edges;
}

}  // namespace

OutlineVerdict measureOutline(const std::vector<std::vector<util::Vec3>>& contours,
                              size_t& crossings) {
    crossings = 0;
    size_t points = 0;
    for (const auto& contour : contours) points += contour.size();
    if (!fitsPointBudget(points)) return OutlineVerdict::TooManyPoints;
    std::vector<Edge> edges = edgesOf(contours);
    std::sort(edges.begin(), edges.end(),
              [](const Edge& a, const Edge& b) { return a.xlo < b.xlo; });
    // A sweep from left to right: each edge is tested against the edges before it whose reach in x
    // it still meets.
    std::vector<size_t> open;
    size_t tests = 0;
    for (size_t i = 0; i < edges.size(); ++i) {
        const Edge& e = edges[i];
        size_t kept = 0;
        for (const size_t j : open) {
            const Edge& f = edges[j];
            if (f.xhi < e.xlo) continue;  // passed for good
            open[kept++] = j;
            if (++tests > kMaxCrossingTests) return OutlineVerdict::TooTangled;
            if (f.yhi < e.ylo || e.yhi < f.ylo) continue;
            if (cross(e, f) && ++crossings > kMaxOutlineCrossings) {
                return OutlineVerdict::TooManyCrossings;
            }
        }
        open.resize(kept);
        open.push_back(i);
    }
    return OutlineVerdict::Fits;
}

const char* describe(OutlineVerdict verdict) {
    switch (verdict) {
    case OutlineVerdict::Fits: return "fits";
    case OutlineVerdict::TooManyPoints: return "has more points than the budget of one outline";
    case OutlineVerdict::TooManyCrossings:
        return "crosses itself more often than the budget allows";
    case OutlineVerdict::TooTangled: return "is too tangled to check within the budget";
    case OutlineVerdict::DesignFull:
        return "would take the design's areas past their budgets of points or crossings";
    }
    return "";
}

}  // namespace kv::engine
