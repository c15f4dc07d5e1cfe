#pragma once

#include <memory>
#include <string>
#include <vector>

#include "documents/Design.h"
#include "geometry/Csg.h"
#include "geometry/MeshData.h"
#include "geometry/WallGraph.h"

// The doors, windows and openings of one wall: placed on it, given thresholds, and cut out of it.
// Part of building a design's geometry, on its thread; placing writes into the design.

namespace kv::engine {

/// An opening of a wall that continues this one in a straight line, reaching into it; `t` is the
/// position of its centre along this wall (below 0 beyond a, above 1 beyond b), `elevation` the
/// height of its base as its own wall places it, m.
struct NeighbourOpening {
    std::shared_ptr<model::Opening> opening;
    float t = 0;
    float elevation = 0;
};

/// The openings of the walls that continue straight `wall` beyond either end and reach into it:
/// those beyond a first, then those beyond b.
std::vector<NeighbourOpening> collectNeighbourOpenings(const WallGraph& graph,
                                                       const model::Wall& wall);

/// Builds the volume of a placed opening, through a wall `wallThickness` thick, and, for a door or
/// plain opening with a threshold material, turns its floor face into threshold number
/// `thresholdMaterials.size()`.
void addOpeningVolume(const model::Opening& opening, float wallThickness,
                      std::vector<CsgMesh>& volumes, std::vector<std::string>& thresholdMaterials);

/// Places the wall's own openings, writing their plan position, elevation and, on a curved wall,
/// rotation into the design, then the neighbour openings (as copies), and adds their volumes.
void placeWallOpenings(const model::Wall& wall, const WallSides& sides,
                       const std::vector<NeighbourOpening>& neighbours,
                       std::vector<CsgMesh>& volumes, std::vector<std::string>& thresholdMaterials);

CsgMesh toCsgMesh(const MeshData& mesh);
MeshData fromCsgMesh(const CsgMesh& mesh);

/// Replaces the wall mesh by the wall minus the volumes, without faces on broken vertices.
void cutWallOpenings(MeshData& wallMesh, const model::Wall& wall, std::vector<CsgMesh> volumes);

/// Whether an opening can be built: finite numbers within range, and a positive width and height.
bool isUsableOpening(const model::Opening& opening);

}  // namespace kv::engine
