#pragma once

#include <array>

#include "foundation/Mat3.h"
#include "foundation/Quat.h"
#include "foundation/Vec.h"

namespace kv::util {

/// A 4x4 matrix, column by column as GL takes it: row r of column c is element 4c + r, and the
/// translation is in elements 12 to 14. The identity unless given other elements.
struct alignas(16) Mat4 {
    std::array<float, 16> elements{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    constexpr Mat4() = default;
    constexpr explicit Mat4(const std::array<float, 16>& columnMajor) : elements(columnMajor) {}
    constexpr Mat4(const Vec4& c0, const Vec4& c1, const Vec4& c2, const Vec4& c3)
        : elements{c0.x, c0.y, c0.z, c0.w, c1.x, c1.y, c1.z, c1.w,
                   c2.x, c2.y, c2.z, c2.w, c3.x, c3.y, c3.z, c3.w} {}
    constexpr explicit Mat4(const Mat3& linear, const Vec3& offset = {})
        : Mat4({linear.columns[0], 0}, {linear.columns[1], 0}, {linear.columns[2], 0},
               {offset, 1}) {}

    static constexpr Mat4 identity() { return {}; }
    static constexpr Mat4 translation(const Vec3& offset) { return Mat4(Mat3(), offset); }
    static constexpr Mat4 scaling(const Vec3& factors) {
        return Mat4(Mat3({factors.x, 0, 0}, {0, factors.y, 0}, {0, 0, factors.z}));
    }
    static Mat4 rotation(float radians, const Vec3& axis) {
        return Mat4(Quat::fromAngleAxis(radians, axis).toMatrix());
    }

    /// A singular matrix gives elements that are not finite.
    static Mat4 inverse(const Mat4& m);

    constexpr float& operator[](int index) { return elements[index]; }
    constexpr float operator[](int index) const { return elements[index]; }
    constexpr float& operator()(int row, int column) { return elements[4 * column + row]; }
    constexpr float operator()(int row, int column) const { return elements[4 * column + row]; }
    constexpr const float* data() const { return elements.data(); }

    constexpr Vec4 column(int c) const {
        return {(*this)(0, c), (*this)(1, c), (*this)(2, c), (*this)(3, c)};
    }
    constexpr Vec4 row(int r) const {
        return {(*this)(r, 0), (*this)(r, 1), (*this)(r, 2), (*this)(r, 3)};
    }
    /// Where the origin goes: the translation column.
    constexpr Vec3 origin() const { return column(3).xyz(); }
    /// The upper left 3x3 block: rotation and scale.
    constexpr Mat3 linear() const { return {column(0).xyz(), column(1).xyz(), column(2).xyz()}; }
    constexpr Mat4 transposed() const { return {row(0), row(1), row(2), row(3)}; }

    /// Applies the affine part; nothing is divided by w.
    constexpr Vec3 transformPoint(const Vec3& p) const { return linear() * p + origin(); }
    constexpr Vec3 transformDirection(const Vec3& d) const { return linear() * d; }
};

constexpr Vec4 operator*(const Mat4& m, const Vec4& v) {
    return m.column(0) * v.x + m.column(1) * v.y + m.column(2) * v.z + m.column(3) * v.w;
}

constexpr Mat4 operator*(const Mat4& a, const Mat4& b) {
    return {a * b.column(0), a * b.column(1), a * b.column(2), a * b.column(3)};
}

inline bool operator==(const Mat4& a, const Mat4& b) {
    return a.elements == b.elements;
}
inline bool operator!=(const Mat4& a, const Mat4& b) {
    return !(a == b);
}

float determinant(const Mat4& m);

}  // namespace kv::util
