/*
 * Copies glTF node trees and lists the meshes and material slots of a tree. One recursive copier
 * serves both the plain copies and the measured one; the pointers in `TreeCopy` decide whether
 * materials are duplicated and whether names and boxes are recorded. The slot list rests on the
 * same depth-first mesh walk that is offered to callers.
 */
#include "assets/NodeTreeCopy.h"

namespace kv::viewer {
namespace {

/// What a copy of a node tree does besides copying nodes, meshes and primitives.
struct TreeCopy {
    /// Null: the copies share their materials with the source.
    data::MaterialCopies* materialCopies = nullptr;
    /// Null: the copy is not measured, and its meshes keep the boxes of the source.
    std::map<std::string, std::shared_ptr<gltf::Node>>* nodesByName = nullptr;
    // Must be set whenever `nodesByName` is: only that pointer is tested before both are
    // dereferenced.
    std::map<std::string, util::BoundingBox>* boundsByName = nullptr;
};

std::shared_ptr<gltf::Mesh> copyMesh(const gltf::Mesh& source, const TreeCopy& how) {
    auto mesh = std::make_shared<gltf::Mesh>(source);
    if (!how.materialCopies) return mesh;
    for (gltf::Primitive& primitive : mesh->primitives) {
        if (!primitive.material) continue;
        // The map is keyed by the source material's address, so primitives with materials A, B, A
        // get two copies and still share A's. The source materials must outlive the use of the
        // map, or a reused address could match the wrong copy.
        std::shared_ptr<gltf::Material>& copy = (*how.materialCopies)[primitive.material.get()];
        if (!copy) copy = std::make_shared<gltf::Material>(*primitive.material);
        primitive.material = copy;
    }
    return mesh;
}

/// Extends `box` by the tree's box in mesh coordinates when the copy is measured.
std::shared_ptr<gltf::Node> copyTree(const gltf::Node& source, const TreeCopy& how,
                                     util::BoundingBox& box) {
    // Built field by field: a member not assigned here keeps its default in the copy.
    auto node = std::make_shared<gltf::Node>();
    node->name = source.name;
    node->matrix = source.matrix;
    node->light = source.light;
    for (const auto& mesh : source.meshes) {
        // A null mesh keeps its place in the list, whereas null children are dropped.
        node->meshes.push_back(mesh ? copyMesh(*mesh, how) : nullptr);
    }
    for (const auto& child : source.children) {
        if (!child) continue;
        // A fresh box for each child keeps earlier siblings out of the bounds recorded under the
        // child's name.
        util::BoundingBox childBox;
        node->children.push_back(copyTree(*child, how, childBox));
        box.extend(childBox);
    }
    if (!how.nodesByName) return node;
    // Nodes without meshes get no entry here, though their bounds are still recorded below.
    // Children finish before their parent; when names repeat, the last node finished keeps the
    // entry, while the bounds of all of them merge.
    if (!node->meshes.empty()) {
        (*how.nodesByName)[node->name] = node;
        for (const auto& mesh : node->meshes) {
            if (!mesh) continue;
            // Node matrices are not applied: a mesh spanning 0 to 1 under a node moved by 5 still
            // adds 0 to 1.
            box.extend(mesh->bounds);
        }
    }
    (*how.boundsByName)[node->name].extend(box);
    return node;
}

}  // namespace

// Materials stay shared with the source, so editing one in place shows in both.
std::shared_ptr<gltf::Mesh> copyGltfMesh(const std::shared_ptr<gltf::Mesh>& mesh) {
    return mesh ? copyMesh(*mesh, {}) : nullptr;
}

std::shared_ptr<gltf::Node> copyGltfNode(const std::shared_ptr<gltf::Node>& node) {
    util::BoundingBox unused;
    return node ? copyTree(*node, {}, unused) : nullptr;
}

// Appends in pre-order and keeps null entries, so callers must test each mesh. `node` itself must
// not be null.
void collectMeshes(const std::shared_ptr<gltf::Node>& node,
                   std::vector<std::shared_ptr<gltf::Mesh>>& meshes) {
    meshes.insert(meshes.end(), node->meshes.begin(), node->meshes.end());
    for (const auto& child : node->children) {
        if (child) collectMeshes(child, meshes);
    }
}

std::vector<std::shared_ptr<gltf::Mesh>> listMeshes(const std::shared_ptr<gltf::Node>& node) {
    std::vector<std::shared_ptr<gltf::Mesh>> meshes;
    collectMeshes(node, meshes);
    return meshes;
}

namespace data {

// The maps and `box` are added to, not cleared; whatever `box` holds on entry also enters the
// root's recorded bounds. `source` must not be null.
std::shared_ptr<gltf::Node> copyNodeTree(
    const std::shared_ptr<gltf::Node>& source,
    std::map<std::string, std::shared_ptr<gltf::Node>>& nodesByName,
    std::map<std::string, util::BoundingBox>& boundsByName, MaterialCopies& materialCopies,
    util::BoundingBox& box) {
    return copyTree(*source, {&materialCopies, &nodesByName, &boundsByName}, box);
}

MaterialSlots collectMaterialSlots(const std::shared_ptr<gltf::Node>& root) {
    MaterialSlots slots;
    for (const auto& mesh : listMeshes(root)) {
        if (!mesh) continue;
        for (size_t i = 0; i < mesh->primitives.size(); ++i) {
            const MaterialSlot slot{mesh, static_cast<int>(i)};
            const auto& material = mesh->primitives[i].material;
            // Each primitive is filed under its material's name and its mesh's name. The
            // comparison prevents a double entry when they match: mesh "Seat" with materials
            // "Wood" and "Seat" gives one slot under "Wood" and two under "Seat".
            if (material && material->name != mesh->name) slots[material->name].push_back(slot);
            slots[mesh->name].push_back(slot);
        }
    }
    return slots;
}

}  // namespace data
}  // namespace kv::viewer
