#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Vec.h"

namespace kv::util {

/// Indices of points of the plan, kept in square cells, so that the points near one are found
/// without a look at all: every point within one cell size of a place lies in the 3 x 3 cells
/// around it. Any thread, not shared.
class PlanGrid {
public:
    /// `cellSize` in the units of the points; positive.
    explicit PlanGrid(double cellSize) : cellSize_(cellSize) {}

    void insert(size_t index, const Vec2& point) { cells_[keyOf(point)].push_back(index); }

    /// Takes out `index`, which must have been inserted at `point`.
    void erase(size_t index, const Vec2& point) {
        auto& cell = cells_[keyOf(point)];
        cell.erase(std::find(cell.begin(), cell.end(), index));
    }

    /// Calls `visit(index)` for each index in the 3 x 3 cells around `point`, cell by cell, in
    /// the order of insertion within a cell.
    template <class Visit>
    void forEachAround(const Vec2& point, Visit&& visit) const {
        const auto [cx, cy] = cellOf(point);
        for (int64_t dx = -1; dx <= 1; ++dx) {
            for (int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find(key(cx + dx, cy + dy));
                if (found == cells_.end()) continue;
                for (const size_t index : found->second) visit(index);
            }
        }
    }

private:
    /// Cells beyond this many from the origin are folded onto it: the cast to an integer would
    /// be undefined there, and no plan reaches so far.
    static constexpr double kFarthestCell = 1e15;

    std::pair<int64_t, int64_t> cellOf(const Vec2& point) const {
        const auto cell = [this](float coordinate) {
            const double c = std::floor(static_cast<double>(coordinate) / cellSize_);
            return std::abs(c) <= kFarthestCell ? static_cast<int64_t>(c) : int64_t{0};
        };
        return {cell(point.x), cell(point.y)};
    }

    static uint64_t key(int64_t x, int64_t y) {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y);
    }

    uint64_t keyOf(const Vec2& point) const {
        const auto [x, y] = cellOf(point);
        return key(x, y);
    }

    double cellSize_;
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
};

}  // namespace kv::util
