/*
 * Builds the meshes, nodes, scenes and lights of a document from JSON. References are resolved
 * against what the document already holds, so accessors and materials come before meshes, meshes
 * and lights before nodes, and nodes before scenes. Nodes are the exception among themselves:
 * readNodes walks them all, while readNode pulls in children through readChild, which may lead
 * back to readNodeAt. nodesInProgress_ holds the ids on the current path and serves both to stop
 * cycles and to limit the depth. A reference that leads nowhere is left out and reading goes on.
 */
#include <cstdlib>

#include "foundation/LogMessage.h"
#include "models/gltf/GlTFParser.h"
#include "models/gltf/JsonRead.h"

namespace kv::gltf {
namespace {

using util::JsonValue;

/// The first use of a view decides where GL binds it; a target from the file stays.
void useViewAs(const std::shared_ptr<Accessor>& accessor, int target) {
    // A target of 0 means that none is set yet. Attributes are read before indices, so a view that
    // serves both within one primitive is bound as an array buffer.
    if (accessor && accessor->bufferView && accessor->bufferView->target == 0) {
        accessor->bufferView->target = target;
    }
}

Primitive readPrimitive(const JsonValue& object, GlTF& document) {
    Primitive primitive;
    if (const JsonValue* attributes = util::findObject(object, "attributes")) {
        for (const auto& member : attributes->GetObject()) {
            const auto id = json::id(member.value);
            auto accessor = id ? json::resolve(document.accessors, *id) : nullptr;
            // An attribute whose accessor is not found gets no entry, so that the map holds no
            // null accessors from here.
            if (!accessor) continue;
            useViewAs(accessor, kArrayBuffer);
            primitive
                .attributes[std::string(member.name.GetString(), member.name.GetStringLength())] =
                std::move(accessor);
        }
    }
    if (const auto id = json::id(object, "indices")) {
        primitive.indices = json::resolve(document.accessors, *id);
        useViewAs(primitive.indices, kElementArrayBuffer);
    }
    if (const auto id = json::id(object, "material")) {
        primitive.material = json::resolve(document.materials, *id);
    }
    json::set(object, "mode", primitive.mode);
    return primitive;
}

/// T * R * S, with the quaternion used as written.
util::Mat4 composeTransform(const JsonValue& object) {
    // These start values make the identity, for a node that gives none of the three.
    float t[3] = {0, 0, 0};
    float q[4] = {0, 0, 0, 1};
    float s[3] = {1, 1, 1};
    json::floats(util::findArray(object, "translation"), t, 3);
    json::floats(util::findArray(object, "rotation"), q, 4);
    json::floats(util::findArray(object, "scale"), s, 3);
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // The columns are those of the rotation, each multiplied by its scale, so scaling acts before
    // rotation. A quarter turn about z, (0, 0, 0.7071, 0.7071), makes the first column about (0,
    // 1, 0): x turns into y. The quaternion is not normalised, so one that is not of unit length
    // distorts the result.
    const util::Vec4 c0{(1 - 2 * (y * y + z * z)) * s[0], 2 * (x * y + z * w) * s[0],
                        2 * (x * z - y * w) * s[0], 0};
    const util::Vec4 c1{2 * (x * y - z * w) * s[1], (1 - 2 * (x * x + z * z)) * s[1],
                        2 * (y * z + x * w) * s[1], 0};
    const util::Vec4 c2{2 * (x * z + y * w) * s[2], 2 * (y * z - x * w) * s[2],
                        (1 - 2 * (x * x + y * y)) * s[2], 0};
    return util::Mat4(c0, c1, c2, {t[0], t[1], t[2], 1});
}

util::Mat4 readTransform(const JsonValue& object) {
    constexpr unsigned kElements = 16;  // a 4x4 matrix, column by column
    const JsonValue* matrix = util::findArray(object, "matrix");
    // A matrix wins over translation, rotation and scale; one with fewer than 16 elements is
    // passed over in their favour.
    if (!matrix || matrix->Size() < kElements) return composeTransform(object);
    util::Mat4 result;
    json::floats(matrix, result.elements.data(), kElements);
    return result;
}

void addMesh(const JsonValue& reference, GlTF& document, Node& node) {
    const auto id = json::id(reference);
    if (auto mesh = id ? json::resolve(document.meshes, *id) : nullptr) {
        node.meshes.push_back(std::move(mesh));
    }
}

}  // namespace

std::shared_ptr<Mesh> GlTFParser::readMesh(const JsonValue& object) {
    auto mesh = std::make_shared<Mesh>();
    json::set(object, "name", mesh->name);
    if (const JsonValue* primitives = util::findArray(object, "primitives")) {
        mesh->primitives.reserve(primitives->Size());
        for (const JsonValue& primitive : primitives->GetArray()) {
            // Added even when it has no attributes, so that primitives keep their positions in the
            // file.
            mesh->primitives.push_back(readPrimitive(primitive, *document));
        }
    }
    return mesh;
}

void GlTFParser::readNodes(const JsonValue& nodes) {
    // If node 0 names node 2 as a child, 2 is read before 1, and the loop skips it when it gets
    // there.
    const auto readAt = [&](const std::string& id, const JsonValue& object) {
        if (json::resolve(document->nodes, id)) return;  // Read before, as a child.
        readNodeAt(id, object, nodes);
    };
    if (majorVersion == 1 && nodes.IsObject()) {
        // Children are found by name; an index keeps that from costing a scan each.
        for (const auto& member : nodes.GetObject()) {
            // Keys and pointers borrow from the JSON, which must stay unchanged until the index is
            // cleared below. Of two members with the same name the first is kept.
            nodesByName_.emplace(
                std::string_view(member.name.GetString(), member.name.GetStringLength()),
                &member.value);
        }
        for (const auto& member : nodes.GetObject()) {
            readAt(std::string(member.name.GetString(), member.name.GetStringLength()),
                   member.value);
        }
        nodesByName_.clear();
    } else if (majorVersion >= 2 && nodes.IsArray()) {
        for (unsigned i = 0; i < nodes.Size(); ++i) readAt(std::to_string(i), nodes[i]);
    }
}

std::shared_ptr<Node> GlTFParser::readNodeAt(const std::string& id, const JsonValue& object,
                                             const JsonValue& nodes) {
    // Children are read on first reference, so this recursion is as deep as the hierarchy.
    if (nodesInProgress_.size() >= static_cast<size_t>(kMaxNodeDepth)) {
        nodesTooDeep_ = true;
        return nullptr;
    }
    nodesInProgress_.insert(id);
    auto node = readNode(object, nodes);
    nodesInProgress_.erase(id);
    // Stored once its children are complete. Until then just nodesInProgress_ knows the id, which
    // is how readChild tells an ancestor from an unread node.
    document->nodes[id] = node;
    return node;
}

std::shared_ptr<Node> GlTFParser::readChild(const std::string& id, const JsonValue& nodes) {
    // A node named by two parents is read once and shared by both.
    if (auto known = json::resolve(document->nodes, id)) return known;
    // A node that is still being read is an ancestor: naming it would close a cycle.
    if (nodesInProgress_.count(id)) return nullptr;
    if (nodes.IsArray()) {
        const long index = std::strtol(id.c_str(), nullptr, 10);
        // The sign is tested first, because a negative index would turn into a huge unsigned one.
        if (index < 0 || static_cast<unsigned long>(index) >= nodes.Size()) return nullptr;
        return readNodeAt(id, nodes[static_cast<unsigned>(index)], nodes);
    }
    const auto named = nodesByName_.find(id);
    // With the index filled, a miss is final; the direct lookup serves for when it is empty.
    const JsonValue* object = named != nodesByName_.end() ? named->second
                              : nodesByName_.empty()      ? util::findMember(nodes, id)
                                                          : nullptr;
    if (object) return readNodeAt(id, *object, nodes);
    // Listing every name is worth its cost just for debugging; the result is null either way.
    if (util::getLogLevel() < static_cast<int>(util::LogLevel::Debug)) return nullptr;
    for (const auto& member : nodes.GetObject()) {
        util::LogMessage(util::LogLevel::Debug)
            << "    " << std::string_view(member.name.GetString(), member.name.GetStringLength());
    }
    return nullptr;
}

std::shared_ptr<Node> GlTFParser::readNode(const JsonValue& object, const JsonValue& nodes) {
    auto node = std::make_shared<Node>();
    json::set(object, "name", node->name);
    node->matrix = readTransform(object);
    if (const JsonValue* children = util::findArray(object, "children")) {
        for (const JsonValue& child : children->GetArray()) {
            // A glTF 2.0 child is an index into the array of nodes, a glTF 1.0 child a name.
            const bool fits = nodes.IsArray() ? child.IsNumber() && util::asInt(child).has_value()
                                              : nodes.IsObject() && child.IsString();
            const auto id = fits ? json::id(child) : std::nullopt;
            if (auto found = id ? readChild(*id, nodes) : nullptr) {
                // Children that are missing, too deep or would close a cycle are dropped: if A
                // names B and B names A, reading from A gives B under A and nothing under B.
                node->children.push_back(std::move(found));
            }
        }
    }
    // A single mesh is the 2.0 form and a list the 1.0 form; both end in the same list, the single
    // one first.
    if (const JsonValue* mesh = util::findMember(object, "mesh")) addMesh(*mesh, *document, *node);
    if (const JsonValue* meshes = util::findArray(object, "meshes")) {
        for (const JsonValue& mesh : meshes->GetArray()) addMesh(mesh, *document, *node);
    }
    const JsonValue* extensions = util::findObject(object, "extensions");
    const JsonValue* punctual =
        extensions ? util::findObject(*extensions, "KHR_lights_punctual") : nullptr;
    if (const auto light = punctual ? util::findInt(*punctual, "light") : std::nullopt) {
        // The index counts into the lights read so far; one out of range leaves the node without a
        // light.
        if (*light >= 0 && static_cast<size_t>(*light) < document->lights.size()) {
            node->light = document->lights[*light];
        }
    }
    return node;
}

std::shared_ptr<Scene> GlTFParser::readScene(const JsonValue& object) {
    auto scene = std::make_shared<Scene>();
    json::set(object, "name", scene->name);
    if (const JsonValue* nodes = util::findArray(object, "nodes")) {
        for (const JsonValue& reference : nodes->GetArray()) {
            const auto id = json::id(reference);
            // Looks nodes up without reading them, so a scene read before readNodes would stay
            // empty.
            if (auto node = id ? json::resolve(document->nodes, *id) : nullptr) {
                scene->nodes.push_back(std::move(node));
            }
        }
    }
    return scene;
}

std::shared_ptr<KHRLightPunctual> GlTFParser::readLight(const JsonValue& object) {
    auto light = std::make_shared<KHRLightPunctual>();
    json::set(object, "name", light->name);
    readVec3("color", object, light->color);
    json::set(object, "intensity", light->intensity);
    if (const auto type = json::text(object, "type")) {
        // An unknown word becomes a directional light, while an absent type keeps the default of
        // the record.
        light->type = static_cast<LightType>(lightTypeFromString(*type));
    }
    json::set(object, "range", light->range);
    if (const JsonValue* spot = util::findObject(object, "spot")) {
        json::set(*spot, "innerConeAngle", light->innerConeAngle);
        json::set(*spot, "outerConeAngle", light->outerConeAngle);
    }
    return light;
}

}  // namespace kv::gltf
