/*
 * Checks matrix inversion, determinants and rotation, and how vectors are stored. Inverses are
 * multiplied back from both sides, with inputs chosen to send the elimination through different
 * pivot rows. Neither inverting nor normalizing reports failure: the result simply holds values
 * that are not finite, which callers have to test for.
 */
#include "foundation/Mat4.h"

#include <cmath>
#include <cstring>

#include "support/Matchers.h"

namespace kv::util {
namespace {

using test::IsNear;

// The elements are given column by column: in 2, 1, 0, -2 at the start of a list, A00 is 2 and A30
// is -2.
Mat4 product(const std::array<float, 16>& elements) {
    return Mat4(elements);
}

TEST(Matrix, InverseUndoesEveryPivotRow) {
    // Column 0 chooses the pivot: its largest element, the later row among equals.
    const Mat4 cases[] = {
        Mat4(),
        Mat4::translation({3, -4, 5}),
        Mat4::rotation(0.7f, {1, 2, 3}) * Mat4::scaling({2, 0.5f, 3}),
        product({2, 1, 0, -2, 0, 1, 4, 1, 3, 0, 1, 2, 1, 5, 0, 1}),  // |A00| = |A30|: row 3
        product({1, 3, -3, 0, 2, 1, 0, 4, 0, 1, 5, 1, 4, 0, 2, 1}),  // |A10| = |A20|: row 2
        product({0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}),   // only row 3 has one
    };
    for (const Mat4& m : cases) {
        EXPECT_THAT(Mat4::inverse(m) * m, IsNear(Mat4(), 1e-5f)) << testing::PrintToString(m);
        EXPECT_THAT(m * Mat4::inverse(m), IsNear(Mat4(), 1e-5f)) << testing::PrintToString(m);
    }
    EXPECT_THAT(Mat4::inverse(Mat4::translation({3, -4, 5})),
                IsNear(Mat4::translation({-3, 4, -5})));
}

TEST(Matrix, ASingularMatrixGivesElementsThatAreNotFinite) {
    Mat4 m;
    // Column 0 is now all zeros, so whichever row is picked, the pivot is 0 and the division by it
    // spoils the result.
    m(0, 0) = 0;
    const Mat4 inverse = Mat4::inverse(m);
    bool allFinite = true;
    for (float element : inverse.elements) allFinite &= std::isfinite(element);
    EXPECT_FALSE(allFinite);
}

TEST(Matrix, DeterminantsByCofactors) {
    EXPECT_FLOAT_EQ(determinant(Mat4::scaling({2, 3, 4})), 24);
    EXPECT_FLOAT_EQ(determinant(Mat4::rotation(1.1f, {0, 1, 1})), 1);
    EXPECT_FLOAT_EQ(determinant(Mat3({1, 0, 0}, {0, 1, 0}, {0, 0, -1})), -1);
    // Transposing keeps a determinant, 19 here, so a wrong sign or index in the expansion is
    // likely to make the two differ.
    EXPECT_FLOAT_EQ(
        determinant(product({1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 4, 0, 1, 0, 1})),
        determinant(product({1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 4, 0, 1, 0, 1}).transposed()));
}

TEST(Matrix, RotationTurnsCounterClockwiseAboutItsAxis) {
    // The axis has length 2, so the result is a pure turn just if the axis is normalized first.
    const Mat4 quarter = Mat4::rotation(static_cast<float>(kPi / 2), {0, 0, 2});
    EXPECT_THAT(quarter.transformPoint({1, 0, 0}), IsNear(Vec3(0, 1, 0)));
    EXPECT_THAT(quarter.transformDirection({0, 1, 5}), IsNear(Vec3(-1, 0, 5)));
}

TEST(Vector, AVec3KeepsItsFourthFloatZero) {
    const Vec3 values[] = {Vec3(1, 2, 3), Vec3(Vec2(1, 2), 3), Vec3(1, 2, 3) * 2.0f,
                           cross(Vec3(1, 0, 0), Vec3(0, 1, 0)), Mat3() * Vec3(4, 5, 6)};
    for (const Vec3& v : values) {
        float stored[4];
        // Copies 16 bytes, so it relies on a Vec3 taking up four floats; the last one has no name
        // to read it by.
        std::memcpy(stored, &v, sizeof stored);
        EXPECT_EQ(stored[3], 0);
    }
    // Dividing by a length of zero gives 0 / 0 in each component.
    const Vec3 zero = normalize(Vec3());
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

}  // namespace
}  // namespace kv::util
