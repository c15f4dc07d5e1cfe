#pragma once

#include <array>

#include "foundation/Vec.h"

namespace kv::util {

/// A 3x3 matrix of three columns; the identity unless given others.
struct Mat3 {
    std::array<Vec3, 3> columns{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

    constexpr Mat3() = default;
    constexpr Mat3(const Vec3& c0, const Vec3& c1, const Vec3& c2) : columns{c0, c1, c2} {}

    static constexpr Mat3 identity() { return {}; }

    constexpr float& operator()(int row, int column) { return columns[column][row]; }
    constexpr float operator()(int row, int column) const { return columns[column][row]; }

    constexpr Mat3 transposed() const {
        const auto& [a, b, c] = columns;
        return {{a.x, b.x, c.x}, {a.y, b.y, c.y}, {a.z, b.z, c.z}};
    }

    /// Column by column without the padding of `Vec3`, as GL takes it.
    constexpr std::array<float, 9> packed() const {
        const auto& [a, b, c] = columns;
        return {a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z};
    }
};

constexpr Vec3 operator*(const Mat3& m, const Vec3& v) {
    return m.columns[0] * v.x + m.columns[1] * v.y + m.columns[2] * v.z;
}

constexpr Mat3 operator*(const Mat3& a, const Mat3& b) {
    return {a * b.columns[0], a * b.columns[1], a * b.columns[2]};
}

inline bool operator==(const Mat3& a, const Mat3& b) {
    return a.columns == b.columns;
}
inline bool operator!=(const Mat3& a, const Mat3& b) {
    return !(a == b);
}

/// Negative for a transform that mirrors.
constexpr float determinant(const Mat3& m) {
    return dot(m.columns[0], cross(m.columns[1], m.columns[2]));
}

}  // namespace kv::util
