#pragma once

#include <memory>
#include <vector>

#include "foundation/BoundingBox.h"
#include "viewer/XRayWallData.h"

namespace kv::viewer {

namespace data {
class Item;
}

/// One floor shown above or below the current design, stacked under the "otherFloors" node.
/// Built on the GL thread; its nodes and records are read by frames under the scene lock.
struct OtherFloorData {
    float height = 0;                                ///< Storey height, metres.
    std::shared_ptr<scenegraph::Node> node;          ///< The floor's root under "otherFloors".
    std::shared_ptr<scenegraph::Node> fillerNode;    ///< Its filler walls.
    std::shared_ptr<scenegraph::Node> ceilingsNode;  ///< Its ceilings.
    util::BoundingBox bounds;                        ///< Its extent in its own coordinates.
    std::vector<XRayWallData> wallRecords;           ///< Ascending by name.
    /// Its items and openings, kept so that their swaps and lamps stay with them. Scene lock.
    std::vector<std::shared_ptr<data::Item>> items;
};

}  // namespace kv::viewer
