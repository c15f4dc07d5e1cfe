#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Vec.h"
#include "models/gltf/GlTF.h"

namespace kv::test {

/// An accessor over a buffer and view of its own that hold exactly `bytes`.
std::shared_ptr<gltf::Accessor> makeAccessor(std::vector<uint8_t> bytes, int componentType,
                                             gltf::AccessorType type, int count,
                                             int byteStride = 0);

/// Tightly packed float positions (VEC3, 12 bytes each).
std::shared_ptr<gltf::Accessor> makePositions(const std::vector<util::Vec3>& positions);

/// Indices of an unsigned component type: kUnsignedByte, kUnsignedShort or kUnsignedInt.
std::shared_ptr<gltf::Accessor> makeIndices(const std::vector<uint32_t>& indices,
                                            int componentType = gltf::kUnsignedShort);

/// A primitive of `positions`, indexed when `indices` is not empty.
gltf::Primitive makePrimitive(const std::vector<util::Vec3>& positions,
                              const std::vector<uint32_t>& indices = {},
                              int mode = gltf::kTriangles);

/// A mesh of the primitives, with an empty box.
std::shared_ptr<gltf::Mesh> makeMesh(std::vector<gltf::Primitive> primitives);

/// Two triangles covering the square from (x0, z0) to (x1, z1) at height y, facing up.
gltf::Primitive makeFloorSquare(float x0, float z0, float x1, float z1, float y);

/// A glTF node with the meshes and children.
std::shared_ptr<gltf::Node> makeGltfNode(const std::string& name,
                                         std::vector<std::shared_ptr<gltf::Mesh>> meshes = {},
                                         std::vector<std::shared_ptr<gltf::Node>> children = {},
                                         const util::Mat4& matrix = {});

}  // namespace kv::test
