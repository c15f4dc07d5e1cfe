#pragma once

#include <cstddef>

// How much of one design the readers take in. A design comes from outside, and everything after
// the readers (its geometry, its items and their downloads) grows with these counts, on the
// thread that shows it; so what lies beyond them is passed over at the door, with a log line.
// Each reader keeps one budget per design, on its own thread.

namespace kv::engine {

namespace model {
struct Design;
}

/// The most walls of one design; a large house has a few hundred.
constexpr size_t kMaxWalls = 3000;
/// The most doors, windows and openings of one wall; a long wall of a real home has a few dozen.
/// Each of them also brings a model to draw.
constexpr size_t kMaxOpeningsPerWall = 200;
/// The most floor areas and surfaces of one design together.
constexpr size_t kMaxAreas = 1000;
/// The most doors, windows and openings of one design; a large house has a few dozen.
constexpr size_t kMaxOpenings = 2000;
/// The most items (furniture and structural objects) of one design; a large house has a few
/// hundred. Each brings a model to download and draw.
constexpr size_t kMaxItems = 5000;

/// What one design's reader has taken in and passed over.
class DesignBudget {
public:
    /// Whether another wall may be taken in, counting it if so.
    bool takeWall() { return take(walls_, kMaxWalls, wallsPassed_); }
    /// Whether a wall that holds `held` openings may take another, counting it if so.
    bool takeOpening(size_t held);
    bool takeArea() { return take(areas_, kMaxAreas, areasPassed_); }
    bool takeItem() { return take(items_, kMaxItems, itemsPassed_); }

    /// One log line for the design, when anything was passed over.
    void report(const model::Design& design) const;

private:
    static bool take(size_t& count, size_t limit, size_t& passed);

    size_t walls_ = 0, openings_ = 0, areas_ = 0, items_ = 0;
    size_t wallsPassed_ = 0, openingsPassed_ = 0, areasPassed_ = 0, itemsPassed_ = 0;
};

}  // namespace kv::engine
