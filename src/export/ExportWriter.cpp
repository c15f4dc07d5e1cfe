/*
 * Turns scene roots into the JSON arrays of a glTF document and a matching binary layout, then
 * packs both into one container. While the roots are walked, writers append objects to the member
 * arrays, place bytes in the chunk and refer to each other by array index. The top-level object is
 * assembled last, because it moves those arrays out and needs the final chunk length and extension
 * flags. The JSON values share one allocator, owned by the document member, so they must not
 * outlive the writer.
 */
#include "export/ExportWriter.h"

#include <algorithm>

#include "export/GLTFExport.h"
#include "export/GlbContainer.h"
#include "foundation/JsonText.h"
#include "models/gltf/Extra.h"
#include "models/gltf/GlTF.h"
#include "models/gltf/Material.h"
#include "scene/Node.h"

namespace kv::gltf {
namespace {

// Indexed by the `Extension` enum, so both lists must keep the same order. The JSON refers to
// these strings without copying them, which works because they are literals.
constexpr const char* kExtensionNames[] = {
    "KHR_texture_transform",      "KHR_lights_punctual",    "KHR_materials_ior",
    "KHR_materials_transmission", "KHR_materials_specular", "KHR_materials_volume",
    "KHR_materials_clearcoat",    "KHR_materials_sheen",    "KHR_mesh_quantization",
};

/// White, fully rough and metallic: what glTF assumes of a primitive that names no material.
std::shared_ptr<Material> makeDefaultMaterial() {
    auto material = std::make_shared<Material>();
    material->name = "nullmaterial";
    material->pbrMetallicRoughness.emplace();
    return material;
}

}  // namespace

std::vector<uint8_t> GLTFExport(GLTFExportSettings settings) {
    return ExportWriter(std::move(settings)).run();
}

// `allocator_` refers into `json_`, so `json_` must stay declared before it: members are
// initialized in declaration order.
ExportWriter::ExportWriter(GLTFExportSettings settings)
    : settings_(std::move(settings)),
      allocator_(json_.GetAllocator()),
      defaultMaterial_(makeDefaultMaterial()) {}

ExportWriter::~ExportWriter() = default;

const char* ExportWriter::extensionName(Extension extension) {
    return kExtensionNames[extension];
}

std::vector<uint8_t> ExportWriter::run() {
    for (const auto& root : settings_.roots) {
        if (!root || isExcluded(*root)) continue;
        const auto content = root->getGltfNode();
        // A root with glTF content is written from that content, any other as a scene node. A
        // result of -1 means nothing was written, and the scene then lists no index for it.
        const int index = content ? writeNode(content) : writeSceneNode(root);
        if (index >= 0) sceneNodes_.PushBack(index, allocator_);
    }
    // Can run only once, after every root: it leaves the member arrays moved from.
    const Value top = document();
    return packGlb(util::toCompactJson(top), binary_);
}

/// The top-level object. glTF forbids empty arrays and a buffer of no bytes, so what an export
/// has none of is left out rather than written empty.
rapidjson::Value ExportWriter::document() {
    Value top = object();
    Value asset = object();
    add(asset, "version", Value(rapidjson::StringRef("2.0")));
    add(asset, "generator", Value(rapidjson::StringRef(exportGenerator)));
    add(top, "asset", std::move(asset));

    Value used = array();
    for (int i = 0; i < ExtensionCount; ++i) {
        if (extensionsUsed_[i])
            used.PushBack(rapidjson::StringRef(extensionName(Extension(i))), allocator_);
    }
    if (!used.Empty()) add(top, "extensionsUsed", std::move(used));
    // Quantized geometry cannot be read by anyone who does not know the extension.
    if (extensionsUsed_[MeshQuantization]) {
        Value required = array();
        required.PushBack(rapidjson::StringRef(extensionName(MeshQuantization)), allocator_);
        add(top, "extensionsRequired", std::move(required));
    }

    Value scene = object();
    // With no nodes written, the scene stays an empty object, so index 0 below still refers to an
    // existing scene.
    if (!sceneNodes_.Empty()) add(scene, "nodes", std::move(sceneNodes_));
    Value scenes = array();
    scenes.PushBack(scene, allocator_);
    add(top, "scenes", std::move(scenes));
    add(top, "scene", 0);

    // Pointers, because RapidJSON values cannot be copied and each array is to be moved out of its
    // member.
    const std::pair<const char*, Value*> arrays[] = {
        {"nodes", &nodes_},
        {"meshes", &meshes_},
        {"accessors", &accessors_},
        {"materials", &materials_},
        {"images", &images_},
        {"textures", &textures_},
        {"bufferViews", &bufferViews_},
    };
    for (const auto& [name, values] : arrays) {
        if (!values->Empty()) add(top, name, std::move(*values));
    }
    if (binary_.length() > 0) {
        Value buffer = object();
        // This is the padded length: a single buffer of 5 bytes is declared as 8.
        add(buffer, "byteLength", static_cast<uint64_t>(binary_.length()));
        Value buffers = array();
        buffers.PushBack(buffer, allocator_);
        add(top, "buffers", std::move(buffers));
    }
    if (!lights_.Empty()) {
        Value lights = object();
        add(lights, "lights", std::move(lights_));
        Value extensions = object();
        add(extensions, "KHR_lights_punctual", std::move(lights));
        add(top, "extensions", std::move(extensions));
    }
    return top;
}

void ExportWriter::writeExtras(Value& target, const std::map<std::string, Extra>& extras) {
    if (extras.empty()) return;
    Value members = object();
    for (const auto& [key, value] : extras) {
        members.AddMember(text(key), extraToJson(value), allocator_);
    }
    add(target, "extras", std::move(members));
}

// Recurses through arrays and objects, so the JSON nests as deeply as the extra does. Strings
// leave the switch and are handled by the last line.
rapidjson::Value ExportWriter::extraToJson(const Extra& extra) {
    switch (extra.type) {
    case ExtraType::Int: return Value(extra.intValue);
    case ExtraType::Float: return number(extra.floatValue);
    case ExtraType::Array: {
        Value values = array();
        for (const Extra& element : extra.arrayValue) {
            values.PushBack(extraToJson(element), allocator_);
        }
        return values;
    }
    case ExtraType::Object: {
        Value members = object();
        for (const auto& [key, value] : extra.objectValue) {
            members.AddMember(text(key), extraToJson(value), allocator_);
        }
        return members;
    }
    case ExtraType::String: break;
    }
    return text(extra.stringValue);
}

int ExportWriter::writeBufferView(const std::shared_ptr<BufferView>& view, int stride) {
    // The stride is part of the key because glTF stores it on the view: one view asked for with
    // strides 0 and 12 becomes two entries over the same bytes, the first without `byteStride`.
    const auto key = std::make_pair(static_cast<const void*>(view.get()), stride);
    if (const auto found = bufferViewIndices_.find(key); found != bufferViewIndices_.end()) {
        return found->second;
    }
    // Must come before the offset lookup, which gives -1 for an unplaced buffer, and that would
    // turn into a huge unsigned offset.
    const int buffer = writeBuffer(view->buffer);
    const auto offset = static_cast<uint64_t>(binary_.offsetOf(view->buffer.get()));

    Value object = this->object();
    add(object, "buffer", buffer);
    // Offsets add up: a buffer placed at 8 with a view starting at 12 gives 20.
    add(object, "byteOffset", offset + static_cast<uint64_t>(view->byteOffset));
    add(object, "byteLength", view->byteLength);
    if (stride >= 1) add(object, "byteStride", stride);
    const int index = append(bufferViews_, std::move(object));
    bufferViewIndices_.emplace(key, index);
    return index;
}

int ExportWriter::writeBuffer(const std::shared_ptr<Buffer>& buffer) {
    // Placing a buffer again is harmless, as it keeps its first offset. The chunk holds a raw
    // pointer into `data`, so the vector must not be resized before the bytes are copied out.
    binary_.place(buffer, buffer->data.data(), buffer->data.size());
    return 0;
}

int ExportWriter::writeOwnBufferView(std::shared_ptr<const void> owner, const uint8_t* bytes,
                                     size_t size) {
    // The same owner is placed once, yet every call appends a new view, so callers that want to
    // share one must keep the index.
    const size_t offset = binary_.place(std::move(owner), bytes, size);
    Value object = this->object();
    add(object, "buffer", 0);
    add(object, "byteOffset", static_cast<uint64_t>(offset));
    add(object, "byteLength", static_cast<uint64_t>(size));
    return append(bufferViews_, std::move(object));
}

int ExportWriter::append(Value& array, Value&& object) {
    // `PushBack` moves the object in and leaves the argument null. The new element is the last,
    // hence size minus one.
    array.PushBack(object, allocator_);
    return static_cast<int>(array.Size()) - 1;
}

/// Model strings end at their first NUL byte; the JSON writer repairs invalid UTF-8.
rapidjson::Value ExportWriter::text(const std::string& string) {
    // Passing the allocator makes RapidJSON copy the characters, so the value does not depend on
    // the model string's lifetime.
    return Value(string.c_str(), allocator_);
}

rapidjson::Value ExportWriter::numbers(const float* values, int count) {
    Value list = array();
    list.Reserve(static_cast<rapidjson::SizeType>(count), allocator_);
    for (int i = 0; i < count; ++i) list.PushBack(number(values[i]), allocator_);
    return list;
}

void ExportWriter::add(Value& object, const char* name, Value&& value) {
    // The name is only referenced, so it must outlive the document, as a literal does. `AddMember`
    // does not look for an existing member, so adding a name twice would write it twice.
    object.AddMember(rapidjson::StringRef(name), value, allocator_);
}

void ExportWriter::add(Value& object, const char* name, const std::string& string) {
    add(object, name, text(string));
}

}  // namespace kv::gltf
