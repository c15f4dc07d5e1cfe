#pragma once

#include <vector>

#include "foundation/Vec.h"

// What the tessellator is given of one floor area: its outline and the cut-outs that make holes in
// it. Its sweep costs little per point but much per crossing of two edges, and a scribbled outline
// of a few thousand points crosses itself millions of times; so the contours are measured first.
// Pure computation on any thread.

namespace kv::engine {

/// The most points, curve samples included, that the contours of one area may have together.
/// A finely drawn round room has a few hundred.
constexpr size_t kMaxOutlinePoints = 4096;
/// The most points that the areas of one design may give the tessellator together: many areas
/// each within the budget above would still add up.
constexpr size_t kMaxDesignOutlinePoints = 16 * kMaxOutlinePoints;
/// The most crossings of their edges with one another. A real outline has none, or a few where it
/// was drawn carelessly.
constexpr size_t kMaxOutlineCrossings = 4096;
/// The most crossings that the areas of one design may give the tessellator together: each costs
/// it far more than a point, and hundreds of small scribbles would add up as points do.
constexpr size_t kMaxDesignOutlineCrossings = 16 * kMaxOutlineCrossings;
/// The most pairs of edges that the count of crossings may look at: it bounds the count itself,
/// for outlines that are tangled without crossing much.
constexpr size_t kMaxCrossingTests = size_t{1} << 22;

enum class OutlineVerdict { Fits, TooManyPoints, TooManyCrossings, TooTangled, DesignFull };

/// Whether contours of this many points may be looked at further.
inline bool fitsPointBudget(size_t points) {
    return points <= kMaxOutlinePoints;
}

/// Measures closed contours (plan x and y; z is not looked at) against the budgets of one outline
/// above, counting their crossings into `crossings`.
OutlineVerdict measureOutline(const std::vector<std::vector<util::Vec3>>& contours,
                              size_t& crossings);

/// The reason in words, for a log line.
const char* describe(OutlineVerdict verdict);

}  // namespace kv::engine
