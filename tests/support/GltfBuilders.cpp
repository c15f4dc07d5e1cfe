/*
 * Turns plain lists of numbers into glTF objects held in memory, from raw bytes up to a tree of
 * nodes. Positions and indices are packed into bytes and handed to makeAccessor, which gives them
 * a buffer and view of their own. makePrimitive joins the two accessors, and meshes and nodes then
 * take ownership of, or share, what was built before them.
 */
#include "support/GltfBuilders.h"

#include <cstring>

namespace kv::test {

std::shared_ptr<gltf::Accessor> makeAccessor(std::vector<uint8_t> bytes, int componentType,
                                             gltf::AccessorType type, int count, int byteStride) {
    auto buffer = std::make_shared<gltf::Buffer>();
    // The length is read before the move on the next line, which leaves `bytes` without its
    // contents.
    buffer->byteLength = static_cast<int>(bytes.size());
    buffer->data = std::move(bytes);
    auto view = std::make_shared<gltf::BufferView>();
    view->buffer = buffer;
    view->byteLength = buffer->byteLength;
    view->byteStride = byteStride;
    auto accessor = std::make_shared<gltf::Accessor>();
    accessor->bufferView = view;
    accessor->componentType = componentType;
    accessor->type = type;
    accessor->count = count;
    // The stride goes on both the view and the accessor, so the two agree; the default of 0 means
    // tightly packed.
    accessor->byteStride = byteStride;
    return accessor;
}

std::shared_ptr<gltf::Accessor> makePositions(const std::vector<util::Vec3>& positions) {
    std::vector<uint8_t> bytes(positions.size() * 3 * sizeof(float));
    for (size_t i = 0; i < positions.size(); ++i) {
        const float xyz[3] = {positions[i].x, positions[i].y, positions[i].z};
        std::memcpy(bytes.data() + i * sizeof xyz, xyz, sizeof xyz);
    }
    return makeAccessor(std::move(bytes), gltf::kFloat, gltf::AccessorType::VEC3,
                        static_cast<int>(positions.size()));
}

std::shared_ptr<gltf::Accessor> makeIndices(const std::vector<uint32_t>& indices,
                                            int componentType) {
    const size_t size = static_cast<size_t>(gltf::componentSize(componentType));
    std::vector<uint8_t> bytes(indices.size() * size);
    for (size_t i = 0; i < indices.size(); ++i) {
        // Little-endian, as glTF stores them.
        for (size_t b = 0; b < size; ++b) bytes[i * size + b] = (indices[i] >> (8 * b)) & 0xff;
    }
    return makeAccessor(std::move(bytes), componentType, gltf::AccessorType::SCALAR,
                        static_cast<int>(indices.size()));
}

gltf::Primitive makePrimitive(const std::vector<util::Vec3>& positions,
                              const std::vector<uint32_t>& indices, int mode) {
    gltf::Primitive primitive;
    primitive.attributes["POSITION"] = makePositions(positions);
    // Without indices the pointer stays unset and the primitive draws its positions in order.
    // Otherwise they are stored as unsigned shorts, so none may exceed 65535.
    if (!indices.empty()) primitive.indices = makeIndices(indices);
    primitive.mode = mode;
    return primitive;
}

std::shared_ptr<gltf::Mesh> makeMesh(std::vector<gltf::Primitive> primitives) {
    auto mesh = std::make_shared<gltf::Mesh>();
    mesh->primitives = std::move(primitives);
    return mesh;
}

gltf::Primitive makeFloorSquare(float x0, float z0, float x1, float z1, float y) {
    // The winding faces up while x0 < x1 and z0 < z1. For the unit square the first edges are (0,
    // 0, 1) and (1, 0, 1), whose cross product is (0, 1, 0); swapping the ends of one axis turns
    // it down.
    return makePrimitive({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}}, {0, 1, 2, 0, 2, 3});
}

std::shared_ptr<gltf::Node> makeGltfNode(const std::string& name,
                                         std::vector<std::shared_ptr<gltf::Mesh>> meshes,
                                         std::vector<std::shared_ptr<gltf::Node>> children,
                                         const util::Mat4& matrix) {
    auto node = std::make_shared<gltf::Node>();
    node->name = name;
    node->meshes = std::move(meshes);
    node->children = std::move(children);
    node->matrix = matrix;
    return node;
}

}  // namespace kv::test
