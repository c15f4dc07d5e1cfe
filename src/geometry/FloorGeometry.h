#pragma once

#include <memory>
#include <vector>

#include "documents/Design.h"
#include "foundation/Vec.h"
#include "geometry/MeshData.h"
#include "geometry/WallGraph.h"

// A design's geometry as mesh records: every wall cut into its named parts, then the floor areas
// and raised surfaces, then, on request, the ceilings. Pure computation on the caller's thread;
// it writes into the design (see buildFloorGeometry), so nothing else may use the design meanwhile.

namespace kv::engine {

/// The mesh records of `design`: the parts of each built wall in design order ("wall_" N and
/// "_left", "_right", "_other", "_top", then "_left_art", "_right_art" and "_threshold_" n where
/// they have faces), the areas and, with `withCeilings`, the ceilings. N is the wall's index in
/// the design; a wall that cannot be built keeps its number. A positive `cutHeight` caps every wall
/// there and leaves out the walls that start at or above it; 0 cuts nothing.
///
/// Building normalises the design's walls (see WallGraph) and writes the plan position, the
/// elevation and, on curved walls, the rotation of every opening it places. A second build of the
/// same design gives the same meshes.
std::vector<MeshData> buildFloorGeometry(const model::Design& design, bool withCeilings,
                                         float cutHeight);

/// The horizontal steps at one end of a side where its corner moves with the height, between the
/// corner points and `centre`, the wall's end on its centre line.
void addJointStepFaces(const std::shared_ptr<WallEdge>& side, MeshData& mesh, float cutHeight,
                       const std::vector<JointBand>& bands, const util::Vec2& centre, bool flip);

/// The vertical faces that close one end of a side, from its corner points to `centre`. `u0` is the
/// side's texture distance at `sidePoint`, the end's point on the side.
void addWallEndFaces(const std::shared_ptr<WallEdge>& side, MeshData& mesh, float cutHeight,
                     float u0, const util::Vec2& sidePoint, const std::vector<JointBand>& bands,
                     const util::Vec2& centre, int slot, bool atEnd);

}  // namespace kv::engine
