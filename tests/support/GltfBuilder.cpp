/*
 * Builds glTF objects directly in memory, without going through a file reader. The helpers stack
 * up: values become a buffer view, an accessor over it, a primitive, a mesh and finally a node.
 * The mesh builders update the bounding box last, once the primitives are in place. Materials,
 * meshes and child nodes are held by shared pointer, so one object may serve several owners and a
 * change to it shows in all of them.
 */
#include "support/GltfBuilder.h"

#include "foundation/Image.h"
#include "models/gltf/PictureDecoding.h"
#include "models/gltf/ViewBuilding.h"

namespace kv::test {
namespace {

// The count is passed separately because it is in elements, not values: 12 floats read as VEC3
// make 4.
template <class T>
std::shared_ptr<gltf::Accessor> accessorOver(const std::vector<T>& values, int componentType,
                                             gltf::AccessorType type, int count) {
    return gltf::makeAccessor(gltf::viewOfValues(values), {componentType, type, count});
}

std::vector<float> flatten(const std::vector<util::Vec3>& points) {
    std::vector<float> values;
    for (const auto& p : points) values.insert(values.end(), {p.x, p.y, p.z});
    return values;
}

}  // namespace

std::shared_ptr<gltf::Accessor> floatAccessor(const std::vector<float>& values, int components) {
    // Needs the enum to list the types of one to four components in order from 0, so that 3
    // components give the value 2, VEC3.
    const auto type = static_cast<gltf::AccessorType>(components - 1);
    // `components` must not be 0. The division drops an incomplete last element: 7 values of 3
    // components count as 2.
    return accessorOver(values, gltf::kFloat, type, static_cast<int>(values.size()) / components);
}

std::shared_ptr<gltf::Accessor> indexAccessor(const std::vector<uint32_t>& indices, bool wide) {
    const int count = static_cast<int>(indices.size());
    if (wide) return accessorOver(indices, gltf::kUnsignedInt, gltf::AccessorType::SCALAR, count);
    // Each index is cut to 16 bits, so 65536 would turn into 0; larger indices need `wide`.
    const std::vector<uint16_t> narrow(indices.begin(), indices.end());
    return accessorOver(narrow, gltf::kUnsignedShort, gltf::AccessorType::SCALAR, count);
}

gltf::Primitive trianglePrimitive(const std::vector<util::Vec3>& positions,
                                  const std::vector<uint32_t>& indices,
                                  const std::shared_ptr<gltf::Material>& material,
                                  const std::vector<util::Vec3>& normals) {
    gltf::Primitive primitive;
    primitive.attributes["POSITION"] = floatAccessor(flatten(positions), 3);
    // Empty normals leave the attribute out and empty indices leave `indices` unset, rather than
    // adding accessors of no elements.
    if (!normals.empty()) primitive.attributes["NORMAL"] = floatAccessor(flatten(normals), 3);
    if (!indices.empty()) primitive.indices = indexAccessor(indices);
    primitive.material = material;
    return primitive;
}

gltf::Primitive interleavedPrimitive(const std::vector<float>& vertices,
                                     const std::vector<uint32_t>& indices,
                                     const std::shared_ptr<gltf::Material>& material) {
    constexpr int kFloatsPerVertex = 8;
    // Three floats of position, two of texture coordinates and three of normal: 24 floats make 3
    // vertices.
    const int count = static_cast<int>(vertices.size()) / kFloatsPerVertex;
    const auto view = gltf::viewOfValues(vertices, gltf::kArrayBuffer);
    const auto attribute = [&](int offset, gltf::AccessorType type) {
        // Offset and stride are in bytes. Position takes 12, so texture coordinates start at 12
        // and the normal at 12 + 8 = 20; the next vertex follows at 32. The three accessors share
        // one view.
        return gltf::makeAccessor(view, {gltf::kFloat, type, count, offset, kFloatsPerVertex * 4});
    };
    gltf::Primitive primitive;
    primitive.attributes["POSITION"] = attribute(0, gltf::AccessorType::VEC3);
    primitive.attributes["TEXCOORD_0"] = attribute(12, gltf::AccessorType::VEC2);
    primitive.attributes["NORMAL"] = attribute(20, gltf::AccessorType::VEC3);
    primitive.indices = indexAccessor(indices);
    // indexAccessor sets no target, so the view is marked here as element data, the counterpart of
    // the array target given to the vertex view.
    primitive.indices->bufferView->target = gltf::kElementArrayBuffer;
    primitive.material = material;
    return primitive;
}

std::shared_ptr<gltf::Mesh> meshOf(std::vector<gltf::Primitive> primitives) {
    auto mesh = std::make_shared<gltf::Mesh>();
    mesh->primitives = std::move(primitives);
    // Has to follow the move, since the box is worked out from the mesh's own primitives.
    mesh->updateBoundingBox();
    return mesh;
}

std::shared_ptr<gltf::Mesh> triangleMesh(const std::vector<util::Vec3>& positions,
                                         const std::vector<uint32_t>& indices,
                                         const std::shared_ptr<gltf::Material>& material) {
    auto mesh = std::make_shared<gltf::Mesh>();
    mesh->primitives.push_back(trianglePrimitive(positions, indices, material));
    mesh->updateBoundingBox();
    return mesh;
}

std::shared_ptr<gltf::Mesh> boxMesh(const util::Vec3& low, const util::Vec3& high,
                                    const std::shared_ptr<gltf::Material>& material) {
    std::vector<util::Vec3> corners;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number choose the high x, y and z: corner 5 is (high.x,
        // low.y, high.z). The index table relies on this numbering.
        corners.push_back({i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z});
    }
    // Two triangles per face, wound outwards.
    const std::vector<uint32_t> indices = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                           2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    // The winding faces outwards only while `low` is below `high` on each axis; swapping one axis
    // turns the faces inwards. The corners are shared between faces and carry no normals.
    return triangleMesh(corners, indices, material);
}

std::shared_ptr<gltf::Node> meshNode(std::vector<std::shared_ptr<gltf::Mesh>> meshes,
                                     const std::string& name) {
    auto node = std::make_shared<gltf::Node>();
    node->meshes = std::move(meshes);
    node->name = name;
    return node;
}

std::shared_ptr<gltf::Node> groupNode(const std::string& name,
                                      std::vector<std::shared_ptr<gltf::Node>> children,
                                      const util::Mat4& matrix) {
    // Starts from a node with an empty mesh list, so the group itself draws nothing and only
    // places its children.
    auto node = meshNode({}, name);
    node->children = std::move(children);
    node->matrix = matrix;
    return node;
}

std::shared_ptr<gltf::Texture> pictureTexture(const std::vector<uint8_t>& file, bool inView) {
    auto image = std::make_shared<gltf::Image>();
    if (inView) {
        // Just one of `bufferView` and `data` is filled, so a test can tell which of the two the
        // code under test reads.
        image->bufferView = gltf::viewOfValues(file);
    } else {
        image->data = file;
    }
    // Decoded from the caller's bytes, so the result does not depend on where the image keeps its
    // copy.
    image->decoded = gltf::preparePicture(file.data(), file.size(), "a test picture");
    auto texture = std::make_shared<gltf::Texture>();
    texture->source = image;
    return texture;
}

std::vector<uint8_t> pngFile(int width, int height, const util::Vec4& colour) {
    // The encoded bytes can go straight to pictureTexture as its `file`.
    return util::Image(width, height, colour).encodePng();
}

}  // namespace kv::test
