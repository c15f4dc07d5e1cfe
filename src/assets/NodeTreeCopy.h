#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BoundingBox.h"
#include "models/gltf/GlTF.h"

namespace kv::viewer {

/// A copy of a mesh for a holder that puts other materials on its primitives: its name, box and
/// primitives, whose accessors, materials and textures stay shared with the source.
std::shared_ptr<gltf::Mesh> copyGltfMesh(const std::shared_ptr<gltf::Mesh>& mesh);
/// A copy of a node tree: each node's name, matrix and light, a copy of each mesh
/// (`copyGltfMesh`) and of each child. Materials and textures stay shared with the source.
std::shared_ptr<gltf::Node> copyGltfNode(const std::shared_ptr<gltf::Node>& node);

/// Appends the meshes of `node` and then, depth first, those of its descendants.
void collectMeshes(const std::shared_ptr<gltf::Node>& node,
                   std::vector<std::shared_ptr<gltf::Mesh>>& meshes);
/// The meshes of `collectMeshes`, as a list of their own. A mesh that two nodes show is listed
/// twice.
std::vector<std::shared_ptr<gltf::Mesh>> listMeshes(const std::shared_ptr<gltf::Node>& node);

}  // namespace kv::viewer

namespace kv::viewer::data {

/// The copy of each source material, by the source's address.
using MaterialCopies = std::map<const gltf::Material*, std::shared_ptr<gltf::Material>>;

/// The copy of `copyGltfNode`, with the materials copied too, for one holder that is going to
/// change them, so that the source (a model shared through the asset manager's cache) stays as it
/// is. The copy shares buffers, accessors, images, textures and lights with the source; primitives
/// that shared a material share its copy.
///
/// Fills `nodesByName` with the copied nodes that hold meshes, and `boundsByName` with the box of
/// each name's meshes and those of its descendants, in mesh coordinates (no node matrix applied).
/// `box` is extended by the whole tree's box in the same way.
std::shared_ptr<gltf::Node> copyNodeTree(
    const std::shared_ptr<gltf::Node>& source,
    std::map<std::string, std::shared_ptr<gltf::Node>>& nodesByName,
    std::map<std::string, util::BoundingBox>& boundsByName, MaterialCopies& materialCopies,
    util::BoundingBox& box);

/// One primitive of one mesh of a copied tree, where a material swap puts its material.
struct MaterialSlot {
    std::shared_ptr<gltf::Mesh> mesh;
    int primitiveIndex = 0;
};
/// Slots by the name that a swap gives: each primitive under its mesh's name and, when that
/// differs, under its material's name.
using MaterialSlots = std::map<std::string, std::vector<MaterialSlot>>;

/// The slots of every primitive of `root`'s tree, in the order of `collectMeshes`.
MaterialSlots collectMaterialSlots(const std::shared_ptr<gltf::Node>& root);

}  // namespace kv::viewer::data
