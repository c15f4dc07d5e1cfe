#include "foundation/Mat4.h"

#include <cmath>

namespace kv::util {
namespace {

Vec3 withoutComponent(const Vec4& v, int skipped) {
    return {v[skipped > 0 ? 0 : 1], v[skipped > 1 ? 1 : 2], v[skipped > 2 ? 2 : 3]};
}

/// What is left of `m` without its first column and one row.
Mat3 minorBlock(const Mat4& m, int row) {
    return {withoutComponent(m.column(1), row), withoutComponent(m.column(2), row),
            withoutComponent(m.column(3), row)};
}

Mat3 inverted(const Mat3& m) {
    const auto& [a, b, c] = m.columns;
    const float scale = 1 / determinant(m);
    return Mat3(cross(b, c) * scale, cross(c, a) * scale, cross(a, b) * scale).transposed();
}

int pivotRow(const Mat4& m) {
    int best = 3;
    for (int row = 2; row >= 0; --row) {
        if (std::abs(m(row, 0)) > std::abs(m(best, 0))) best = row;
    }
    return best;
}

}  // namespace

// One elimination step on the largest element of the first column leaves a 3x3 Schur complement,
// which is small enough to invert by its adjugate.
Mat4 Mat4::inverse(const Mat4& m) {
    const int pivot = pivotRow(m);
    const float scale = -1 / m(pivot, 0);
    const Vec3 rowRest = withoutComponent(m.row(pivot), 0) * scale;
    const Vec3 columnRest = withoutComponent(m.column(0), pivot);

    Mat3 complement = minorBlock(m, pivot);
    for (int c = 0; c < 3; ++c) complement.columns[c] += columnRest * rowRest[c];
    const Mat3 block = inverted(complement);

    const auto columnOf = [&](int c) -> Vec4 {
        const Vec3 lower =
            c == pivot ? block * (columnRest * scale) : block.columns[c < pivot ? c : c - 1];
        return {dot(rowRest, lower) - (c == pivot ? scale : 0), lower.x, lower.y, lower.z};
    };
    return {columnOf(0), columnOf(1), columnOf(2), columnOf(3)};
}

float determinant(const Mat4& m) {
    float sum = 0;
    for (int row = 0; row < 4; ++row) {
        const float term = m(row, 0) * determinant(minorBlock(m, row));
        sum += row % 2 == 0 ? term : -term;
    }
    return sum;
}

}  // namespace kv::util
