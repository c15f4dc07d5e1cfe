/*
 * Writes node trees into the writer's flat node list, children before parents, since a parent
 * names its children by index. writeNode walks glTF nodes and writeSceneNode walks scene nodes;
 * both leave meshes and lights to writeContent. A branch with nothing to show returns -1, and its
 * parent skips it. Nodes are not remembered as meshes and lights are, so one reached twice is
 * written twice.
 */
#include <algorithm>

#include "export/ExportWriter.h"
#include "models/gltf/GlTF.h"
#include "scene/Node.h"

namespace kv::gltf {
namespace {

// The indices divisible by 5 (0, 5, 10 and 15) are the diagonal of the 4 x 4 matrix.
bool isIdentity(const util::Mat4& matrix) {
    for (int i = 0; i < 16; ++i) {
        // A NaN differs from everything, so it never passes for the identity.
        if (!(matrix[i] == (i % 5 == 0 ? 1.0f : 0.0f))) return false;
    }
    return true;
}

}  // namespace

int ExportWriter::writeNode(const std::shared_ptr<Node>& node) {
    Value children = array();
    for (const auto& child : node->children) {
        if (!child) continue;
        const int index = writeNode(child);
        if (index >= 0) children.PushBack(index, allocator_);
    }
    Value object = this->object();
    // Must run before the test for emptiness, because it can add to `children`: a node with two
    // meshes may report no content of its own and still has to be written.
    const bool hasContent = writeContent(*node, object, children);
    if (!hasContent && children.Empty()) return -1;

    addName(object, node->name);
    addMatrix(object, node->matrix);
    if (!children.Empty()) add(object, "children", std::move(children));
    return append(nodes_, std::move(object));
}

int ExportWriter::writeSceneNode(const std::shared_ptr<SceneNode>& node) {
    // Returning here drops everything below the node as well.
    if (isExcluded(*node)) return -1;
    const auto content = node->getGltfNode();
    const auto sceneChildren = node->getChildren();
    if (sceneChildren.empty() && !content) return -1;

    Value object = this->object();
    addName(object, node->name);
    writeExtras(object, node->extras);

    Value children = array();
    for (const auto& child : sceneChildren) {
        // Cut-section solids and caps only exist to draw the cut; they are not part of the model.
        if (!child || child->cutSectionRole != viewer::scenegraph::CutSectionRole::None) continue;
        const int index = writeSceneNode(child);
        if (index >= 0) children.PushBack(index, allocator_);
    }
    // Only the meshes and the light of the attached glTF node are used; its own matrix, name and
    // children are not read.
    const bool hasContent = content && writeContent(*content, object, children);
    if (!hasContent && children.Empty()) return -1;

    addMatrix(object, node->localMatrix);
    if (!children.Empty()) add(object, "children", std::move(children));
    return append(nodes_, std::move(object));
}

bool ExportWriter::writeContent(const Node& content, Value& object, Value& children) {
    bool hasContent = false;
    // A single mesh sits on the node itself. An empty list takes the other branch, where the loop
    // does nothing.
    if (content.meshes.size() == 1) {
        const int mesh = content.meshes.front() ? writeMesh(content.meshes.front()) : -1;
        if (mesh >= 0) {
            add(object, "mesh", mesh);
            hasContent = true;
        }
    } else {
        // A glTF 2.0 node shows one mesh: each of several goes to a node of its own below it.
        for (const auto& each : content.meshes) {
            const int mesh = each ? writeMesh(each) : -1;
            if (mesh < 0) continue;
            Value meshNode = this->object();
            add(meshNode, "mesh", mesh);
            // The mesh node has no matrix, so it is placed by its parent. `hasContent` stays
            // false; the caller notices these meshes by `children` no longer being empty.
            children.PushBack(append(nodes_, std::move(meshNode)), allocator_);
        }
    }
    if (content.light) {
        Value light = this->object();
        add(light, "light", writeLight(content.light));
        Value extensions = this->object();
        add(extensions, "KHR_lights_punctual", std::move(light));
        add(object, "extensions", std::move(extensions));
        extensionsUsed_[LightsPunctual] = true;
        hasContent = true;
    }
    return hasContent;
}

void ExportWriter::addName(Value& object, const std::string& name) {
    if (!name.empty() && (settings_.writeNodeNames || settings_.writeNames)) {
        add(object, "name", name);
    }
}

void ExportWriter::addMatrix(Value& object, const util::Mat4& matrix) {
    // glTF takes a missing matrix for the identity.
    if (!isIdentity(matrix)) add(object, "matrix", numbers(matrix.data(), 16));
}

bool ExportWriter::isExcluded(const SceneNode& node) const {
    // Nodes are compared by address, so an equal name or content does not exclude one.
    const auto& excluded = settings_.excludedNodes;
    return std::any_of(excluded.begin(), excluded.end(),
                       [&](const auto& each) { return each.get() == &node; });
}

}  // namespace kv::gltf
