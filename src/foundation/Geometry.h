#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Vec.h"

// Functions that work in the plane read x and y of a Vec3 and ignore z. A polygon's last point
// joins its first; counter-clockwise, with y up, is positive. Nothing here guards against
// degenerate input unless it says so: such input gives numbers that are not finite.

namespace kv::util {

// Planes are Vec4s: a point p lies on one when dot(xyz, p) + w is 0.

Vec4 planeFromPoints(const Vec3& a, const Vec3& b, const Vec3& c);

inline float planeDistance(const Vec4& plane, const Vec3& p) {
    return dot(plane.xyz(), p) + plane.w;
}

/// Where the line through `a` and `b` meets the plane; `t` is not clamped to the segment. False,
/// and `t` untouched, if they are parallel.
bool intersectSegmentPlane(const Vec4& plane, const Vec3& a, const Vec3& b, float& t);

// Segments

/// Whether the interiors cross; touching at an end does not count.
bool segmentsCross(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4);

/// Whether the segments meet, ends included. Unless they are parallel, `point` becomes the point
/// where their lines meet, also when the result is false.
bool intersectSegments(const Vec2& a1, const Vec2& a2, const Vec2& b1, const Vec2& b2, Vec2& point);

/// The turn p, q, r: 0 straight, 1 clockwise, 2 counter-clockwise.
int orientation(const Vec2& p, const Vec2& q, const Vec2& r);

/// Counter-clockwise from the direction `b` to the direction `a`, in [0, 2 pi).
double angleBetween(const Vec2& a, const Vec2& b);

/// The parameter of `p`'s foot on the line from `a` (0) to `b` (1), not clamped.
template <class V>
IfVec<V, float> projectionParameter(const V& a, const V& b, const V& p) {
    return dot(p - a, b - a) / lengthSquared(b - a);
}

// Triangles and polygons

Vec3 triangleNormal(const Vec3& a, const Vec3& b, const Vec3& c);
Vec3 polygonNormal(const std::vector<Vec3>& polygon);

float signedArea(const std::vector<Vec2>& polygon);
float signedArea(const std::vector<Vec3>& polygon);

/// The origin for fewer than three points.
Vec2 centroid(const std::vector<Vec2>& polygon);

/// Straight corners are ignored.
bool isConvex(const std::vector<Vec2>& polygon);
bool isConvex(const std::vector<Vec3>& polygon);

/// The edge from `b` to `c` is outside, the other two are inside.
bool pointInTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c);
/// By the even-odd rule.
bool pointInPolygon(const Vec2& p, const std::vector<Vec3>& polygon);

/// Clips the ears of a counter-clockwise outline into index triples. What has no ear is left out,
/// so a clockwise outline gives nothing; so does one whose indices need more than 16 bits.
std::vector<uint16_t> triangulate(const std::vector<Vec3>& outline);

// Quadratic Bezier curves. The control point comes after both ends.

Vec3 quadraticBezier(const Vec3& start, const Vec3& end, const Vec3& control, float t);

/// The direction of the tangent in the plane, in radians.
float quadraticBezierAngle(const Vec3& start, const Vec3& end, const Vec3& control, float t);

/// The parameter of the nearest foot of `p` on the curve; 0 if it has none between the ends.
float closestPointOnQuadraticBezier(const Vec3& start, const Vec3& end, const Vec3& control,
                                    const Vec2& p);

/// The real roots of a x^3 + b x^2 + c x + d, where leading coefficients may vanish.
std::vector<float> solveCubic(float a, float b, float c, float d);

}  // namespace kv::util
