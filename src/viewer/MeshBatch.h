#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BoundingBox.h"
#include "geometry/MeshData.h"

// The design's own geometry as glTF content: mesh parts packed into batches that 16-bit indices
// can address, each batch one primitive with its own buffers, and the nodes that show them. Pure
// computation on the caller's thread; the results are new objects that nobody else sees yet.

namespace kv::gltf {
struct Material;
struct Mesh;
struct Primitive;
}  // namespace kv::gltf

namespace kv::viewer {

namespace scenegraph {
class Node;
}

/// Vertices that one batch can hold: every index fits 16 bits.
constexpr size_t kMaxBatchVertices = 65535;
/// Floats of one batch vertex: position, texture coordinates, normal.
constexpr size_t kBatchVertexFloats = 8;

/// Merged vertices and triangles that become one glTF primitive. Each vertex is position x, y, z;
/// u, v; normal x, y, z, turned half about the vertical axis from the part (x and z negated), with
/// a unit normal. Never more than `kMaxBatchVertices` vertices.
struct MeshBatch {
    std::vector<float> vertices;
    std::vector<uint16_t> indices;  ///< Three per triangle.

    size_t vertexCount() const { return vertices.size() / kBatchVertexFloats; }
};

using MaterialMap = std::map<std::string, std::shared_ptr<gltf::Material>>;

/// Appends `part` to `batch` when the two fit together, extending `box` by the part's positions as
/// the part holds them. False, with nothing changed, when they do not fit. Only the first three
/// indices of a face count; a face of fewer is left out.
bool mergeMeshParts(MeshBatch& batch, const engine::MeshData& part, util::BoundingBox& box);

/// Adds `part` to the last batch of `batches`, or to a new one when that refuses it. A part with
/// more vertices than a batch holds is spread over as many new batches as it needs.
void addToBatches(std::vector<MeshBatch>& batches, const engine::MeshData& part,
                  util::BoundingBox& box);

/// Fills `primitive` with new buffers, views and accessors of `batch` ("POSITION", "NORMAL",
/// "TEXCOORD_0" interleaved in one view, 16-bit indices in another), drawn as triangles with
/// `material`.
void buildGltfPrimitive(const MeshBatch& batch, gltf::Primitive& primitive,
                        std::shared_ptr<gltf::Material> material);

/// One mesh with a primitive for each batch that holds a triangle, all with `material`.
std::shared_ptr<gltf::Mesh> makeGltfMesh(const std::vector<MeshBatch>& batches,
                                         const std::shared_ptr<gltf::Material>& material);

/// A new material of the catalogue named `name`, to be completed when its record arrives: white
/// ambient and a transparent black diffuse colour until then.
std::shared_ptr<gltf::Material> makePendingMaterial(const std::string& name);

/// A new plain white material named `name`, lit like a painted wall.
std::shared_ptr<gltf::Material> makeWhiteMaterial(const std::string& name);

/// A detached node named after `part` that shows it with the material of `materials` named after
/// the part's material; a name that `materials` lacks gets a pending material, added to
/// `materials` and to `materialIds`.
std::shared_ptr<scenegraph::Node> makeGeometryNode(const engine::MeshData& part,
                                                   util::BoundingBox& box,
                                                   std::vector<std::string>& materialIds,
                                                   MaterialMap& materials);

}  // namespace kv::viewer
