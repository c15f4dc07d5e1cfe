/*
 * Checks how a box grows, transforms, overlaps, inflates and prints, mostly on boxes that a helper
 * spans between two points. An empty box still has both corners at the origin, and the tests fix
 * where that shows: growing ignores those corners, while overlap and inflating start from them.
 */
#include "foundation/BoundingBox.h"

#include <cmath>
#include <sstream>

#include "support/Matchers.h"

namespace kv::util {
namespace {

using test::IsNear;

BoundingBox box(const Vec3& min, const Vec3& max) {
    return BoundingBox().extend(min).extend(max);
}

TEST(BoundingBox, GrowsByPointsAndBoxes) {
    BoundingBox b;
    b.extend({1, 2, 3});
    EXPECT_FALSE(b.empty);
    EXPECT_EQ(b.min, Vec3(1, 2, 3));
    EXPECT_EQ(b.max, Vec3(1, 2, 3));
    b.extend({0, 5, 3});
    EXPECT_EQ(b.min, Vec3(0, 2, 3));
    EXPECT_EQ(b.max, Vec3(1, 5, 3));

    // Taking in the empty box's origin corners would pull the minimum from (0, 2, 3) down to (0,
    // 0, 0).
    BoundingBox copy = b;
    copy.extend(BoundingBox());
    EXPECT_EQ(copy.min, b.min);
    EXPECT_EQ(copy.max, b.max);
    // An empty receiver starts from the other's corners, not from the origin.
    const BoundingBox far = BoundingBox().extend(box({5, 5, 5}, {6, 6, 6}));
    EXPECT_EQ(far.min, Vec3(5, 5, 5));
    b.reset();
    EXPECT_TRUE(b.empty);
    EXPECT_EQ(b.max, Vec3());
}

TEST(BoundingBox, TransformedBoundsEveryCorner) {
    EXPECT_TRUE(BoundingBox().transformed(Mat4::translation({1, 1, 1})).empty);
    const BoundingBox turned =
        box({-1, -1, -1}, {1, 1, 1}).transformed(Mat4::rotation(kPi / 4, {0, 0, 1}));
    // The corner (1, 1) turns to (0, root2) and (1, -1) to (root2, 0). Turning just the minimum
    // and maximum corners would leave a box with no width in x.
    const float root2 = std::sqrt(2.0f);
    EXPECT_THAT(turned.min, IsNear(Vec3(-root2, -root2, -1)));
    EXPECT_THAT(turned.max, IsNear(Vec3(root2, root2, 1)));
    // The twelve floats are three rows with the shift last, so x becomes 2x + 10 and 0..1 turns
    // into 10..12.
    const BoundingBox moved =
        box({0, 0, 0}, {1, 2, 3})
            .transformed(std::array<float, 12>{2, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30});
    EXPECT_THAT(moved.min, IsNear(Vec3(10, 20, 30)));
    EXPECT_THAT(moved.max, IsNear(Vec3(12, 22, 33)));
}

TEST(BoundingBox, EmptyBoxesInTests) {
    const BoundingBox unit = box({0, 0, 0}, {1, 1, 1});
    const BoundingBox empty;
    EXPECT_TRUE(unit.intersects(empty));
    EXPECT_TRUE(unit.intersects(box({1, 0, 0}, {2, 1, 1})));  // a shared face
    EXPECT_FALSE(unit.intersects(box({1.01f, 0, 0}, {2, 1, 1})));
    // An empty receiver is the point at the origin.
    EXPECT_TRUE(empty.intersects(box({-1, -1, -1}, {1, 1, 1})));
    EXPECT_FALSE(empty.intersects(box({1, 1, 1}, {2, 2, 2})));
    EXPECT_TRUE(empty.contains(empty));
    // Unlike the box test above, the point test says no for an empty box, even at its own corner.
    EXPECT_FALSE(empty.contains(Vec3()));
    EXPECT_TRUE(unit.contains(Vec3(1, 0, 0.5f)));
    EXPECT_FALSE(unit.contains(box({0.5f, 0.5f, 0.5f}, {1.5f, 1, 1})));
    BoundingBox inflated;
    inflated.inflate(2);
    EXPECT_FALSE(inflated.empty);
    EXPECT_EQ(inflated.min, Vec3(-2, -2, -2));
    EXPECT_EQ(inflated.max, Vec3(2, 2, 2));
}

TEST(BoundingBox, PrintsBothCorners) {
    std::ostringstream out;
    out << box({0, 1.5f, 2}, {3, 4, 5});
    EXPECT_EQ(out.str(), "[bb min=(0, 1.5, 2) max=(3, 4, 5)");
}

}  // namespace
}  // namespace kv::util
