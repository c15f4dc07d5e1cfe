#pragma once

#include <algorithm>
#include <cmath>

#include "foundation/Vec.h"

namespace kv::engine {

/// The largest coordinate, in metres, that the geometry builds with. Beyond it a float no longer
/// holds millimetres, and the tessellator fails on far smaller numbers than it cannot represent.
constexpr float kMaxCoordinate = 8388608.0f;  // 2^23

/// Finite and within the coordinate range: what a document number must be to be built.
inline bool isUsable(float value) {
    return std::isfinite(value) && std::abs(value) <= kMaxCoordinate;
}
inline bool isUsable(const util::Vec2& v) {
    return isUsable(v.x) && isUsable(v.y);
}
inline bool isUsable(const util::Vec3& v) {
    return isUsable(v.x) && isUsable(v.y) && isUsable(v.z);
}

/// A vertex closer to a plane than this, in metres, lies in it: for the splits of solids and for
/// the cut of areas at a height. Coordinates of a few metres hold about 1e-7 m, and the splits of
/// a wall and its openings must agree on which side a shared face lies.
constexpr float kPlaneEpsilon = 1e-4f;

/// A triangle narrower than this, in metres, has no area worth keeping: its plane and its winding
/// would be noise.
constexpr float kLeastTriangleHeight = 1e-5f;

/// Whether the triangle is at least `kLeastTriangleHeight` high over its longest side.
inline bool hasArea(const util::Vec3& a, const util::Vec3& b, const util::Vec3& c) {
    const float doubleArea = util::length(util::cross(b - a, c - a));
    const float longest = std::sqrt(std::max(
        {util::lengthSquared(b - a), util::lengthSquared(c - b), util::lengthSquared(a - c)}));
    return doubleArea > kLeastTriangleHeight * longest;
}

}  // namespace kv::engine
