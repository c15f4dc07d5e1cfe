#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Vec.h"
#include "models/gltf/GlTF.h"

namespace kv::test {

/// An accessor over its own buffer holding `values` as floats, `components` to an element.
std::shared_ptr<gltf::Accessor> floatAccessor(const std::vector<float>& values, int components);

/// An accessor of unsigned short, or unsigned int when `wide`, indices over its own buffer.
std::shared_ptr<gltf::Accessor> indexAccessor(const std::vector<uint32_t>& indices,
                                              bool wide = false);

/// A triangle primitive with POSITION (and NORMAL, when given, as many as positions), drawn by
/// `indices`, or in order when there are none.
gltf::Primitive trianglePrimitive(const std::vector<util::Vec3>& positions,
                                  const std::vector<uint32_t>& indices = {},
                                  const std::shared_ptr<gltf::Material>& material = nullptr,
                                  const std::vector<util::Vec3>& normals = {});

/// A triangle primitive laid out as the viewer lays out its own geometry: eight floats a vertex in
/// one buffer view (position, texture coordinates, normal), read by three accessors of stride 32,
/// and 16-bit indices in another.
gltf::Primitive interleavedPrimitive(const std::vector<float>& vertices,
                                     const std::vector<uint32_t>& indices,
                                     const std::shared_ptr<gltf::Material>& material = nullptr);

/// A mesh of `primitives`.
std::shared_ptr<gltf::Mesh> meshOf(std::vector<gltf::Primitive> primitives);

/// A mesh of one such primitive.
std::shared_ptr<gltf::Mesh> triangleMesh(const std::vector<util::Vec3>& positions,
                                         const std::vector<uint32_t>& indices = {},
                                         const std::shared_ptr<gltf::Material>& material = nullptr);

/// The 12 triangles of an axis-aligned box from `low` to `high`, 8 shared corners.
std::shared_ptr<gltf::Mesh> boxMesh(const util::Vec3& low, const util::Vec3& high,
                                    const std::shared_ptr<gltf::Material>& material = nullptr);

/// A glTF node that shows `meshes`.
std::shared_ptr<gltf::Node> meshNode(std::vector<std::shared_ptr<gltf::Mesh>> meshes,
                                     const std::string& name = {});

/// A glTF node without meshes that holds `children`, placed by `matrix`.
std::shared_ptr<gltf::Node> groupNode(const std::string& name,
                                      std::vector<std::shared_ptr<gltf::Node>> children = {},
                                      const util::Mat4& matrix = {});

/// A texture whose image holds the bytes of a picture file in its `data`, as a download leaves
/// it; or, with `inView`, in a buffer view of its own, as a container leaves it. The picture is
/// decoded as the readers decode it.
std::shared_ptr<gltf::Texture> pictureTexture(const std::vector<uint8_t>& file,
                                              bool inView = false);

/// The PNG file of a picture of `width` x `height` RGBA pixels in one colour.
std::vector<uint8_t> pngFile(int width, int height, const util::Vec4& colour = {1, 0.5f, 0, 1});

}  // namespace kv::test
