/*
 * Computes intersections, areas, normals, containment, triangles and Bezier feet from the
 * arguments alone, with no shared state. Edge sums go through `forEachEdge`, which closes the
 * outline, and `inPlane` lets one template serve 2D and 3D points. `triangulate` tests its
 * candidates with `isEar`, which relies on `pointInTriangle`. `closestPointOnQuadraticBezier`
 * picks among the roots from `solveCubic`, which scales to a monic cubic or falls back to the
 * quadratic.
 */
#include "foundation/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>

namespace kv::util {
namespace {

/// Below this a leading coefficient counts as zero, and so does a discriminant: the equation has
/// a lower degree, or a double root.
constexpr float kRootEpsilon = 1e-7f;

// This overload passes 2D points through, so that templates can call `inPlane` on either kind of
// point.
Vec2 inPlane(const Vec2& p) {
    return p;
}
Vec2 inPlane(const Vec3& p) {
    return p.xy();
}

// The product of two floats is exact in double, since 24 + 24 significant bits fit in 53. Far from
// the origin the two products nearly cancel, and float would lose the difference.
double preciseCross(const Vec2& a, const Vec2& b) {
    return static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
}

template <class Point, class Visit>
void forEachEdge(const std::vector<Point>& polygon, Visit visit) {
    for (size_t i = 0; i < polygon.size(); ++i) {
        visit(polygon[i], polygon[i + 1 < polygon.size() ? i + 1 : 0]);
    }
}

// The shoelace sum: the counter-clockwise unit square from the origin has edge terms 0, 1, 1, 0,
// so the area is 0.5 * 2 = 1. The reverse order gives -1.
template <class Point>
float areaOf(const std::vector<Point>& polygon) {
    double sum = 0;
    forEachEdge(polygon, [&](const Point& a, const Point& b) {
        sum += preciseCross(inPlane(a), inPlane(b));
    });
    return static_cast<float>(0.5 * sum);
}

template <class Point>
bool turnsOneWay(const std::vector<Point>& polygon) {
    const size_t n = polygon.size();
    // A triangle cannot turn both ways.
    if (n < 4) return true;
    int firstTurn = 0;
    for (size_t i = 0; i < n; ++i) {
        const int turn = orientation(inPlane(polygon[i]), inPlane(polygon[(i + 1) % n]),
                                     inPlane(polygon[(i + 2) % n]));
        // Straight corners give 0, so the reference stays open until the first real turn.
        if (firstTurn == 0) firstTurn = turn;
        if (turn != 0 && turn != firstTurn) return false;
    }
    return true;
}

bool isEar(const std::vector<Vec3>& outline, const std::vector<uint16_t>& remaining, uint16_t i0,
           uint16_t i1, uint16_t i2) {
    const Vec2 a = outline[i0].xy(), b = outline[i1].xy(), c = outline[i2].xy();
    // Rejects clockwise and flat corners. It has to come before `pointInTriangle`, which divides
    // by the square of this cross product.
    if (cross(b - a, c - a) <= 0) return false;
    return std::none_of(remaining.begin(), remaining.end(), [&](uint16_t i) {
        return i != i0 && i != i1 && i != i2 && pointInTriangle(outline[i].xy(), a, b, c);
    });
}

std::vector<float> solveQuadratic(float a, float b, float c) {
    if (std::abs(a) <= kRootEpsilon) {
        // With neither a square nor a linear term there is nothing to solve, so even 0 = 0 gives
        // no roots.
        if (std::abs(b) <= kRootEpsilon) return {};
        return {-c / b};
    }
    const float discriminant = b * b - 4 * a * c;
    if (discriminant <= -kRootEpsilon) return {};
    // Inside the band around zero the two roots count as one, and a slightly negative discriminant
    // never reaches the square root.
    if (discriminant <= kRootEpsilon) return {-b / (2 * a)};
    const float root = std::sqrt(discriminant);
    return {(-b - root) / (2 * a), (-b + root) / (2 * a)};
}

/// The roots of x^3 + b x^2 + c x + d, by way of the depressed cubic y^3 + p y + q.
std::vector<float> solveMonicCubic(float b, float c, float d) {
    const float p = c - b * b / 3;
    const float q = b * (2 * b * b - 9 * c) / 27 + d;
    const float discriminant = 4 * p * p * p / 27 + q * q;
    const float shift = b / -3;

    // One real root, by Cardano's formula. `cbrt` accepts the negative operands that can occur
    // here, where `pow` with a fractional exponent would give NaN.
    if (discriminant > kRootEpsilon) {
        const float s = std::sqrt(discriminant);
        return {shift + (std::cbrt((s - q) * 0.5f) + std::cbrt((-q - s) * 0.5f))};
    }
    // Three real roots. The discriminant can only be negative when p is, so the divisions and
    // square roots below are defined. For x^3 - 6x^2 + 11x - 6, p = -1, q = 0 and shift = 2; the
    // angle is 30 degrees, and the roots come out as 3, 1 and 2.
    if (discriminant < -kRootEpsilon) {
        // Close to a double root, rounding can push the cosine past 1.
        const float cosine = std::clamp(q * std::sqrt(-27 / (p * p * p)) * -0.5f, -1.0f, 1.0f);
        const float angle = std::acos(cosine) / 3;
        const float radius = 2 * std::sqrt(p / -3);
        const auto turnedRoot = [&](int thirds) {
            return static_cast<float>(radius * std::cos(angle + thirds * 2 * kPi / 3) + shift);
        };
        return {radius * std::cos(angle) + shift, turnedRoot(1), turnedRoot(2)};
    }
    // A double root at -m and a single one at 2m. For x^3 - 3x + 2, q = 2 gives m = -1 and the
    // roots -2 and 1. A triple root has m = 0 and is listed twice.
    const float m = std::cbrt(-q / 2);
    return {shift + 2 * m, shift - m};
}

}  // namespace

// The normal points to the side from which a, b, c run counter-clockwise, and w is chosen so that
// `a` gives distance 0.
Vec4 planeFromPoints(const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 normal = triangleNormal(a, b, c);
    return {normal, -dot(normal, a)};
}

bool intersectSegmentPlane(const Vec4& plane, const Vec3& a, const Vec3& b, float& t) {
    // A segment that runs less than this along the plane's normal lies parallel to the plane.
    constexpr float kParallel = 1e-6f;
    const float denominator = dot(plane.xyz(), a - b);
    // Written as a negated comparison so that a NaN denominator also returns false.
    if (!(std::abs(denominator) > kParallel)) return false;
    // Heights 3 at `a` and -1 at `b` over a unit normal give 3 / 4 = 0.75 of the way to `b`.
    t = planeDistance(plane, a) / denominator;
    return true;
}

bool segmentsCross(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4) {
    // Solves p1 + s (p2 - p1) = p3 + u (p4 - p3) by Cramer's rule. Parallel segments, overlapping
    // ones included, have a zero determinant and do not cross.
    const float denominator = cross(p2 - p1, p3 - p4);
    if (denominator == 0) return false;
    const float s = cross(p3 - p1, p3 - p4) / denominator;
    const float u = cross(p2 - p1, p3 - p1) / denominator;
    return s > 0 && s < 1 && u > 0 && u < 1;
}

bool intersectSegments(const Vec2& a1, const Vec2& a2, const Vec2& b1, const Vec2& b2,
                       Vec2& point) {
    // Square metres: below this cross product of the directions the lines are parallel.
    constexpr double kEpsilon = 1e-7;
    const double ax = static_cast<double>(a1.x) - a2.x, ay = static_cast<double>(a1.y) - a2.y;
    const double bx = static_cast<double>(b1.x) - b2.x, by = static_cast<double>(b1.y) - b2.y;
    const double denominator = ax * by - ay * bx;
    if (std::abs(denominator) < kEpsilon) return false;

    // Each line is given by its direction and the cross product of its ends; the quotients below
    // are where the two lines meet.
    const double ca = preciseCross(a1, a2), cb = preciseCross(b1, b2);
    const double x = (bx * ca - ax * cb) / denominator;
    const double y = (by * ca - ay * cb) / denominator;
    point = {static_cast<float>(x), static_cast<float>(y)};

    // The tolerance matters for horizontal and vertical segments, whose range in one coordinate
    // has no width, so that rounding alone could put the point outside.
    const auto between = [](double value, double from, double to) {
        return value >= std::min(from, to) - kEpsilon && value <= std::max(from, to) + kEpsilon;
    };
    return between(x, a1.x, a2.x) && between(x, b1.x, b2.x) && between(y, a1.y, a2.y) &&
           between(y, b1.y, b2.y);
}

int orientation(const Vec2& p, const Vec2& q, const Vec2& r) {
    const float clockwise = cross(r - q, q - p);
    if (clockwise == 0) return 0;
    return clockwise > 0 ? 1 : 2;
}

double angleBetween(const Vec2& a, const Vec2& b) {
    const float angle = std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
    // From (1, 0) to (0, 1) is pi / 2; with the arguments swapped the difference is -pi / 2, which
    // becomes 3 pi / 2.
    return angle < 0 ? angle + 2 * kPi : angle;
}

Vec3 triangleNormal(const Vec3& a, const Vec3& b, const Vec3& c) {
    return normalize(cross(b - a, c - a));
}

// Newell's method, which also holds for concave and slightly warped polygons.
Vec3 polygonNormal(const std::vector<Vec3>& polygon) {
    Vec3 sum;
    // The sum is twice the area along the normal: the counter-clockwise unit square in the xy
    // plane gives (0, 0, 2), hence +z.
    forEachEdge(polygon, [&](const Vec3& a, const Vec3& b) {
        sum +=
            Vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    });
    return normalize(sum);
}

float signedArea(const std::vector<Vec2>& polygon) {
    return areaOf(polygon);
}

float signedArea(const std::vector<Vec3>& polygon) {
    return areaOf(polygon);
}

Vec2 centroid(const std::vector<Vec2>& polygon) {
    if (polygon.size() < 3) return {};
    double x = 0, y = 0;
    forEachEdge(polygon, [&](const Vec2& a, const Vec2& b) {
        const double weight = preciseCross(a, b);
        x += (static_cast<double>(a.x) + b.x) * weight;
        y += (static_cast<double>(a.y) + b.y) * weight;
    });
    const float area = signedArea(polygon);
    // A clockwise outline has negative sums and a negative area, so the signs cancel. With zero
    // area the sums are returned undivided, which avoids dividing by zero.
    const double divisor = area == 0 ? 1 : 6.0 * area;
    return {static_cast<float>(x / divisor), static_cast<float>(y / divisor)};
}

bool isConvex(const std::vector<Vec2>& polygon) {
    return turnsOneWay(polygon);
}

bool isConvex(const std::vector<Vec3>& polygon) {
    return turnsOneWay(polygon);
}

bool pointInTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    const Vec2 e1 = b - a, e2 = c - a, w = p - a;
    const float d11 = dot(e1, e1), d22 = dot(e2, e2), d12 = dot(e1, e2);
    const float scale = 1 / (d11 * d22 - d12 * d12);
    // `u` and `v` are the shares of `e1` and `e2` in `w`, found from dot products, so the winding
    // of the triangle does not matter.
    const float u = (d22 * dot(w, e1) - d12 * dot(w, e2)) * scale;
    const float v = (d11 * dot(w, e2) - d12 * dot(w, e1)) * scale;
    return u >= 0 && v >= 0 && u + v < 1;
}

bool pointInPolygon(const Vec2& p, const std::vector<Vec3>& polygon) {
    if (polygon.size() < 3) return false;
    bool inside = false;
    forEachEdge(polygon, [&](const Vec3& a, const Vec3& b) {
        // Counts crossings of a ray towards +x. Each edge includes its lower end and excludes its
        // upper one, so a vertex that the outline passes on its way up counts once. Horizontal
        // edges never straddle, which keeps the division below from having a zero divisor.
        const bool straddles = (a.y <= p.y && p.y < b.y) || (b.y <= p.y && p.y < a.y);
        if (straddles && p.x < (p.y - a.y) * (b.x - a.x) / (b.y - a.y) + a.x) inside = !inside;
    });
    return inside;
}

std::vector<uint16_t> triangulate(const std::vector<Vec3>& outline) {
    std::vector<uint16_t> triangles;
    if (outline.size() > size_t{UINT16_MAX} + 1) return triangles;

    std::vector<uint16_t> remaining(outline.size());
    std::iota(remaining.begin(), remaining.end(), uint16_t{0});
    size_t position = 0;
    size_t misses = 0;
    // `misses` counts failed corners since the last cut; a full round without an ear ends the
    // loop, so it terminates on any outline.
    while (remaining.size() > 2 && misses < remaining.size()) {
        const size_t n = remaining.size();
        const size_t tip = (position + 1) % n;
        const uint16_t i0 = remaining[position % n], i1 = remaining[tip],
                       i2 = remaining[(position + 2) % n];
        if (isEar(outline, remaining, i0, i1, i2)) {
            triangles.insert(triangles.end(), {i0, i1, i2});
            // Only the tip goes, and `position` stays, so the same first corner is tried again
            // with its new neighbour. A convex square gives 0, 1, 2 and then 0, 2, 3.
            remaining.erase(remaining.begin() + static_cast<std::ptrdiff_t>(tip));
            misses = 0;
        } else {
            ++position;
            ++misses;
        }
    }
    return triangles;
}

Vec3 quadraticBezier(const Vec3& start, const Vec3& end, const Vec3& control, float t) {
    return lerp(lerp(start, control, t), lerp(control, end, t), t);
}

float quadraticBezierAngle(const Vec3& start, const Vec3& end, const Vec3& control, float t) {
    // The two inner points of the curve's construction lie along its tangent. Their difference is
    // half the derivative, and the length does not affect the angle.
    const Vec3 tangent = lerp(control, end, t) - lerp(start, control, t);
    return std::atan2(tangent.y, tangent.x);
}

float closestPointOnQuadraticBezier(const Vec3& start, const Vec3& end, const Vec3& control,
                                    const Vec2& p) {
    // With these, the curve minus p is m + 2t a + t^2 b and half its derivative is a + t b. Their
    // dot product gives the coefficients passed to `solveCubic`.
    const Vec2 a = (control - start).xy();
    const Vec2 b = (end - control).xy() - a;
    const Vec2 m = start.xy() - p;

    float bestDistance = 100000;
    float best = 0;
    // The distance is stationary where the tangent is square to the way to p.
    for (const float t :
         solveCubic(dot(b, b), 3 * dot(a, b), 2 * dot(a, a) + dot(b, m), dot(a, m))) {
        if (!(t >= 0 && t <= 1)) continue;
        const float distance = length(quadraticBezier(start, end, control, t).xy() - p);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = t;
        }
    }
    return best;
}

std::vector<float> solveCubic(float a, float b, float c, float d) {
    // When all of a, b and c are near zero the list is empty, whatever d is.
    return std::abs(a) > kRootEpsilon ? solveMonicCubic(b / a, c / a, d / a)
                                      : solveQuadratic(b, c, d);
}

}  // namespace kv::util
