#pragma once

#include <cmath>

#include "foundation/Mat3.h"

namespace kv::util {

/// A rotation on its way to becoming a matrix.
struct Quat {
    float scalar = 1;
    Vec3 vector;

    /// Counter-clockwise about `axis`, which may have any length but zero.
    static Quat fromAngleAxis(float radians, const Vec3& axis) {
        return {std::cos(radians / 2), normalize(axis) * std::sin(radians / 2)};
    }

    constexpr Mat3 toMatrix() const {
        const float s = scalar, x = vector.x, y = vector.y, z = vector.z;
        return {{1 - 2 * (y * y + z * z), 2 * (x * y + s * z), 2 * (x * z - s * y)},
                {2 * (x * y - s * z), 1 - 2 * (x * x + z * z), 2 * (y * z + s * x)},
                {2 * (x * z + s * y), 2 * (y * z - s * x), 1 - 2 * (x * x + y * y)}};
    }
};

}  // namespace kv::util
