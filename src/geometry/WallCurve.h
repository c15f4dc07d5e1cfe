#pragma once

#include <vector>

#include "foundation/Vec.h"

// The face line of a curved wall, shared by the wall sides and the ceilings: a quadratic Bezier
// curve sampled at fixed steps and moved sideways by the part of the wall's thickness on that side.

namespace kv::engine {

/// Steps in which a curved wall is sampled: it has one more sample than this.
constexpr int kCurveSteps = 10;

struct CurveSample {
    util::Vec3 position;  ///< Plan x and y moved sideways; z as on the curve.
    util::Vec3 normal;    ///< Unit, in the plan (z = 0), pointing to the side it was moved to.
    float t = 0;          ///< The curve parameter.
};

/// The samples of the curve from `a` to `b` through `control`, in order of t, each moved `distance`
/// to the left of the curve's direction, or to its right when `toRight` is set.
std::vector<CurveSample> offsetCurve(const util::Vec3& a, const util::Vec3& b,
                                     const util::Vec3& control, float distance, bool toRight);

/// Segment i of a polyline, whose first point may be moved `reach` back along the segment and
/// whose last point `reach` on (a curve's face line reaches past its ends to meet its neighbours).
struct PolylineReach {
    bool extendFirst = true;
    bool extendLast = true;
    float reach = 1;
};
void polylineSegment(const std::vector<util::Vec2>& points, size_t i, const PolylineReach& reach,
                     util::Vec2& from, util::Vec2& to);

/// A segment lengthened by `reach` at both ends.
void lengthen(util::Vec2& from, util::Vec2& to, float reach);

}  // namespace kv::engine
