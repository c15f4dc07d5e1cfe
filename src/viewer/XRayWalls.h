#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Vec.h"
#include "viewer/OtherFloorData.h"
#include "viewer/XRayWallData.h"

namespace kv::viewer {

namespace data {
class Item;
}

/// Whether a camera at plan point `camera` looks at `wall` from behind, so that x-ray walls hide
/// it. A camera exactly on the reference point counts as in front.
bool isWallBehindCamera(const XRayWallData& wall, const util::Vec2& camera);

/// Whether an item stands with the middle of its back edge on a side of `wall`, within about a
/// millimetre. Position and size in centimetres (plan x, y; size y is the depth), rotation in
/// degrees with z the turn about the vertical axis.
bool standsAgainstWall(const util::Vec4& position, const util::Vec4& size,
                       const util::Vec4& rotation, const XRayWallData& wall);

/// The x-ray walls of the shown scene: of the walls on the outer outlines of the current design
/// and of the other floors, those that an eye sees from behind are hidden with the items that hang
/// on them, and their cut-section solids lifted out of the cut, so that the eye looks into the
/// rooms. It owns the current design's wall records; the other floors (with their records) and
/// the item list stay with the renderer, which hands them in at each call.
///
/// Plan coordinates, metres. Every call is made with the scene lock held: frames and the view
/// settings on the GL thread, the placing of a downloaded item on any thread.
class XRayWalls {
public:
    using Records = std::map<std::string, XRayWallData>;
    using Items = std::vector<std::shared_ptr<data::Item>>;
    using Floors = std::map<int, std::shared_ptr<OtherFloorData>>;

    /// The records in test order (the current design's by name, then each other floor's) laid out
    /// flat, each with the nodes that it shows and hides: its own, then the items that hang on it,
    /// which are found once rather than in every frame. It keeps alive what it was made from, so
    /// that a replaced list of records, floors or items is always told apart. Only `XRayWalls`
    /// reads or writes it; others merely hold it while it is on its way out.
    struct Table {
        struct Wall {
            util::Vec2 center;
            util::Vec2 normal;
            bool bothSidesOutside = false;
            bool bowsInward = false;
            uint32_t firstSegment = 0;
            uint32_t segmentCount = 0;
            uint32_t firstNode = 0;
            uint32_t nodeCount = 0;  ///< The record's own nodes, then its items'.
            uint32_t ownNodeCount = 0;
            scenegraph::Node* cutNode = nullptr;
        };
        std::vector<Wall> walls;
        std::vector<util::Vec4> segments;
        std::vector<scenegraph::Node*> nodes;
        // What the table was made from.
        Items items;
        size_t recordCount = 0;
        std::shared_ptr<engine::WallEdge> firstSide;
        std::shared_ptr<engine::WallEdge> lastSide;
        std::vector<std::shared_ptr<OtherFloorData>> floors;
    };

    /// The current design's records, by wall name.
    const Records& records() const { return records_; }
    void setRecords(Records records) { records_ = std::move(records); }
    /// Adds or replaces the record of the wall `record.name`.
    void setRecord(XRayWallData record) { records_[record.name] = std::move(record); }
    /// The first of the current design's records, by name, whose wall `item` stands against;
    /// null when it stands against none.
    const XRayWallData* wallAgainst(const data::Item& item) const;

    /// Shows the walls in front of an eye at plan point `eye` and hides those behind it, with the
    /// items that hang on them. A hidden wall's cut solid is lifted out of the cut at `cutHeight`
    /// metres, unless that cut lies at the floor or below. True when a visibility changed.
    bool showFrom(const util::Vec2& eye, float cutHeight, const Items& items, const Floors& floors);
    /// Shows every wall and item that `showFrom` hid, and cuts the current design's walls at
    /// `cutHeight` again; the other floors are never cut.
    void showAll(float cutHeight, const Items& items, const Floors& floors);

    /// Empties the table and hands over what it kept alive, so that a replaced design or floor
    /// dies where the caller lets go of it (outside the scene lock) and not at the next x-ray
    /// frame, which may never come. The next call makes the table again.
    Table takeTable();

private:
    /// Brings the table up to the current records, `items` and `floors`.
    void refresh(const Items& items, const Floors& floors);

    Records records_;
    Table table_;
};

}  // namespace kv::viewer
