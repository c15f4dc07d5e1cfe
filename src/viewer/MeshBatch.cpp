/*
 * Packs triangle parts into interleaved vertex batches with 16-bit indices and wraps them as glTF
 * meshes. makeGeometryNode() runs the whole path for one part: it finds or makes the material,
 * lets addToBatches() fill the batches, and has makeGltfMesh() turn them into primitives under a
 * new node. The bounding box passed along grows as vertices are packed. Materials are shared by
 * name through the caller's map, so a later change to one shows in each mesh that uses it.
 */
#include "viewer/MeshBatch.h"

#include <cmath>
#include <utility>

#include "models/gltf/GlTF.h"
#include "models/gltf/ViewBuilding.h"
#include "scene/Node.h"

namespace kv::viewer {

using engine::MeshData;
using engine::MeshVertex;

namespace {

/// Bytes of a batch vertex and of the offsets in it: position, texture coordinates, normal.
constexpr int kBatchStride = static_cast<int>(kBatchVertexFloats * sizeof(float));
constexpr int kPositionOffset = 0;
// With 4-byte floats the texture coordinates start at byte 12 and the normal at byte 20. These
// offsets must match the order in which packVertex() writes.
constexpr int kTexCoordOffset = 3 * sizeof(float);
constexpr int kNormalOffset = 5 * sizeof(float);

/// Clipping interpolates normals, which shortens them; a normal without a direction stays as it is.
util::Vec3 unitNormal(const util::Vec3& n) {
    const float length = util::length(n);
    // The negated test also catches NaN, which compares false with everything. Dividing by a zero
    // length would put NaN into the vertex buffer.
    if (!(length > 0) || !std::isfinite(length)) return n;
    return n / length;
}

void packVertex(const MeshVertex& v, std::vector<float>& out) {
    const util::Vec3 n = unitNormal(v.normal);
    // Negating x and z is a half turn about the y axis: (1, 2, 3) becomes (-1, 2, -3). Being a
    // rotation and not a mirroring, it keeps the winding of the triangles, and the normal has to
    // turn the same way.
    const float packed[kBatchVertexFloats] = {-v.position.x, v.position.y, -v.position.z, v.u,
                                              v.v,           -n.x,         n.y,           -n.z};
    out.insert(out.end(), packed, packed + kBatchVertexFloats);
}

/// Pieces of a part that is too large for one batch: its faces in order, each piece with the
/// vertices its faces use, renumbered.
std::vector<MeshData> splitLargePart(const MeshData& part) {
    std::vector<MeshData> pieces;
    // Maps a vertex index of the part to its index in the current piece, with -1 for a vertex not
    // yet copied there.
    std::vector<int32_t> local(part.vertices.size(), -1);
    std::vector<size_t> touched;
    auto startPiece = [&] {
        // Resets just the entries this piece used, so a new piece does not cost a pass over the
        // whole part.
        for (size_t index : touched) local[index] = -1;
        touched.clear();
        pieces.emplace_back();
        pieces.back().name = part.name;
        pieces.back().material = part.material;
    };
    startPiece();
    for (const std::vector<int32_t>& face : part.faces) {
        if (face.size() < 3) continue;
        size_t added = 0;
        // Counts the corners the piece still lacks. A vertex named twice by one face counts twice,
        // which can start a piece early but never overfill one.
        for (int i = 0; i < 3; ++i) added += local[face[i]] < 0 ? 1 : 0;
        if (pieces.back().vertices.size() + added > kMaxBatchVertices) startPiece();
        // Taken only after startPiece() may have run, since growing the vector can move the pieces
        // and leave an older reference dangling.
        MeshData& piece = pieces.back();
        int32_t corners[3];
        for (int i = 0; i < 3; ++i) {
            int32_t& slot = local[face[i]];
            // A vertex is copied on its first use in a piece and reused after that; faces in
            // different pieces that share a vertex each get their own copy.
            if (slot < 0) {
                slot = static_cast<int32_t>(piece.vertices.size());
                piece.vertices.push_back(part.vertices[face[i]]);
                touched.push_back(static_cast<size_t>(face[i]));
            }
            corners[i] = slot;
        }
        piece.addTriangle(corners[0], corners[1], corners[2]);
    }
    return pieces;
}

}  // namespace

// Appends the part whole or not at all: on false neither the batch nor the box has changed, so the
// caller can retry with another batch.
bool mergeMeshParts(MeshBatch& batch, const MeshData& part, util::BoundingBox& box) {
    const size_t n = batch.vertexCount();
    if (n + part.vertices.size() > kMaxBatchVertices) return false;
    for (const MeshVertex& v : part.vertices) {
        packVertex(v, batch.vertices);
        // The box takes the position as given, not the turned one that packVertex() stores.
        box.extend(v.position);
    }
    for (const std::vector<int32_t>& face : part.faces) {
        if (face.size() < 3) continue;
        // Shifts the part's indices past the vertices already there: with n = 100, face 0, 1, 2
        // becomes 100, 101, 102. The cast loses nothing as long as kMaxBatchVertices is at most
        // 65536.
        for (int i = 0; i < 3; ++i) batch.indices.push_back(static_cast<uint16_t>(n + face[i]));
    }
    return true;
}

void addToBatches(std::vector<MeshBatch>& batches, const MeshData& part, util::BoundingBox& box) {
    if (part.vertices.size() > kMaxBatchVertices) {
        // The recursion goes one level deep, because each piece already keeps within the limit.
        for (const MeshData& piece : splitLargePart(part)) addToBatches(batches, piece, box);
        return;
    }
    // Only the last batch is tried, so parts stay in order and gaps in earlier batches are not
    // filled.
    if (!batches.empty() && mergeMeshParts(batches.back(), part, box)) return;
    batches.emplace_back();
    // The result needs no check: an empty batch takes any part within the limit.
    mergeMeshParts(batches.back(), part, box);
}

void buildGltfPrimitive(const MeshBatch& batch, gltf::Primitive& primitive,
                        std::shared_ptr<gltf::Material> material) {
    const auto vertexCount = static_cast<int>(batch.vertexCount());
    // One view serves all three attributes; the accessors differ in offset and type and step
    // through it by the same stride.
    const auto vertexView = gltf::viewOfValues(batch.vertices, gltf::kArrayBuffer);
    const auto attribute = [&](int offset, gltf::AccessorType type) {
        return gltf::makeAccessor(vertexView,
                                  {gltf::kFloat, type, vertexCount, offset, kBatchStride});
    };
    const auto position = attribute(kPositionOffset, gltf::AccessorType::VEC3);
    const auto normal = attribute(kNormalOffset, gltf::AccessorType::VEC3);
    const auto texCoord = attribute(kTexCoordOffset, gltf::AccessorType::VEC2);
    const auto indices = gltf::makeAccessor(
        gltf::viewOfValues(batch.indices, gltf::kElementArrayBuffer),
        {gltf::kUnsignedShort, gltf::AccessorType::SCALAR, static_cast<int>(batch.indices.size())});
    primitive.material = std::move(material);
    primitive.attributes["POSITION"] = position;
    primitive.attributes["NORMAL"] = normal;
    primitive.attributes["TEXCOORD_0"] = texCoord;
    primitive.indices = indices;
    primitive.mode = gltf::kTriangles;
}

std::shared_ptr<gltf::Mesh> makeGltfMesh(const std::vector<MeshBatch>& batches,
                                         const std::shared_ptr<gltf::Material>& material) {
    auto mesh = std::make_shared<gltf::Mesh>();
    for (const MeshBatch& batch : batches) {
        if (batch.indices.empty()) continue;  // draws nothing
        mesh->primitives.emplace_back();
        buildGltfPrimitive(batch, mesh->primitives.back(), material);
    }
    mesh->updateBoundingBox();  // here, before the scene shares it with other threads
    return mesh;
}

// Diffuse alpha 0 keeps the part unseen until its catalogue record arrives. The common block must
// exist from the start, since materialArrived() and queryEnded() pass over a material without one.
std::shared_ptr<gltf::Material> makePendingMaterial(const std::string& name) {
    auto material = std::make_shared<gltf::Material>();
    material->name = name;
    gltf::KHRMaterialsCommon& common = material->khrMaterialsCommon.emplace();
    common.ambient = {1, 1, 1, 1};
    common.diffuse = {0, 0, 0, 0};
    return material;
}

std::shared_ptr<gltf::Material> makeWhiteMaterial(const std::string& name) {
    auto material = std::make_shared<gltf::Material>();
    material->name = name;
    gltf::KHRMaterialsCommon& common = material->khrMaterialsCommon.emplace();
    common.ambient = {1, 1, 1, 1};
    common.diffuse = {1, 1, 1, 1};
    return material;
}

std::shared_ptr<scenegraph::Node> makeGeometryNode(const MeshData& part, util::BoundingBox& box,
                                                   std::vector<std::string>& materialIds,
                                                   MaterialMap& materials) {
    auto node = std::make_shared<scenegraph::Node>(part.name);
    // A reference into the map, so the assignment below also stores the material for later parts.
    // Two parts named "oak" thus share one material, and "oak" joins materialIds once.
    std::shared_ptr<gltf::Material>& material = materials[part.material];
    if (!material) {
        material = makePendingMaterial(part.material);
        materialIds.push_back(part.material);
    }
    std::vector<MeshBatch> batches;
    addToBatches(batches, part, box);
    auto content = std::make_shared<gltf::Node>();
    content->meshes.push_back(makeGltfMesh(batches, material));
    node->setGltfNode(content);
    return node;
}

}  // namespace kv::viewer
