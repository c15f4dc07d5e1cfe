/*
 * Counts the parts of one design as they are taken in, refuses those beyond fixed limits, and
 * tallies the refusals for a single warning once the design has been read.
 */
#include "documents/DesignBudget.h"

#include "documents/Design.h"
#include "foundation/LogMessage.h"

namespace kv::engine {

bool DesignBudget::take(size_t& count, size_t limit, size_t& passed) {
    if (count >= limit) {
        ++passed;
        return false;
    }
    ++count;
    return true;
}

bool DesignBudget::takeOpening(size_t held) {
    // The wall's own limit is tested first, so an opening refused here leaves openings_ alone: a
    // further opening on a wall that holds 200 uses up none of the design's 2000.
    if (held >= kMaxOpeningsPerWall) {
        ++openingsPassed_;
        return false;
    }
    return take(openings_, kMaxOpenings, openingsPassed_);
}

void DesignBudget::report(const model::Design& design) const {
    if (wallsPassed_ + openingsPassed_ + areasPassed_ + itemsPassed_ == 0) return;
    util::LogMessage line(util::LogLevel::Warning);
    line << "Design " << design.id << " is larger than the viewer takes in; passed over:";
    const auto part = [&](size_t passed, const char* what, size_t limit) {
        if (passed > 0) line << " " << passed << " " << what << " (at most " << limit << ")";
    };
    part(wallsPassed_, "walls", kMaxWalls);
    if (openingsPassed_ > 0) {
        line << " " << openingsPassed_ << " doors, windows and openings (at most "
             << kMaxOpeningsPerWall << " on a wall and " << kMaxOpenings << " in all)";
    }
    part(areasPassed_, "areas and surfaces", kMaxAreas);
    part(itemsPassed_, "items", kMaxItems);
}

}  // namespace kv::engine
