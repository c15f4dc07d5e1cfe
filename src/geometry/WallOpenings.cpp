#include "geometry/WallOpenings.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/Geometry.h"
#include "foundation/Units.h"
#include "geometry/Limits.h"
#include "geometry/OpeningVolumes.h"

namespace kv::engine {
namespace {

using util::kRadiansToDegrees;
using util::Vec2;
using util::Vec3;

/// Directions whose dot product is within this of 1 continue each other.
constexpr float kStraightOn = 1e-6f;
/// An opening stands at least this far above the base of its wall, m.
constexpr float kLeastElevation = 0.02f;
/// About how many triangles a wall's cut makes of each triangle of the wall and its volumes.
constexpr size_t kCutGrowth = 3;

bool continues(const WallEdge& e, const WallEdge& side, const WallEdge& previous) {
    return e.wall != previous.wall &&
           std::abs(util::dot(e.direction, side.direction) - 1) < kStraightOn;
}

/// The elevation that an opening's own wall gives it: at least a little above the wall's base
/// under its centre. The same however often the design is built, since it only ever raises.
float elevationOnOwnWall(const model::Opening& opening, const model::Wall& wall) {
    const float t = opening.t;
    const float base = t * wall.b.z + (1 - t) * wall.a.z + kLeastElevation;
    return opening.position.z > base ? opening.position.z : base;
}

/// Walks along the walls that continue `wall` in a straight line past one of its ends.
template <class Keep>
void walkStraightOn(const WallGraph& graph, const WallEdge& side, const Vec3& end, bool beyondA,
                    Keep keep) {
    JunctionPoint junction{end.x, end.y, 0};
    const WallEdge* previous = &side;
    // Each step moves on along the line, so no wall comes twice; the bound is a guard only.
    for (size_t step = 0; step <= graph.walls.size(); ++step) {
        const auto found = graph.junctions.find(junction);
        if (found == graph.junctions.end()) return;
        const WallEdge* next = nullptr;
        JunctionPoint far;
        for (const auto& q : found->second) {
            const auto edge =
                beyondA ? graph.edges.find({junction, q}) : graph.edges.find({q, junction});
            if (edge == graph.edges.end()) continue;
            if (continues(*edge->second, side, *previous)) {
                next = edge->second.get();
                far = q;
                break;
            }
        }
        if (!next) return;
        const float length = util::length(Vec2(far.x - junction.x, far.y - junction.y));
        for (const auto& opening : next->wall->openings) {
            if (!isUsableOpening(*opening)) continue;
            const bool fromFar = beyondA ? next->reversed : !next->reversed;
            const float f = fromFar ? 1 - opening->t : opening->t;
            keep(opening, elevationOnOwnWall(*opening, *next->wall), f * length,
                 Vec2(junction.x, junction.y));
        }
        junction = far;
        junction.angle = 0;
        previous = next;
    }
}

Vec3 offsetToMiddle(const model::Wall& wall, const Vec2& normal) {
    const float offset = (wall.balance - 0.5f) * wall.thickness;
    return {normal.x * offset, normal.y * offset, 0};
}

bool hasArea(const MeshData& mesh, const std::vector<int32_t>& face) {
    return engine::hasArea(mesh.vertices[face[0]].position, mesh.vertices[face[1]].position,
                           mesh.vertices[face[2]].position);
}

/// The polygon fanned into triangles with vertices of their own, moved by `offset`, as the mesh
/// form of a cut gives it.
void addFan(MeshData& mesh, const CsgPolygon& polygon, const Vec3& offset) {
    const auto& v = polygon.vertices;
    for (size_t k = 2; k < v.size(); ++k) {
        const auto base = static_cast<int32_t>(mesh.vertices.size());
        for (const CsgVertex* c : {&v[0], &v[k - 1], &v[k]}) {
            mesh.vertices.push_back({c->position + offset, c->normal, c->u, c->v, c->slot});
        }
        mesh.addTriangle(base, base + 1, base + 2);
    }
}

}  // namespace

bool isUsableOpening(const model::Opening& opening) {
    // Without a width and a height there is no hole; below zero the volume would be inside out.
    return isUsable(opening.t) && isUsable(opening.size) && opening.size.x > 0 &&
           opening.size.z > 0 && isUsable(opening.position.z) && isUsable(opening.rotation.z);
}

std::vector<NeighbourOpening> collectNeighbourOpenings(const WallGraph& graph,
                                                       const model::Wall& wall) {
    std::vector<NeighbourOpening> result;
    if (wall.curved) return result;
    const auto side = graph.edges.find({{wall.b.x, wall.b.y, 0}, {wall.a.x, wall.a.y, 0}});
    if (side == graph.edges.end()) return result;
    const Vec2 a = wall.a.xy(), b = wall.b.xy();
    const float length = util::length(b - a);
    const auto keepIfReaching = [&](const std::shared_ptr<model::Opening>& opening, float elevation,
                                    float p) {
        const float reach = opening->size.x / (2 * length);
        if (p - reach < 1 && p + reach > 0) result.push_back({opening, p, elevation});
    };
    walkStraightOn(graph, *side->second, wall.a, true,
                   [&](const auto& opening, float elevation, float d, const Vec2& junction) {
                       keepIfReaching(opening, elevation,
                                      1 - (d + util::length(junction - b)) / length);
                   });
    walkStraightOn(graph, *side->second, wall.b, false,
                   [&](const auto& opening, float elevation, float d, const Vec2& junction) {
                       keepIfReaching(opening, elevation,
                                      (d + util::length(junction - a)) / length);
                   });
    return result;
}

void addOpeningVolume(const model::Opening& opening, float wallThickness,
                      std::vector<CsgMesh>& volumes, std::vector<std::string>& thresholdMaterials) {
    // The hole goes through the wall that is cut, whatever depth the record holds: a neighbour
    // may be thicker than the opening's own wall, and markup may give an opening any depth.
    model::Opening throughWall = opening;
    throughWall.size.y = wallThickness;
    MeshData volume = buildOpeningMesh(throughWall, true);
    if (opening.type != "window") {
        const std::string& material =
            opening.thresholdAssetId.empty() ? opening.thresholdColor : opening.thresholdAssetId;
        if (!material.empty()) {
            const float slot = slotValue(WallPartSlot::FirstThreshold) +
                               static_cast<float>(thresholdMaterials.size());
            thresholdMaterials.push_back(material);
            for (auto& v : volume.vertices) {
                if (v.slot != slotValue(WallPartSlot::Other)) continue;
                v.slot = slot;
                v.u = v.position.x;
                v.v = v.position.z;
            }
        }
    }
    volumes.push_back(toCsgMesh(volume));
}

void placeWallOpenings(const model::Wall& wall, const WallSides& sides,
                       const std::vector<NeighbourOpening>& neighbours,
                       std::vector<CsgMesh>& volumes,
                       std::vector<std::string>& thresholdMaterials) {
    for (const auto& opening : wall.openings) {
        if (!isUsableOpening(*opening)) continue;
        const float t = opening->t;
        Vec3 p;
        Vec2 normal;
        if (wall.curved) {
            const float theta = util::quadraticBezierAngle(wall.a, wall.b, wall.c, t);
            opening->rotation.z = theta * kRadiansToDegrees;
            p = util::quadraticBezier(wall.a, wall.b, wall.c, t);
            normal = {std::sin(theta), -std::cos(theta)};
        } else {
            p = util::lerp(wall.a, wall.b, t);
            normal = sides.side0->normal;
        }
        const Vec3 middle = p + offsetToMiddle(wall, normal);
        opening->position.x = middle.x;
        opening->position.y = middle.y;
        opening->position.z = elevationOnOwnWall(*opening, wall);
        addOpeningVolume(*opening, wall.thickness, volumes, thresholdMaterials);
    }
    if (neighbours.empty()) return;
    const Vec2 d = wall.b.xy() - wall.a.xy();
    const float length = util::length(d);
    const float rotation = static_cast<float>(
        static_cast<double>(std::atan2(d.x / length, -d.y / length) * 180.0f) / util::kPi - 90);
    for (const auto& neighbour : neighbours) {
        model::Opening copy = *neighbour.opening;
        const Vec3 middle =
            util::lerp(wall.a, wall.b, neighbour.t) + offsetToMiddle(wall, sides.side0->normal);
        copy.position.x = middle.x;
        copy.position.y = middle.y;
        // The hole matches the opening as its own wall stands it, whichever wall is built first.
        copy.position.z = neighbour.elevation;
        copy.rotation = {0, 0, rotation};
        addOpeningVolume(copy, wall.thickness, volumes, thresholdMaterials);
    }
}

CsgMesh toCsgMesh(const MeshData& mesh) {
    CsgMesh result;
    result.vertices.reserve(mesh.vertices.size());
    for (const auto& v : mesh.vertices) {
        result.vertices.push_back({v.position, v.normal, v.u, v.v, v.slot});
    }
    for (const auto& face : mesh.faces) {
        for (int32_t i : face) result.indices.push_back(static_cast<uint32_t>(i));
    }
    return result;
}

MeshData fromCsgMesh(const CsgMesh& mesh) {
    MeshData result;
    result.vertices.reserve(mesh.vertices.size());
    result.faces.reserve(mesh.indices.size() / 3);
    for (const auto& v : mesh.vertices) {
        result.vertices.push_back({v.position, v.normal, v.u, v.v, v.slot});
    }
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        result.addTriangle(static_cast<int32_t>(mesh.indices[i]),
                           static_cast<int32_t>(mesh.indices[i + 1]),
                           static_cast<int32_t>(mesh.indices[i + 2]));
    }
    return result;
}

void cutWallOpenings(MeshData& wallMesh, const model::Wall& wall, std::vector<CsgMesh> volumes) {
    if (volumes.empty()) {
        wallMesh = fromCsgMesh(toCsgMesh(wallMesh));
    } else {
        // Cut near the origin, where floats are finest.
        const Vec3 origin(wall.a.x, 0, wall.a.y);
        CsgMesh solid = toCsgMesh(wallMesh);
        for (auto& v : solid.vertices) v.position -= origin;
        for (auto& volume : volumes) {
            for (auto& v : volume.vertices) v.position -= origin;
        }
        MeshData cut;
        // Cutting splits each face into a few; room for that spares growing a large mesh often.
        size_t triangles = solid.indices.size() / 3;
        for (const auto& volume : volumes) triangles += volume.indices.size() / 3;
        cut.vertices.reserve(kCutGrowth * 3 * triangles);
        cut.faces.reserve(kCutGrowth * triangles);
        subtractVolumes(solid, volumes,
                        [&](CsgPolygon&& polygon) { addFan(cut, polygon, origin); });
        wallMesh = std::move(cut);
    }
    // Faces on broken vertices go, and so do faces that joints folded flat on the centre line:
    // they cover nothing.
    auto& faces = wallMesh.faces;
    faces.erase(std::remove_if(faces.begin(), faces.end(),
                               [&](const auto& face) {
                                   return !isSoundFace(wallMesh, face) || !hasArea(wallMesh, face);
                               }),
                faces.end());
}

}  // namespace kv::engine
