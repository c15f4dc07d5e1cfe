/*
 * Samples a wall's curve as a face line moved sideways, and hands out straight pieces of such
 * lines, lengthened so that neighbours can meet.
 */
#include "geometry/WallCurve.h"

#include <cmath>

#include "foundation/Geometry.h"

namespace kv::engine {

std::vector<CurveSample> offsetCurve(const util::Vec3& a, const util::Vec3& b,
                                     const util::Vec3& control, float distance, bool toRight) {
    std::vector<CurveSample> samples;
    samples.reserve(kCurveSteps + 1);
    for (int i = 0; i <= kCurveSteps; ++i) {
        const float t = static_cast<float>(i) / kCurveSteps;
        const util::Vec3 p = util::quadraticBezier(a, b, control, t);
        const float theta = util::quadraticBezierAngle(a, b, control, t);
        // The direction turned a quarter to the left: theta 0 gives (0, 1), or (0, -1) with
        // `toRight`.
        util::Vec3 normal(-std::sin(theta), std::cos(theta), 0);
        if (toRight) normal = -normal;
        samples.push_back({{p.x + normal.x * distance, p.y + normal.y * distance, p.z}, normal, t});
    }
    return samples;
}

void polylineSegment(const std::vector<util::Vec2>& points, size_t i, const PolylineReach& reach,
                     util::Vec2& from, util::Vec2& to) {
    from = points[i];
    to = points[i + 1];
    // Taken before either end moves, so both shift along one line. `i + 1` must be a valid index;
    // with two points, the one segment can grow at both ends.
    const util::Vec2 along = util::normalize(to - from);
    if (reach.extendFirst && i == 0) from -= along * reach.reach;
    if (reach.extendLast && i + 2 == points.size()) to += along * reach.reach;
}

void lengthen(util::Vec2& from, util::Vec2& to, float reach) {
    const util::Vec2 along = util::normalize(to - from);
    from -= along * reach;
    to += along * reach;
}

}  // namespace kv::engine
