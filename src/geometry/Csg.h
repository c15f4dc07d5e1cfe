#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Vec.h"

// Boolean operations on closed triangle meshes, through binary space partitioning trees: every
// node holds a plane and the polygons in it; what lies in front of the plane goes to `front`,
// what lies behind it to `back`. Vertices carry a normal, texture coordinates and a wall-part slot
// through every cut. No walk recurses, so deep trees cannot exhaust the stack. Pure computation,
// safe on any thread for distinct data.

namespace kv::engine {

struct CsgVertex {
    util::Vec3 position;
    util::Vec3 normal;
    float u = 0;
    float v = 0;
    float slot = 0;
};

struct CsgPolygon;
using CsgPolygons = std::vector<CsgPolygon>;

/// The plane dot(normal, p) = w. A normal of length 0, or one that is not a number, is no plane.
struct CsgPlane {
    util::Vec3 normal;
    float w = 0;

    /// Collinear points give components that are not numbers.
    static CsgPlane fromPoints(const util::Vec3& a, const util::Vec3& b, const util::Vec3& c);
    bool isValid() const;
    void flip();

    /// Sorts `polygon` against this plane, within 0.0001: into one of the coplanar lists by the
    /// way it faces, or into `front` or `back`, or cut into a piece for each. Pieces keep the
    /// polygon's plane.
    void splitPolygon(const CsgPolygon& polygon, CsgPolygons& coplanarFront,
                      CsgPolygons& coplanarBack, CsgPolygons& front, CsgPolygons& back) const;
};

/// A convex polygon in `plane`, counter-clockwise seen from the front.
struct CsgPolygon {
    std::vector<CsgVertex> vertices;
    CsgPlane plane;

    CsgPolygon() = default;
    /// The plane is taken from the first three positions.
    explicit CsgPolygon(std::vector<CsgVertex> corners);
    CsgPolygon(std::vector<CsgVertex> corners, const CsgPlane& ownPlane)
        : vertices(std::move(corners)), plane(ownPlane) {}

    /// Reverses the corners and turns the normals and the plane around.
    void flip();
};

/// Where clipping sends polygons that lie in a node's plane, by whether they face the same way.
struct CoplanarRule {
    bool sameFacingInside = false;
    bool oppositeFacingInside = true;
};

/// A node of a tree, which owns its children. A new node has no plane.
class CsgNode {
public:
    CsgPolygons polygons;
    std::unique_ptr<CsgNode> front;
    std::unique_ptr<CsgNode> back;
    CsgPlane plane;

    CsgNode() = default;
    explicit CsgNode(CsgPolygons initial) { build(std::move(initial)); }
    CsgNode(const CsgNode&) = delete;
    CsgNode& operator=(const CsgNode&) = delete;
    /// Frees the tree without recursing.
    ~CsgNode() { destroy(); }

    /// Frees every node below this one, without recursing, and this node's polygons; the node
    /// itself stays, with no children and no polygons.
    void destroy();

    /// Adds the polygons to the tree. Polygons without area are left out. A node without a plane
    /// takes its first polygon's, and that polygon stays in the node, so every step stores at least
    /// one polygon and a build always ends.
    void build(CsgPolygons added);
    /// Turns the solid inside out.
    void invert();
    /// The parts of `polygons` outside the solid; coplanar parts go by the usual rule (those facing
    /// the same way as the tree's surface stay, the others go).
    CsgPolygons clipPolygons(CsgPolygons input) const;
    /// Sorts `input` into the parts outside and inside the solid, coplanar parts by `rule`. Either
    /// list may be null, and its parts are dropped.
    void partition(CsgPolygons input, const CoplanarRule& rule, CsgPolygons* outside,
                   CsgPolygons* inside) const;
    /// Keeps in every node only what lies outside `other`.
    void clipTo(const CsgNode& other);
    /// Copies of all polygons, breadth first.
    CsgPolygons allPolygons() const;
    std::unique_ptr<CsgNode> clone() const;
};

/// Three indices a triangle, wound so that the right-hand rule points out.
struct CsgMesh {
    std::vector<CsgVertex> vertices;
    std::vector<uint32_t> indices;
};

/// One polygon a triangle, in order. Triangles without area are left out.
CsgPolygons meshToPolygons(const CsgMesh& mesh);
/// Fans every polygon into triangles with vertices of their own.
CsgMesh polygonsToMesh(const CsgPolygons& polygons);

std::unique_ptr<CsgNode> unionTrees(const CsgNode& a, const CsgNode& b);
std::unique_ptr<CsgNode> intersectTrees(const CsgNode& a, const CsgNode& b);
std::unique_ptr<CsgNode> subtractTrees(const CsgNode& a, const CsgNode& b);

using CsgTreeOperation = std::unique_ptr<CsgNode> (*)(const CsgNode&, const CsgNode&);
CsgMesh csgOperation(const CsgMesh& a, const CsgMesh& b, CsgTreeOperation operation);

inline CsgMesh csgUnion(const CsgMesh& a, const CsgMesh& b) {
    return csgOperation(a, b, unionTrees);
}
inline CsgMesh csgIntersection(const CsgMesh& a, const CsgMesh& b) {
    return csgOperation(a, b, intersectTrees);
}
inline CsgMesh csgDifference(const CsgMesh& a, const CsgMesh& b) {
    return csgOperation(a, b, subtractTrees);
}

/// `solid` minus the union of `volumes`: the same surface as `csgDifference` with the united
/// volumes, overlaps included, but each volume only cuts the faces near it, so the cost grows with
/// the number of volumes rather than with the size of their union.
CsgMesh csgSubtractVolumes(const CsgMesh& solid, const std::vector<CsgMesh>& volumes);
using CsgPolygonSink = std::function<void(CsgPolygon&&)>;
/// The same surface, handed over polygon by polygon as each is finished, so that a large cut need
/// not hold all of them at once.
void subtractVolumes(const CsgMesh& solid, const std::vector<CsgMesh>& volumes,
                     const CsgPolygonSink& sink);

}  // namespace kv::engine
