#include "models/gltf/DocumentCheck.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "models/gltf/AccessorData.h"

namespace kv::gltf {
namespace {

/// Attributes that programs draw, with the components that they read.
struct DrawnAttribute {
    const char* name;
    int components;
};
/// Vertex colours are drawn as RGB or RGBA.
constexpr DrawnAttribute kDrawnAttributes[] = {{"NORMAL", 3}, {"TEXCOORD_0", 2}, {"COLOR_0", 3}};

/// The largest stride that glTF allows. GL refuses a vertex pointer above its own limit (at least
/// 2048 bytes), and would then draw from the pointer of the primitive before.
constexpr int kMaxVertexStride = 255;

/// Whether GL takes the accessor as a vertex attribute: OpenGL ES 2.0 has no 32-bit integers
/// there, and refusing the pointer would leave the one of the primitive before in place.
bool isDrawable(const Accessor& accessor) {
    return accessor.componentType != kUnsignedInt && accessor.byteStride <= kMaxVertexStride;
}

bool isUnsigned(int componentType) {
    return componentType == kUnsignedByte || componentType == kUnsignedShort ||
           componentType == kUnsignedInt;
}

/// Elements that the checks may read for each byte of the buffers, beyond a small allowance.
/// Sound models read each index and position once; accessors that overlap their views may read
/// some twice, but a model whose many accessors each claim the whole body fails instead of
/// costing time out of proportion to its size.
constexpr int64_t kElementsPerByte = 4;
/// Elements that any model may read, however small its buffers.
constexpr int64_t kElementAllowance = 1 << 16;

class Checker {
public:
    explicit Checker(const GlTF& document) {
        budget_ = kElementAllowance;
        for (const auto& [id, buffer] : document.buffers) {
            if (buffer) budget_ += kElementsPerByte * static_cast<int64_t>(buffer->data.size());
        }
    }

    CheckReport run(GlTF& document) {
        for (auto& [id, mesh] : document.meshes) {
            if (mesh) checkMesh(*mesh);
        }
        for (auto& [id, image] : document.images) {
            if (image && image->bufferView && !isViewInside(*image->bufferView)) {
                image->bufferView.reset();
                ++report_.droppedImages;
            }
        }
        return report_;
    }

private:
    void checkMesh(Mesh& mesh) {
        report_.primitives += static_cast<int>(mesh.primitives.size());
        const auto fails = [this](Primitive& primitive) { return !keep(primitive); };
        const auto end = std::remove_if(mesh.primitives.begin(), mesh.primitives.end(), fails);
        report_.droppedPrimitives += static_cast<int>(mesh.primitives.end() - end);
        mesh.primitives.erase(end, mesh.primitives.end());
    }

    bool keep(Primitive& primitive) {
        const auto position = primitive.attributes.find("POSITION");
        if (position == primitive.attributes.end() || !position->second) return false;
        const AccessorData positions(*position->second);
        if (!positions.valid() || position->second->type != AccessorType::VEC3 ||
            !isDrawable(*position->second)) {
            return false;
        }
        if (!positionsUsable(*position->second, positions)) return false;
        const int vertices = positions.count();

        for (const DrawnAttribute& drawn : kDrawnAttributes) {
            const auto found = primitive.attributes.find(drawn.name);
            if (found == primitive.attributes.end() || !found->second) continue;
            const AccessorData data(*found->second);
            if (!data.valid() || !isDrawable(*found->second) || data.count() < vertices ||
                data.components() < drawn.components) {
                return false;
            }
        }
        if (primitive.indices && !indicesFit(*primitive.indices, vertices)) return false;

        dropBrokenAttributes(primitive);
        return true;
    }

    /// Positions that are not finite would spoil every box, fit and pick. Positions that do not
    /// declare their corners get them here, from their elements, once.
    bool positionsUsable(Accessor& accessor, const AccessorData& data) {
        auto [known, fresh] = positionsUsable_.try_emplace(&accessor, false);
        if (!fresh) return known->second;
        if (!spend(data.count()) || !data.allFinite()) return false;
        if (!hasDeclaredCorners(accessor)) declareCorners(accessor, data);
        return known->second = true;
    }

    static void declareCorners(Accessor& accessor, const AccessorData& data) {
        util::BoundingBox box;
        for (int i = 0; i < data.count(); ++i) box.extend(data.vec3(i));
        if (box.empty) return;
        accessor.min = {box.min.x, box.min.y, box.min.z};
        accessor.max = {box.max.x, box.max.y, box.max.z};
    }

    bool spend(int elements) {
        if (elements > budget_) return false;
        budget_ -= elements;
        return true;
    }

    bool indicesFit(const Accessor& indices, int vertices) {
        const AccessorData data(indices);
        if (!data.valid() || !isUnsigned(data.componentType()) || data.components() != 1) {
            return false;
        }
        // GL reads indices tightly packed, whatever the stride says: the indices checked here
        // have to be the ones that it draws.
        const int size = componentSize(data.componentType());
        if (indices.byteStride != 0 && indices.byteStride != size) return false;
        if (data.count() == 0) return true;
        // Primitives often share their indices: each accessor is scanned once.
        auto [largest, fresh] = largestIndex_.try_emplace(&indices, 0);
        if (fresh) largest->second = spend(data.count()) ? data.maxIndex() : kTooCostly;
        return largest->second < static_cast<uint32_t>(vertices);
    }

    void dropBrokenAttributes(Primitive& primitive) {
        for (auto it = primitive.attributes.begin(); it != primitive.attributes.end();) {
            if (!it->second || !AccessorData(*it->second).valid()) {
                it = primitive.attributes.erase(it);
                ++report_.droppedAttributes;
            } else {
                ++it;
            }
        }
    }

    CheckReport report_;
    static constexpr uint32_t kTooCostly = UINT32_MAX;  ///< Above every vertex count.

    int64_t budget_;
    std::unordered_map<const Accessor*, uint32_t> largestIndex_;
    std::unordered_map<const Accessor*, bool> positionsUsable_;
};

/// What the trees of a document expand to, with shared children repeated.
struct HierarchyLimits {
    int depth;
    int64_t nodes;
    int64_t primitives;
};

/// Depth and expanded size of every subtree, each node measured once.
class HierarchyMeasure {
public:
    /// Nodes, and primitives drawn, of a subtree with shared children repeated, each capped just
    /// above its limit.
    struct Size {
        int64_t nodes = 0;
        int64_t primitives = 0;
    };

    explicit HierarchyMeasure(const HierarchyLimits& limits) : limits_(limits) {}

    /// Empty when the subtree is too deep to go on.
    std::optional<Size> expanded(const Node& node, int depth) {
        if (depth > limits_.depth) return std::nullopt;
        const auto known = measured_.find(&node);
        if (known != measured_.end()) {
            if (depth + known->second.height - 1 > limits_.depth) return std::nullopt;
            return known->second.size;
        }
        Measure measure{{1, primitivesOf(node)}, 1};
        for (const auto& child : node.children) {
            if (!child) continue;
            const std::optional<Size> size = expanded(*child, depth + 1);
            if (!size) return std::nullopt;
            add(measure.size, *size);
            measure.height = std::max(measure.height, measured_.at(child.get()).height + 1);
        }
        measured_.emplace(&node, measure);
        return measure.size;
    }

    void add(Size& sum, const Size& size) const {
        sum.nodes = std::min(sum.nodes + size.nodes, limits_.nodes + 1);
        sum.primitives = std::min(sum.primitives + size.primitives, limits_.primitives + 1);
    }

private:
    struct Measure {
        Size size;
        int height;
    };

    /// Whoever walks the tree visits every mesh that a node names, even one without primitives.
    int64_t primitivesOf(const Node& node) const {
        int64_t primitives = 0;
        for (const auto& mesh : node.meshes) {
            primitives +=
                std::max<int64_t>(1, mesh ? static_cast<int64_t>(mesh->primitives.size()) : 0);
        }
        return std::min(primitives, limits_.primitives + 1);
    }

    HierarchyLimits limits_;
    std::unordered_map<const Node*, Measure> measured_;
};

/// Elements of an array, or members of an object, under `name`.
int64_t countOf(const util::JsonValue& parent, const char* name) {
    const util::JsonValue* value = util::findMember(parent, name);
    if (!value) return 0;
    if (value->IsArray()) return value->Size();
    if (value->IsObject()) return value->MemberCount();
    return 0;
}

/// Calls `visit` with every element of an array, or every member value of an object.
template <class Visit>
void forEachIn(const util::JsonValue& parent, const char* name, Visit visit) {
    const util::JsonValue* value = util::findMember(parent, name);
    if (!value) return;
    if (value->IsArray()) {
        for (const auto& element : value->GetArray()) visit(element);
    } else if (value->IsObject()) {
        for (const auto& member : value->GetObject()) visit(member.value);
    }
}

/// Bytes that one reference to another object of the document costs: a shared pointer.
constexpr int64_t kReferenceBytes = 16;

}  // namespace

int64_t estimatedDocumentBytes(const util::JsonValue& root) {
    int64_t bytes = countOf(root, "buffers") * documentCostOf<Buffer>() +
                    countOf(root, "bufferViews") * documentCostOf<BufferView>() +
                    countOf(root, "accessors") * documentCostOf<Accessor>() +
                    countOf(root, "images") * documentCostOf<Image>() +
                    countOf(root, "samplers") * documentCostOf<Sampler>() +
                    countOf(root, "textures") * documentCostOf<Texture>() +
                    countOf(root, "materials") * documentCostOf<Material>() +
                    countOf(root, "meshes") * documentCostOf<Mesh>() +
                    countOf(root, "nodes") * documentCostOf<Node>() +
                    countOf(root, "scenes") * documentCostOf<Scene>();
    forEachIn(root, "meshes", [&](const util::JsonValue& mesh) {
        forEachIn(mesh, "primitives", [&](const util::JsonValue& primitive) {
            bytes += static_cast<int64_t>(sizeof(Primitive)) +
                     countOf(primitive, "attributes") * kObjectOverhead;
        });
    });
    forEachIn(root, "nodes", [&](const util::JsonValue& node) {
        bytes += (countOf(node, "children") + countOf(node, "meshes")) * kReferenceBytes;
    });
    forEachIn(root, "scenes", [&](const util::JsonValue& scene) {
        bytes += countOf(scene, "nodes") * kReferenceBytes;
    });
    if (const util::JsonValue* extensions = util::findObject(root, "extensions")) {
        if (const util::JsonValue* lights = util::findObject(*extensions, "KHR_lights_punctual")) {
            bytes += countOf(*lights, "lights") * documentCostOf<KHRLightPunctual>();
        }
    }
    return bytes;
}

CheckReport checkAgainstBytes(GlTF& document) {
    return Checker(document).run(document);
}

bool hierarchyFits(const GlTF& document, int maxDepth, int64_t maxNodes, int64_t maxPrimitives,
                   std::string& why) {
    HierarchyMeasure measure({maxDepth, maxNodes, maxPrimitives});
    // Every subtree on its own, then every scene whole.
    const auto fits = [&](const HierarchyMeasure::Size& size) {
        if (size.nodes > maxNodes) {
            why = "the node hierarchy expands beyond " + std::to_string(maxNodes) + " nodes";
            return false;
        }
        if (size.primitives > maxPrimitives) {
            why = "the node hierarchy draws more than " + std::to_string(maxPrimitives) +
                  " primitives";
            return false;
        }
        return true;
    };
    const auto tooDeep = [&] {
        why = "the node hierarchy is deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    };
    for (const auto& [id, node] : document.nodes) {
        if (!node) continue;
        const auto size = measure.expanded(*node, 1);
        if (!size) return tooDeep();
        if (!fits(*size)) return false;
    }
    for (const auto& [id, scene] : document.scenes) {
        if (!scene) continue;
        HierarchyMeasure::Size total;
        for (const auto& root : scene->nodes) {
            if (!root) continue;
            const auto size = measure.expanded(*root, 1);
            if (!size) return tooDeep();
            measure.add(total, *size);
            if (!fits(total)) return false;
        }
    }
    return true;
}

}  // namespace kv::gltf
