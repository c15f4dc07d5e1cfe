#include "assets/NodeTreeCopy.h"

namespace kv::viewer::data {
namespace {

std::shared_ptr<gltf::Mesh> copyMesh(const gltf::Mesh& source, MaterialCopies& materialCopies) {
    auto mesh = std::make_shared<gltf::Mesh>(source);
    for (gltf::Primitive& primitive : mesh->primitives) {
        if (!primitive.material) continue;
        std::shared_ptr<gltf::Material>& copy = materialCopies[primitive.material.get()];
        if (!copy) copy = std::make_shared<gltf::Material>(*primitive.material);
        primitive.material = copy;
    }
    return mesh;
}

}  // namespace

std::shared_ptr<gltf::Node> copyNodeTree(
    const std::shared_ptr<gltf::Node>& source,
    std::map<std::string, std::shared_ptr<gltf::Node>>& nodesByName,
    std::map<std::string, util::BoundingBox>& boundsByName, MaterialCopies& materialCopies,
    util::BoundingBox& box) {
    auto node = std::make_shared<gltf::Node>();
    node->name = source->name;
    node->matrix = source->matrix;
    node->light = source->light;
    for (const auto& mesh : source->meshes) {
        node->meshes.push_back(mesh ? copyMesh(*mesh, materialCopies) : nullptr);
    }
    for (const auto& child : source->children) {
        if (!child) continue;
        util::BoundingBox childBox;
        node->children.push_back(
            copyNodeTree(child, nodesByName, boundsByName, materialCopies, childBox));
        box.extend(childBox);
    }
    if (!node->meshes.empty()) {
        nodesByName[node->name] = node;
        for (const auto& mesh : node->meshes) {
            if (!mesh) continue;
            box.extend(mesh->bounds);
        }
    }
    boundsByName[node->name].extend(box);
    return node;
}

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

MaterialSlots collectMaterialSlots(const std::shared_ptr<gltf::Node>& root) {
    MaterialSlots slots;
    for (const auto& mesh : listMeshes(root)) {
        if (!mesh) continue;
        for (size_t i = 0; i < mesh->primitives.size(); ++i) {
            const MaterialSlot slot{mesh, static_cast<int>(i)};
            const auto& material = mesh->primitives[i].material;
            if (material && material->name != mesh->name) slots[material->name].push_back(slot);
            slots[mesh->name].push_back(slot);
        }
    }
    return slots;
}

}  // namespace kv::viewer::data
