#include "geometry/FloorGeometry.h"

#include <cmath>
#include <utility>

#include "geometry/Areas.h"
#include "geometry/Ceilings.h"
#include "geometry/WallBuild.h"

namespace kv::engine {
namespace {

/// A wall thinner than this, in metres, is passed over.
constexpr float kLeastThickness = 1e-5f;
/// A wall shorter than this, in metres, has no direction and is passed over.
constexpr float kLeastLength = 1e-6f;
/// A chain of texture distances stops after this many sides.
constexpr int kLongestChain = 200;
/// Metres per coordinate within which a junction's neighbour is the far end of the side arriving.
constexpr double kSameEnd = 1e-5;

/// The distance along the side, added to `d`; the samples of a curved side take the running
/// distance, so that its texture runs on from the side before it in the chain.
float distanceAfter(WallEdge& side, float d) {
    if (!side.wall->curved) return d + util::length(side.end - side.start);
    if (side.samples.size() < 2) return d;
    const auto step = [&](EdgeSample& sample, const EdgeSample* next) {
        sample.u = d;
        if (next) d += util::length(next->position - sample.position);
    };
    const size_t n = side.samples.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t i = side.reversed ? n - 1 - k : k;
        const size_t next = side.reversed ? i - 1 : i + 1;
        step(side.samples[i], k + 1 < n ? &side.samples[next] : nullptr);
    }
    return d;
}

/// The side that a texture continues on past the junction where `side` arrives: the next wall
/// clockwise around it, which is the one that the room's face turns to.
std::shared_ptr<WallEdge> nextSide(const WallGraph& graph, const WallEdge& side) {
    const model::Wall& wall = *side.wall;
    const util::Vec3& arrival = side.reversed ? wall.a : wall.b;
    const util::Vec3& far = side.reversed ? wall.b : wall.a;
    const JunctionPoint junction{arrival.x, arrival.y, 0};
    const auto found = graph.junctions.find(junction);
    if (found == graph.junctions.end() || found->second.empty()) return nullptr;
    const auto& list = found->second;
    size_t match = 0;
    for (; match < list.size(); ++match) {
        if (std::abs(static_cast<double>(list[match].x) - far.x) < kSameEnd &&
            std::abs(static_cast<double>(list[match].y) - far.y) < kSameEnd) {
            break;
        }
    }
    const size_t before = match == 0 || match == list.size() ? list.size() - 1 : match - 1;
    const auto edge = graph.edges.find({junction, list[before]});
    return edge == graph.edges.end() ? nullptr : edge->second;
}

void runTextureChain(const WallGraph& graph, const std::shared_ptr<WallEdge>& first) {
    float d = 0;
    std::shared_ptr<WallEdge> side = first;
    for (int count = 0; count < kLongestChain; ++count) {
        side->uStart = d;
        d = distanceAfter(*side, d);
        side->uEnd = d;
        side->visited = true;
        const auto next = nextSide(graph, *side);
        if (!next) return;
        d += util::length(next->start - side->end);
        if (next == first || next->visited) return;
        side = next;
    }
}

void assignTextureDistances(const WallGraph& graph, const model::Design& design) {
    for (const auto& wall : design.walls) {
        const auto found = graph.walls.find(wall);
        if (found == graph.walls.end()) continue;
        for (const auto& side : {found->second.side0, found->second.side1}) {
            if (!side->visited) runTextureChain(graph, side);
        }
    }
}

bool isDegenerate(const model::Wall& wall) {
    return wall.thickness < kLeastThickness ||
           util::length(wall.b.xy() - wall.a.xy()) < kLeastLength;
}

}  // namespace

std::vector<MeshData> buildFloorGeometry(const model::Design& design, bool withCeilings,
                                         float cutHeight) {
    const auto graph = std::make_shared<WallGraph>(design);
    assignTextureDistances(*graph, design);
    std::vector<MeshData> result;
    int number = 0;
    for (const auto& wall : design.walls) {
        const auto found = graph->walls.find(wall);
        if (isDegenerate(*wall) || found == graph->walls.end()) {
            ++number;
            continue;
        }
        if (cutHeight > 0 && cutHeight <= std::min(wall->a.z, wall->b.z)) continue;
        WallBuild build{*wall, found->second, cutHeight, {}, {}, {}, {}};
        if (!wall->curved) {
            build.neighbours = collectNeighbourOpenings(*graph, *wall);
            buildStraightBottom(build);
            buildStraightTop(build);
            buildStraightSides(build);
        } else {
            buildCurvedBody(build);
        }
        buildJointStepsAndEnds(build);
        placeWallOpenings(*wall, build.sides, build.neighbours, build.volumes,
                          build.thresholdMaterials);
        cutWallOpenings(build.mesh, *wall, std::move(build.volumes));
        splitWallParts(build, number, result);
        ++number;
    }
    buildAreaMeshes(design, result, cutHeight);
    if (withCeilings) buildCeilings(design, result);
    return result;
}

}  // namespace kv::engine
