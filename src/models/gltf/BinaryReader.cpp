#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/LogMessage.h"
#include "models/gltf/AccessorData.h"
#include "models/gltf/DocumentCheck.h"
#include "models/gltf/GlTFParser.h"

namespace kv::gltf {
namespace {

constexpr const char* kTag = "glTF parser";
constexpr size_t kHeaderSize = 20;      ///< Magic, version, total length and the JSON chunk's head.
constexpr size_t kChunkHeaderSize = 8;  ///< Length and type of the binary chunk.
constexpr uint32_t kBinaryGlTF1 = 1;    ///< The container version of binary glTF 1.0.
constexpr const char* kBinaryGlTF1Buffer = "binary_glTF";

uint32_t word(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t{bytes[offset]} | uint32_t{bytes[offset + 1]} << 8 |
           uint32_t{bytes[offset + 2]} << 16 | uint32_t{bytes[offset + 3]} << 24;
}

util::LogMessage error() {
    return util::LogMessage(util::LogLevel::Error, kTag);
}

util::LogMessage warning() {
    return util::LogMessage(util::LogLevel::Warning, kTag);
}

/// The extensions whose data this reader understands; a file may use or require others.
bool isReadExtension(std::string_view name) {
    static constexpr std::string_view kRead[] = {"KHR_binary_glTF",
                                                 "KHR_materials_common",
                                                 "KHR_lights_punctual",
                                                 "KHR_texture_transform",
                                                 "KHR_mesh_quantization",
                                                 "KHR_materials_ior",
                                                 "KHR_materials_transmission",
                                                 "KHR_materials_specular",
                                                 "KHR_materials_volume",
                                                 "KHR_materials_clearcoat",
                                                 "KHR_materials_sheen"};
    for (const std::string_view read : kRead) {
        if (name == read) return true;
    }
    return false;
}

/// The names, comma-separated, of the extensions that the file uses or requires and that are not
/// read: what is drawn of the file lacks what they hold (compressed geometry, other textures).
std::string unreadExtensions(const util::JsonValue& root) {
    std::vector<std::string_view> unread;
    for (const char* list : {"extensionsRequired", "extensionsUsed"}) {
        const util::JsonValue* array = util::findArray(root, list);
        if (!array) continue;
        for (const util::JsonValue& element : array->GetArray()) {
            const auto name = util::asString(element);
            if (!name || isReadExtension(*name) ||
                std::find(unread.begin(), unread.end(), *name) != unread.end()) {
                continue;
            }
            unread.push_back(*name);
        }
    }
    std::string names;
    for (const std::string_view name : unread) {
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names;
}

/// The buffer that the body belongs to; null when the document has none, and the body is then
/// not read.
Buffer* bodyBuffer(GlTF& document, uint32_t containerVersion) {
    if (containerVersion == kBinaryGlTF1) {
        const auto found = document.buffers.find(kBinaryGlTF1Buffer);
        return found == document.buffers.end() ? nullptr : found->second.get();
    }
    return document.buffers.empty() ? nullptr : document.buffers.begin()->second.get();
}

/// Where the parts of a container lie, once its lengths are known to agree.
struct Container {
    uint32_t version = 0;
    std::string_view json;
    const uint8_t* body = nullptr;
    size_t bodyLength = 0;
};

/// Empty, with one error line, for bytes whose header is cut short or whose lengths contradict
/// each other; also empty, silently, for bytes that are no container at all.
std::optional<Container> readContainer(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "glTF", 4) != 0) return std::nullopt;
    if (bytes.size() < kHeaderSize) {
        error() << "incomplete data. the header needs " << kHeaderSize << " bytes but only "
                << bytes.size() << " bytes received";
        return std::nullopt;
    }
    Container container;
    container.version = word(bytes, 4);
    const uint64_t total = word(bytes, 8);
    const uint64_t jsonLength = word(bytes, 12);
    if (total > bytes.size()) {
        error() << "incomplete data. " << total << " bytes expected but only " << bytes.size()
                << " bytes received";
        return std::nullopt;
    }
    // In 64 bits none of these sums can wrap. A GLB 2.0 container may end with its JSON.
    const uint64_t jsonEnd = kHeaderSize + jsonLength;
    const bool binaryChunk = container.version != kBinaryGlTF1 && jsonEnd < total;
    const uint64_t bodyStart = binaryChunk ? jsonEnd + kChunkHeaderSize : jsonEnd;
    if (bodyStart > total) {
        error() << "glb lengths contradict each other: total length " << total << ", JSON length "
                << jsonLength;
        return std::nullopt;
    }
    container.json = {reinterpret_cast<const char*>(bytes.data()) + kHeaderSize,
                      static_cast<size_t>(jsonLength)};
    container.body = bytes.data() + bodyStart;
    container.bodyLength = static_cast<size_t>(total - bodyStart);
    return container;
}

/// The JSON text after the bytes of a leading byte-order mark, each skipped when present, so that
/// a mark that has lost some of its bytes is skipped too.
std::string_view withoutByteOrderMark(std::string_view json) {
    for (const char mark : {'\xEF', '\xBB', '\xBF'}) {
        if (!json.empty() && json.front() == mark) json.remove_prefix(1);
    }
    return json;
}

void extendByPositions(const Accessor& positions, const util::Mat4& world,
                       util::BoundingBox& bounds) {
    if (hasDeclaredCorners(positions)) {
        util::BoundingBox box;
        box.extend(drawnCorner(positions, positions.min));
        box.extend(drawnCorner(positions, positions.max));
        bounds.extend(box.transformed(world));
        return;
    }
    // No declared corners: the positions themselves.
    const AccessorData data(positions);
    for (int i = 0; i < data.count(); ++i) bounds.extend(world.transformPoint(data.position(i)));
}

}  // namespace

std::shared_ptr<GlTF> GlTFParser::parseBinary(const std::vector<uint8_t>& bytes,
                                              util::BoundingBox* bounds) {
    document.reset();
    const std::optional<Container> container = readContainer(bytes);
    if (!container) return nullptr;
    const util::JsonDocument root = util::parseJson(withoutByteOrderMark(container->json));
    if (!root.IsObject()) {
        error() << "glb contains invalid json data";
        return nullptr;
    }
    if (!sizeFits(root)) return nullptr;
    document = std::make_shared<GlTF>();
    if (container->version == kBinaryGlTF1) {
        // The body buffer of binary glTF 1.0 exists without being declared; a declaration replaces
        // this one.
        document->buffers[kBinaryGlTF1Buffer] = std::make_shared<Buffer>();
    }
    readDocument(root);
    if (Buffer* buffer = bodyBuffer(*document, container->version)) {
        buffer->data.assign(container->body, container->body + container->bodyLength);
    }
    const std::string unread = unreadExtensions(root);
    if (!hierarchyFits() || !bytesFit(unread)) {
        document.reset();
        return nullptr;
    }
    // Once, here, before the document can be shared: readers of a shared mesh write nothing.
    for (const auto& [id, mesh] : document->meshes) {
        if (mesh) mesh->updateBoundingBox();
    }
    if (!unread.empty()) {
        warning() << "glTF model uses extensions that are not read, drawn without them: " << unread;
    }
    if (bounds) accumulateSceneBounds(*bounds);
    return document;
}

bool GlTFParser::bytesFit(const std::string& unreadExtensions) {
    const CheckReport report = checkAgainstBytes(*document);
    if (report.nothingLeft()) {
        util::LogMessage message = error();
        message << "no primitive of the model fits its data: " << report.primitives
                << " primitives left out";
        if (!unreadExtensions.empty()) {
            message << "; the model needs extensions that are not read: " << unreadExtensions;
        }
        return false;
    }
    if (report.anyDropped()) {
        error() << "left out what does not fit the model's data: " << report.droppedPrimitives
                << " of " << report.primitives << " primitives, " << report.droppedAttributes
                << " attributes, " << report.droppedImages << " image views";
    }
    return true;
}

void GlTFParser::accumulateSceneBounds(util::BoundingBox& bounds) {
    if (!document->scene) return;
    const Scene& scene = *document->scene;
    if (majorVersion >= 2) {
        for (const auto& node : scene.nodes) accumulateBounds(node, bounds, util::Mat4());
        return;
    }
    // The first root of a glTF 1.0 model holds the frame of its authoring tool, left out; the
    // other roots count whole.
    if (scene.nodes.empty()) return;
    if (const auto& first = scene.nodes.front()) {
        for (const auto& child : first->children) accumulateBounds(child, bounds, util::Mat4());
    }
    for (size_t i = 1; i < scene.nodes.size(); ++i) {
        accumulateBounds(scene.nodes[i], bounds, util::Mat4());
    }
}

void GlTFParser::accumulateBounds(const std::shared_ptr<Node>& node, util::BoundingBox& bounds,
                                  const util::Mat4& parent) {
    if (!node) return;
    const util::Mat4 world = parent * node->matrix;
    for (const auto& mesh : node->meshes) {
        if (!mesh) continue;
        for (const Primitive& primitive : mesh->primitives) {
            const auto position = primitive.attributes.find("POSITION");
            if (position != primitive.attributes.end() && position->second) {
                extendByPositions(*position->second, world, bounds);
            }
        }
    }
    for (const auto& child : node->children) accumulateBounds(child, bounds, world);
}

bool GlTFParser::sizeFits(const util::JsonValue& root) {
    const int64_t bytes = estimatedDocumentBytes(root);
    if (bytes <= kMaxDocumentBytes) return true;
    error() << "glTF model refused: its objects would take " << (bytes >> 20) << " MB, more than "
            << (kMaxDocumentBytes >> 20) << " MB";
    return false;
}

bool GlTFParser::hierarchyFits() const {
    std::string why =
        "the node hierarchy is deeper than " + std::to_string(kMaxNodeDepth) + " levels";
    if (!nodesTooDeep_ && gltf::hierarchyFits(*document, kMaxNodeDepth, kMaxExpandedNodes,
                                              kMaxExpandedPrimitives, why)) {
        return true;
    }
    error() << "glTF model refused: " << why;
    return false;
}

}  // namespace kv::gltf
