#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "documents/Design.h"
#include "geometry/Csg.h"
#include "geometry/MeshData.h"
#include "geometry/WallGraph.h"
#include "geometry/WallOpenings.h"

// The steps in which one wall is built, shared by the files of the wall builder.

namespace kv::engine {

/// The working state of one wall while it is built.
struct WallBuild {
    const model::Wall& wall;
    const WallSides& sides;
    float cutHeight = 0;
    MeshData mesh;
    std::vector<NeighbourOpening> neighbours;
    std::vector<CsgMesh> volumes;
    std::vector<std::string> thresholdMaterials;

    /// A top height under the cut, if there is one.
    float capped(float height) const {
        return cutHeight == 0 ? height : std::min(height, cutHeight);
    }
    bool isCut() const { return cutHeight > 0; }
};

/// A band's point in the plan.
inline util::Vec2 pointOf(const JointBand& band) {
    return {band.x, band.y};
}

/// The bands of one end of a side as its faces use them. A straight side on the centre line
/// (balance 0 or 1) whose joint moved its corner past the wall's end stops at the end instead: the
/// part beyond would enclose nothing, and the neighbour's own end face covers it.
std::vector<JointBand> faceBands(const WallBuild& build, const WallEdge& side, bool atStart);

/// The distance from the side's start to `p` along the plan, negative behind the start.
float distanceAlong(const WallEdge& side, const util::Vec2& p);

void buildStraightBottom(WallBuild& build);
void buildStraightTop(WallBuild& build);
void buildStraightSides(WallBuild& build);
void buildCurvedBody(WallBuild& build);
void buildJointStepsAndEnds(WallBuild& build);
/// Appends the wall's parts, named "wall_" `number` and their suffix, to `result`. Takes the faces
/// out of the wall's mesh.
void splitWallParts(WallBuild& build, int number, std::vector<MeshData>& result);

}  // namespace kv::engine
