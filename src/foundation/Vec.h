/*
 * Small float vectors of two, three and four components with the arithmetic that the matrices and
 * other geometry build on. The operators are templates over the three types, held to them by
 * `IfVec`, and most pass through `zip`, which applies one function to each pair of components.
 * Everything works on values and shares no state. Comparisons are exact, and results that are not
 * finite are passed on rather than caught, so callers test with `isFinite` where it matters.
 */
#pragma once

#include <cmath>
#include <type_traits>

#include "foundation/Assert.h"
#include "foundation/Units.h"

namespace kv::util {

/// A point or direction in a plane.
struct Vec2 {
    float x = 0;
    float y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(float vx, float vy) : x(vx), y(vy) {}

    constexpr float& operator[](int i) {
        // The index has to be in range: the selection below gives the last component for whatever
        // is not matched before it.
        KV_ASSERT(i >= 0 && i < 2, "a component of a Vec2");
        return i == 0 ? x : y;
    }
    constexpr float operator[](int i) const {
        KV_ASSERT(i >= 0 && i < 2, "a component of a Vec2");
        return i == 0 ? x : y;
    }
};

/// A point or direction in space. It fills four floats, so an array of them has to be packed before
/// it goes to an interface that expects three floats per point.
struct alignas(16) Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
    // Takes no part in arithmetic or comparison; every operator that builds a new vector sets it
    // back to 0.
    float padding = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float vx, float vy, float vz) : x(vx), y(vy), z(vz) {}
    constexpr Vec3(const Vec2& v, float vz) : x(v.x), y(v.y), z(vz) {}

    constexpr float& operator[](int i) {
        KV_ASSERT(i >= 0 && i < 3, "a component of a Vec3");
        return i == 0 ? x : i == 1 ? y : z;
    }
    constexpr float operator[](int i) const {
        KV_ASSERT(i >= 0 && i < 3, "a component of a Vec3");
        return i == 0 ? x : i == 1 ? y : z;
    }
    constexpr Vec2 xy() const { return {x, y}; }
};

/// A homogeneous point, an RGBA colour in 0..1, or a plane (normal and offset).
struct alignas(16) Vec4 {
    float x = 0;
    float y = 0;
    float z = 0;
    float w = 0;

    constexpr Vec4() = default;
    constexpr Vec4(float vx, float vy, float vz, float vw) : x(vx), y(vy), z(vz), w(vw) {}
    constexpr Vec4(const Vec3& v, float vw) : x(v.x), y(v.y), z(v.z), w(vw) {}

    constexpr float& operator[](int i) {
        KV_ASSERT(i >= 0 && i < 4, "a component of a Vec4");
        return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
    }
    constexpr float operator[](int i) const {
        KV_ASSERT(i >= 0 && i < 4, "a component of a Vec4");
        return i == 0 ? x : i == 1 ? y : i == 2 ? z : w;
    }
    constexpr Vec2 xy() const { return {x, y}; }
    // Drops `w` without dividing by it, so for a homogeneous point the result is the position only
    // when `w` is 1.
    constexpr Vec3 xyz() const { return {x, y, z}; }
};

// Code that hands arrays of these to an interface with a byte stride depends on these sizes; a new
// member would change them.
static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 16 && sizeof(Vec4) == 16);

/// `Result`, for the three vector types only.
template <class V, class Result = V>
using IfVec =
    std::enable_if_t<std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> || std::is_same_v<V, Vec4>,
                     Result>;

/// Combines two vectors component by component.
template <class Op>
constexpr Vec2 zip(const Vec2& a, const Vec2& b, Op op) {
    return {op(a.x, b.x), op(a.y, b.y)};
}
template <class Op>
constexpr Vec3 zip(const Vec3& a, const Vec3& b, Op op) {
    return {op(a.x, b.x), op(a.y, b.y), op(a.z, b.z)};
}
template <class Op>
constexpr Vec4 zip(const Vec4& a, const Vec4& b, Op op) {
    return {op(a.x, b.x), op(a.y, b.y), op(a.z, b.z), op(a.w, b.w)};
}

// Both operands must have the same type, as `V` is deduced from each. For other types `IfVec`
// removes the overload, so that it does not compete with unrelated operators.
template <class V>
constexpr IfVec<V> operator+(const V& a, const V& b) {
    return zip(a, b, [](float p, float q) { return p + q; });
}
template <class V>
constexpr IfVec<V> operator-(const V& a, const V& b) {
    return zip(a, b, [](float p, float q) { return p - q; });
}
// Component by component, not a dot product: (1, 2) * (3, 4) is (3, 8).
template <class V>
constexpr IfVec<V> operator*(const V& a, const V& b) {
    return zip(a, b, [](float p, float q) { return p * q; });
}
template <class V>
constexpr IfVec<V> operator/(const V& a, const V& b) {
    return zip(a, b, [](float p, float q) { return p / q; });
}
// `zip` needs two vectors, so `v` is passed twice and the second component ignored.
template <class V>
constexpr IfVec<V> operator*(const V& v, float s) {
    return zip(v, v, [s](float p, float) { return p * s; });
}
// Divides each component instead of multiplying by 1 / s, which would round twice.
template <class V>
constexpr IfVec<V> operator/(const V& v, float s) {
    return zip(v, v, [s](float p, float) { return p / s; });
}
template <class V>
constexpr IfVec<V> operator*(float s, const V& v) {
    return v * s;
}
// A component of 0 becomes -0, which still compares equal to 0.
template <class V>
constexpr IfVec<V> operator-(const V& v) {
    return v * -1.0f;
}

// `other` may be whatever the plain operator accepts on its right: a vector of the same type here,
// and also a float for *= and /=. The result is complete before `v` is assigned, so `other` may be
// `v` itself.
template <class V, class Other>
constexpr IfVec<V, V&> operator+=(V& v, const Other& other) {
    return v = v + other;
}
template <class V, class Other>
constexpr IfVec<V, V&> operator-=(V& v, const Other& other) {
    return v = v - other;
}
template <class V, class Other>
constexpr IfVec<V, V&> operator*=(V& v, const Other& other) {
    return v = v * other;
}
template <class V, class Other>
constexpr IfVec<V, V&> operator/=(V& v, const Other& other) {
    return v = v / other;
}

// Exact, without a tolerance: values that differ only by rounding are unequal, and a vector with a
// NaN is not even equal to itself.
constexpr bool operator==(const Vec2& a, const Vec2& b) {
    return a.x == b.x && a.y == b.y;
}
// Compares the three components and leaves out `padding`, which a comparison of raw bytes would
// include.
constexpr bool operator==(const Vec3& a, const Vec3& b) {
    return a.xy() == b.xy() && a.z == b.z;
}
constexpr bool operator==(const Vec4& a, const Vec4& b) {
    return a.xyz() == b.xyz() && a.w == b.w;
}
template <class V>
constexpr IfVec<V, bool> operator!=(const V& a, const V& b) {
    return !(a == b);
}

constexpr float dot(const Vec2& a, const Vec2& b) {
    return a.x * b.x + a.y * b.y;
}
constexpr float dot(const Vec3& a, const Vec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
constexpr float dot(const Vec4& a, const Vec4& b) {
    return dot(a.xyz(), b.xyz()) + a.w * b.w;
}

/// Positive when `b` lies counter-clockwise of `a`.
constexpr float cross(const Vec2& a, const Vec2& b) {
    return a.x * b.y - a.y * b.x;
}
// Right-handed: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the operands flips the
// sign.
constexpr Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Enough for comparing distances, without the square root; the other side of the comparison has to
// be squared as well.
template <class V>
constexpr IfVec<V, float> lengthSquared(const V& v) {
    return dot(v, v);
}
template <class V>
IfVec<V, float> length(const V& v) {
    // The squares can overflow before the root is taken: in single precision a component of 1e20
    // gives an infinite length.
    return std::sqrt(dot(v, v));
}

/// The zero vector gives components that are not finite.
template <class V>
IfVec<V> normalize(const V& v) {
    // For (3, 4) the factor is 1 / 5 and the result about (0.6, 0.8). For a zero vector the factor
    // is infinite, and 0 times infinity is NaN.
    return v * (1 / length(v));
}

/// `t` is not clamped.
constexpr float lerp(float a, float b, float t) {
    // Exact at t = 0 for finite input, but at t = 1 rounding can miss `b`: from 1e8 to 1 the
    // difference rounds to -1e8, and the result is 0.
    return (b - a) * t + a;
}
template <class V>
constexpr IfVec<V> lerp(const V& a, const V& b, float t) {
    return (b - a) * t + a;
}

inline bool isFinite(const Vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool isFinite(const Vec3& v) {
    return isFinite(v.xy()) && std::isfinite(v.z);
}

}  // namespace kv::util
