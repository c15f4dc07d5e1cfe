#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "geometry/AreaClipping.h"
#include "geometry/MeshData.h"

// The split of the walls on a plan's outer outline into a footprint strip and the wall above it,
// and the caps that close the strip where the split passes through a wall. X-ray walls hide the
// upper pieces and leave the strip. Mesh space (y up), metres. Pure computation on the caller's
// thread.

namespace kv::viewer {

/// Height above the floor at which outer walls are split, metres.
constexpr float kWallSplitHeight = 0.001f;

/// One piece of the line where a face crosses a horizontal cut plane. The wall split turns it so
/// that the face's outside lies on its right when seen from above, so the pieces of a closed wall
/// foot chain into a loop.
using CutSegment = engine::CutSegment;

/// The cut segments of each wall, by wall key ("wall_" and the wall's index).
using CutSegmentsByWall = std::map<std::string, std::vector<CutSegment>>;

/// The wall key of a part name: the name up to the first "_" from position 5 on, for a name that
/// holds "wall_" ("wall_12_left" gives "wall_12"); empty when it has none.
std::string wallKeyOf(const std::string& partName);

/// Writes into `target` the part of every face of `source` that lies below the plane y = `height`
/// (or above it, with `keepAbove`); a vertex on the plane counts as below. `target` takes the name,
/// material and vertices of `source`, crossings are appended as new vertices, so every index of
/// `source` stays valid. Each cut face appends one segment to `segments` when given. `source` and
/// `target` are different parts.
void clipMeshAtHeight(float height, bool keepAbove, const engine::MeshData& source,
                      engine::MeshData& target, std::vector<CutSegment>* segments);

/// Splits every part of `parts` whose wall key `isOuterWall` accepts at `kWallSplitHeight`: the
/// part keeps the strip as "<name>_lower", and the rest follows all parts as "<name>_upper", in the
/// order of the parts. The cut segments are collected by wall key.
void splitOuterWalls(std::vector<engine::MeshData>& parts,
                     const std::function<bool(const std::string& wallKey)>& isOuterWall,
                     CutSegmentsByWall& segments);

/// Chains each wall's segments into closed outlines and appends, by wall key in string order, one
/// part "<key>_middle" of material "wallTop" that fills them, facing up. A wall whose outline does
/// not close gets none.
void appendWallCaps(const CutSegmentsByWall& segments, std::vector<engine::MeshData>& parts);

}  // namespace kv::viewer
