/*
 * Lets tests compare vectors, matrices and boxes with a tolerance. IsNear picks a `difference`
 * overload by type, and the stream operators make its failure messages readable.
 */
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <ostream>

#include "foundation/BoundingBox.h"
#include "foundation/Mat4.h"

namespace kv::util {

// Declared in the namespace of the types, where argument-dependent lookup finds it when GoogleTest
// prints a value.
template <class V>
IfVec<V, std::ostream&> operator<<(std::ostream& out, const V& v) {
    out << '(' << v.x << ", " << v.y;
    if constexpr (!std::is_same_v<V, Vec2>) out << ", " << v.z;
    if constexpr (std::is_same_v<V, Vec4>) out << ", " << v.w;
    return out << ')';
}

inline std::ostream& operator<<(std::ostream& out, const Mat4& m) {
    return out << "rows " << m.row(0) << m.row(1) << m.row(2) << m.row(3);
}

}  // namespace kv::util

namespace kv::test {

template <class V>
util::IfVec<V, float> difference(const V& a, const V& b) {
    return length(a - b);
}

inline float difference(const util::Mat4& a, const util::Mat4& b) {
    // Sums squares over all sixteen entries, so many small errors add up: 1e-4 in each entry gives
    // a distance of 4e-4.
    float sum = 0;
    for (int c = 0; c < 4; ++c) sum += lengthSquared(a.column(c) - b.column(c));
    return std::sqrt(sum);
}

inline float difference(const util::BoundingBox& a, const util::BoundingBox& b) {
    // An empty box is infinitely far from one that is not, whatever their corners hold.
    if (a.empty != b.empty) return INFINITY;
    return std::hypot(difference(a.min, b.min), difference(a.max, b.max));
}

/// Matches a vector, matrix or box within `tolerance` of `expected`. NaN never matches.
template <class T>
testing::Matcher<const T&> IsNear(const T& expected, float tolerance = 1e-4f) {
    const auto distance = [expected](const T& actual) { return difference(actual, expected); };
    return testing::ResultOf("distance to " + testing::PrintToString(expected), distance,
                             testing::Le(tolerance));
}

}  // namespace kv::test
