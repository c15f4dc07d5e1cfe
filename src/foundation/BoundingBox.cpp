/*
 * Grows, transforms and compares axis-aligned boxes, with `allAtMost` as the comparison behind the
 * containment and overlap tests. An empty box still has corners at the origin, so merging and
 * transforming look at `empty` before they use them.
 */
#include "foundation/BoundingBox.h"

#include <ostream>

namespace kv::util {
namespace {

bool allAtMost(const Vec3& a, const Vec3& b) {
    return a.x <= b.x && a.y <= b.y && a.z <= b.z;
}

}  // namespace

// Skips an empty `other`, whose corners would pull this box to the origin.
BoundingBox& BoundingBox::extend(const BoundingBox& other) {
    return other.empty ? *this : extend(other.min).extend(other.max);
}

BoundingBox& BoundingBox::inflate(float distance) {
    const Vec3 margin(distance, distance, distance);
    return *this = {false, min - margin, max + margin};
}

BoundingBox BoundingBox::transformed(const Mat4& m) const {
    BoundingBox result;
    if (empty) return result;
    // A rotation can make any corner the outermost one, so `min` and `max` alone would not do.
    for (const Vec3& corner : corners()) result.extend(m.transformPoint(corner));
    return result;
}

BoundingBox BoundingBox::transformed(const std::array<float, 12>& rows) const {
    Mat4 m;
    // Entry 7 goes to row 1, column 3; the fourth row stays as `Mat4` sets it up.
    for (int i = 0; i < 12; ++i) m(i / 4, i % 4) = rows[i];
    return transformed(m);
}

bool BoundingBox::contains(const Vec3& point) const {
    return !empty && allAtMost(min, point) && allAtMost(point, max);
}

bool BoundingBox::contains(const BoundingBox& other) const {
    return other.empty || (contains(other.min) && contains(other.max));
}

bool BoundingBox::intersects(const BoundingBox& other) const {
    return other.empty || (allAtMost(other.min, max) && allAtMost(min, other.max));
}

std::array<Vec3, 8> BoundingBox::corners() const {
    std::array<Vec3, 8> result;
    for (int i = 0; i < 8; ++i) {
        result[i] = {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const BoundingBox& box) {
    return out << "[bb min=(" << box.min.x << ", " << box.min.y << ", " << box.min.z << ") max=("
               << box.max.x << ", " << box.max.y << ", " << box.max.z << ")";
}

}  // namespace kv::util
