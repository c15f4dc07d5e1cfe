#pragma once

#include <map>
#include <memory>

#include "viewer/OtherFloorData.h"

namespace kv::viewer {

namespace scenegraph {
class Node;
class Scenegraph;
}  // namespace scenegraph

/// The floors of the project shown below the current design, by floor number, stacked under one
/// "otherFloors" node: the highest number right below the design, each lower by its storey
/// height, the slab between two floors and the extra spacing (metres). While the floors touch,
/// each shows the filler strips that close its slab. The renderer builds the floors and keeps
/// them here.
///
/// The caller holds the scene lock around every call. GL thread, except that a download
/// completion reads `node` to tell whether its floor still hangs under it.
class OtherFloors {
public:
    explicit OtherFloors(std::shared_ptr<scenegraph::Node> node);

    const std::shared_ptr<scenegraph::Node>& node() const { return node_; }
    const std::map<int, std::shared_ptr<OtherFloorData>>& floors() const { return floors_; }
    /// The floor of that number; empty when there is none.
    std::shared_ptr<OtherFloorData> floor(int number) const;
    /// Takes `floor` as floor `number`, in place of the one before.
    void set(int number, std::shared_ptr<OtherFloorData> floor);

    /// Extra gap between two floors, metres.
    float floorSpacing() const { return floorSpacing_; }
    /// Takes the gap and shows the fillers only while the floors touch; false when it is the
    /// gap already.
    bool setFloorSpacing(float spacing);
    bool fillersShown() const;

    /// Moves each floor to its height.
    void layout();
    /// Extends `box` by the floors at their heights, while they are shown.
    void extendBounds(util::BoundingBox& box) const;
    void setCeilingsShown(bool shown);
    /// Drops every floor and gives `scene` a fresh node, shown as the old one was. Returns the
    /// dropped floors, for the caller to let go of outside the lock.
    std::map<int, std::shared_ptr<OtherFloorData>> clear(scenegraph::Scenegraph& scene);

private:
    std::shared_ptr<scenegraph::Node> node_;
    std::map<int, std::shared_ptr<OtherFloorData>> floors_;
    float floorSpacing_ = 0.0f;
};

}  // namespace kv::viewer
