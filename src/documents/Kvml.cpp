/*
 * Searches floors and their designs linearly in stored order, returning shared ownership of the
 * first match.
 */
#include "documents/Kvml.h"

namespace kv::engine {

std::shared_ptr<model::Design> Kvml::findDesign(int32_t id) const {
    for (const Floor& floor : floors) {
        for (const auto& design : floor.designs) {
            if (design && design->id == id) return design;
        }
    }
    return nullptr;
}

std::shared_ptr<model::Design> Kvml::firstDesign() const {
    return firstDesignOfFloor(0);
}

std::shared_ptr<model::Design> Kvml::firstDesignOfFloor(int32_t floorId) const {
    for (const Floor& floor : floors) {
        // A floor whose own id is 0 cannot be singled out, since 0 matches every floor.
        if ((floorId == 0 || floor.id == floorId) && !floor.designs.empty()) {
            return floor.designs.front();
        }
    }
    return nullptr;
}

}  // namespace kv::engine
