#pragma once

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

}  // namespace kv::engine
