#pragma once

#include <array>
#include <iosfwd>

#include "foundation/Mat4.h"

namespace kv::util {

/// An axis-aligned box. A new or reset box is empty, with both corners at the origin.
struct BoundingBox {
    bool empty = true;
    Vec3 min;
    Vec3 max;

    void reset() { *this = {}; }

    BoundingBox& extend(const Vec3& point) {
        if (empty) return *this = {false, point, point};
        min = zip(min, point, [](float bound, float p) { return p < bound ? p : bound; });
        max = zip(max, point, [](float bound, float p) { return p > bound ? p : bound; });
        return *this;
    }
    BoundingBox& extend(const BoundingBox& other);

    /// Grows by `distance` on every side. An empty box becomes a cube around the origin.
    BoundingBox& inflate(float distance);

    /// The box around the eight transformed corners; an empty box stays empty.
    BoundingBox transformed(const Mat4& m) const;
    /// The same for an affine transform given as three rows of four.
    BoundingBox transformed(const std::array<float, 12>& rows) const;

    /// Bounds included.
    bool contains(const Vec3& point) const;
    /// Every box contains an empty one.
    bool contains(const BoundingBox& other) const;
    /// Boxes that touch intersect, and every box intersects an empty `other`. An empty receiver
    /// counts as the point at the origin.
    bool intersects(const BoundingBox& other) const;

    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    /// Bits 0, 1 and 2 of a corner's index choose `max` for x, y and z.
    std::array<Vec3, 8> corners() const;
};

std::ostream& operator<<(std::ostream& out, const BoundingBox& box);

}  // namespace kv::util
