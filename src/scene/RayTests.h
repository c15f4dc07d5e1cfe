#pragma once

#include <memory>

#include "foundation/BoundingBox.h"
#include "foundation/Vec.h"
#include "models/gltf/GlTF.h"

namespace kv::viewer::rendering {
class Mesh;
}

// Segments against geometry, for picking. A segment runs from p0 (t = 0) to p1 (t = 1); results
// are that parameter, not a distance. Every test but the one of a triangle reports the nearest hit
// with t in (1e-6, 1), and stores FLT_MAX when there is none; any result pointer may be null.
// Geometry is read through the checked accessor reading: an accessor that lies outside its
// buffer, or an index past the positions, gives no triangle.
namespace kv::viewer::scenegraph {

/// The ray from p0 through p1, without an upper limit on t; `*t` is written only on a hit. A
/// triangle seen edge-on, or touching p0, is missed.
bool intersectRayTriangle(const util::Vec3& p0, const util::Vec3& p1, const util::Vec3& k0,
                          const util::Vec3& k1, const util::Vec3& k2, float* t);

/// The twelve triangles of the box's faces; its empty flag is not consulted.
bool intersectRayBox(const util::Vec3& p0, const util::Vec3& p1, const util::BoundingBox& box,
                     float* t);

/// The triangles of a primitive of mode triangles (4) or triangle strip (5); other modes, and a
/// primitive without positions or with indices of a type that is not unsigned, have none.
bool intersectRayPrimitive(const util::Vec3& p0, const util::Vec3& p1,
                           const gltf::Primitive& primitive, float* t);

/// Every primitive of the mesh; an empty pointer is missed.
bool intersectRayMesh(const util::Vec3& p0, const util::Vec3& p1,
                      const std::shared_ptr<gltf::Mesh>& mesh, float* t);

/// A triangle list of the simple rendering model.
bool intersectRayRenderMesh(const util::Vec3& p0, const util::Vec3& p1,
                            const std::shared_ptr<rendering::Mesh>& mesh, float* t);

/// Where the infinite lines through a0, a1 and b0, b1 meet. False, and `point` untouched, when
/// they are parallel.
bool intersectLines2D(const util::Vec2& a0, const util::Vec2& a1, const util::Vec2& b0,
                      const util::Vec2& b1, util::Vec2* point);

}  // namespace kv::viewer::scenegraph
