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

/// A primitive that glTF can hold: it has positions, draws at least one shape, its indices name
/// existing vertices, and every accessor of it has elements, all inside its buffer.
bool isWritable(const Primitive& primitive) {
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end() || !position->second) return false;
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
