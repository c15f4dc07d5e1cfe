#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "documents/Design.h"

namespace kv::engine {

/// A storey of a project and its designs.
struct Floor {
    int32_t id = 0;
    std::string name;
    float height = 2.8f;                                  ///< Storey height, m.
    std::vector<std::shared_ptr<model::Design>> designs;  ///< In document order.
};

/// A project: its name and its floors, as a project reader fills it. Plain data, read by any
/// number of threads once filled.
///
/// The look-ups return designs that share ownership with their floor, so they live on when the
/// project goes.
struct Kvml {
    std::string name;
    std::vector<Floor> floors;  ///< In document order.

    /// The first design with this id, over the floors in order; null when none has it.
    std::shared_ptr<model::Design> findDesign(int32_t id) const;
    /// The first design of the first floor that has any; null when none has.
    std::shared_ptr<model::Design> firstDesign() const;
    /// The first design of the first floor with this id that has designs; for 0, `firstDesign()`.
    std::shared_ptr<model::Design> firstDesignOfFloor(int32_t floorId) const;
};

}  // namespace kv::engine
