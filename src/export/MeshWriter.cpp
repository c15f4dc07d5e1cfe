#include <cstring>
#include <limits>

#include "export/ExportWriter.h"
#include "models/gltf/AccessorData.h"

namespace kv::gltf {
namespace {

constexpr const char* kTypeNames[] = {"SCALAR", "VEC2", "VEC3", "VEC4", "MAT2", "MAT3", "MAT4"};

const char* typeName(AccessorType type) {
    const auto index = static_cast<size_t>(type);
    return index < std::size(kTypeNames) ? kTypeNames[index] : kTypeNames[0];
}

int elementSize(const Accessor& accessor) {
    return componentCount(accessor.type) * componentSize(accessor.componentType);
}

/// The vertices that one point, line or triangle of a GL primitive mode needs.
int verticesPerShape(int mode) {
    return mode <= 0 ? 1 : mode <= 3 ? 2 : 3;
}

/// glTF allows no accessor without elements, nor one whose bytes lie outside its buffer.
bool hasElements(const Accessor& accessor) {
    return AccessorData(accessor).count() > 0;
}

/// How glTF 2.0 can hold an attribute: in its core, only with quantized geometry, or not at all.
enum class AttributeFit { Core, Quantized, None };

/// "NAME_n" with a decimal index n: whether `name` is that, for the `base` given.
bool isIndexed(const std::string& name, const char* base) {
    const size_t length = std::strlen(base);
    if (name.size() <= length + 1 || name.compare(0, length, base) != 0 || name[length] != '_') {
        return false;
    }
    for (size_t i = length + 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
    }
    return true;
}

/// glTF 2.0 lays vertex data out in steps of four bytes: elements start on a four-byte boundary
/// and the stride is a multiple of four, within the largest stride it allows.
bool isVertexLayout(const Accessor& accessor) {
    // Bytes: a vertex attribute's offset and stride keep to multiples of the alignment, and the
    // stride to at most the largest that a vertex layout allows.
    constexpr int kAlignment = 4;
    constexpr int kMaxStride = 252;
    const int stride = accessor.byteStride ? accessor.byteStride : elementSize(accessor);
    const int start = accessor.bufferView->byteOffset + accessor.byteOffset;
    return stride >= kAlignment && stride <= kMaxStride && stride % kAlignment == 0 &&
           start % kAlignment == 0;
}

/// The formats that glTF 2.0 allows each attribute semantic, and with KHR_mesh_quantization. A
/// semantic of glTF 1.0 that 2.0 does not know (its skins' JOINT and WEIGHT) fits none, nor data
/// laid out in steps that vertex data cannot take.
AttributeFit attributeFit(const std::string& name, const Accessor& accessor) {
    using Type = AccessorType;
    if (!accessor.bufferView || !isVertexLayout(accessor)) return AttributeFit::None;
    const int c = accessor.componentType;
    const bool normalized = accessor.normalized && c != kFloat;
    const bool isFloat = c == kFloat;
    const bool byteOrShort = c == kByte || c == kShort;
    const bool unsignedByteOrShort = c == kUnsignedByte || c == kUnsignedShort;
    const auto fit = [](bool core, bool quantized) {
        return core ? AttributeFit::Core : quantized ? AttributeFit::Quantized : AttributeFit::None;
    };
    const Type type = accessor.type;
    if (!name.empty() && name[0] == '_') return AttributeFit::Core;  // an application's own
    if (name == "POSITION") {
        return type != Type::VEC3 ? AttributeFit::None
                                  : fit(isFloat, byteOrShort || unsignedByteOrShort);
    }
    if (name == "NORMAL" || name == "TANGENT") {
        const Type wanted = name == "NORMAL" ? Type::VEC3 : Type::VEC4;
        return type != wanted ? AttributeFit::None : fit(isFloat, byteOrShort && normalized);
    }
    if (isIndexed(name, "TEXCOORD")) {
        return type != Type::VEC2 ? AttributeFit::None
                                  : fit(isFloat || (unsignedByteOrShort && normalized),
                                        byteOrShort || unsignedByteOrShort);
    }
    if (isIndexed(name, "COLOR")) {
        const bool shape = type == Type::VEC3 || type == Type::VEC4;
        return fit(shape && (isFloat || (unsignedByteOrShort && normalized)), false);
    }
    if (isIndexed(name, "JOINTS")) {
        return fit(type == Type::VEC4 && unsignedByteOrShort && !normalized, false);
    }
    if (isIndexed(name, "WEIGHTS")) {
        return type != Type::VEC4
                   ? AttributeFit::None
                   : fit(isFloat || (unsignedByteOrShort && normalized), byteOrShort && normalized);
    }
    return AttributeFit::None;
}

/// A primitive that glTF can hold: it has positions of a format glTF allows, draws at least one
/// shape, its indices name existing vertices, and every accessor of it has elements, all inside
/// its buffer.
bool isWritable(const Primitive& primitive) {
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end() || !position->second) return false;
    if (attributeFit("POSITION", *position->second) == AttributeFit::None) return false;
    for (const auto& [name, accessor] : primitive.attributes) {
        if (accessor && !hasElements(*accessor)) return false;
    }
    const int vertices = position->second->count;
    if (!primitive.indices) return vertices >= verticesPerShape(primitive.mode);

    const AccessorData indices(*primitive.indices);
    return indices.count() >= verticesPerShape(primitive.mode) &&
           indices.maxIndex() < static_cast<uint32_t>(vertices);
}

/// The least and greatest value of each component.
struct Bounds {
    std::vector<float> min;
    std::vector<float> max;
};

/// The true bounds of an accessor's elements. NaNs are passed over; a component with no other
/// value gets the bounds 0. The accessor is only read: it may be shared with models that other
/// threads read without the scene lock (the asset manager's kept models, copies being made).
Bounds computeBounds(const Accessor& accessor) {
    const AccessorData data(accessor);
    const int components = data.components();
    Bounds bounds{std::vector<float>(components, std::numeric_limits<float>::infinity()),
                  std::vector<float>(components, -std::numeric_limits<float>::infinity())};
    for (int i = 0; i < data.count(); ++i) {
        for (int c = 0; c < components; ++c) {
            const float value = data.component(i, c);
            if (value < bounds.min[c]) bounds.min[c] = value;
            if (value > bounds.max[c]) bounds.max[c] = value;
        }
    }
    for (int c = 0; c < components; ++c) {
        if (bounds.min[c] > bounds.max[c]) bounds.min[c] = bounds.max[c] = 0;
    }
    return bounds;
}

}  // namespace

int ExportWriter::writeMesh(const std::shared_ptr<Mesh>& mesh) {
    if (const auto found = meshIndices_.find(mesh.get()); found != meshIndices_.end()) {
        return found->second;
    }
    Value primitives = array();
    for (const Primitive& primitive : mesh->primitives) {
        if (!isWritable(primitive)) continue;
        Value object = this->object();
        Value attributes = this->object();
        for (const auto& [name, accessor] : primitive.attributes) {
            if (!accessor) continue;
            // What glTF 2.0 cannot hold is left out; drawing needs none of it.
            const AttributeFit fit = attributeFit(name, *accessor);
            if (fit == AttributeFit::None) continue;
            if (fit == AttributeFit::Quantized) extensionsUsed_[MeshQuantization] = true;
            attributes.AddMember(
                text(name), Value(writeAccessor(accessor, name == "POSITION", true)), allocator_);
        }
        add(object, "attributes", std::move(attributes));
        if (primitive.indices)
            add(object, "indices", writeAccessor(primitive.indices, false, false));
        std::shared_ptr<Material> material = primitive.material;
        if (!material && settings_.useDefaultMaterial) material = defaultMaterial_;
        if (material) add(object, "material", writeMaterial(material));
        add(object, "mode", primitive.mode);
        primitives.PushBack(object, allocator_);
    }
    // A mesh needs at least one primitive; one with none left is no mesh, now or later.
    int index = -1;
    if (!primitives.Empty()) {
        Value object = this->object();
        add(object, "primitives", std::move(primitives));
        if (settings_.writeNames) add(object, "name", mesh->name);
        index = append(meshes_, std::move(object));
    }
    meshIndices_.emplace(mesh.get(), index);
    return index;
}

int ExportWriter::writeAccessor(const std::shared_ptr<Accessor>& accessor, bool recomputeBounds,
                                bool deriveStride) {
    if (const auto found = accessorIndices_.find(accessor.get()); found != accessorIndices_.end()) {
        return found->second;
    }
    const int stride = accessor->byteStride ? accessor->byteStride
                       : deriveStride       ? elementSize(*accessor)
                                            : 0;
    Value object = this->object();
    add(object, "bufferView", writeBufferView(accessor->bufferView, stride));
    add(object, "byteOffset", accessor->byteOffset);
    add(object, "componentType", accessor->componentType);
    add(object, "count", accessor->count);
    if (accessor->normalized && accessor->componentType != kFloat) add(object, "normalized", true);
    add(object, "type", Value(rapidjson::StringRef(typeName(accessor->type))));
    if (recomputeBounds) {
        const Bounds bounds = computeBounds(*accessor);
        add(object, "max", numbers(bounds.max.data(), static_cast<int>(bounds.max.size())));
        add(object, "min", numbers(bounds.min.data(), static_cast<int>(bounds.min.size())));
    }
    const int index = append(accessors_, std::move(object));
    accessorIndices_.emplace(accessor.get(), index);
    return index;
}

}  // namespace kv::gltf
