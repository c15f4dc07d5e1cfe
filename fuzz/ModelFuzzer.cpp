// Model bytes from the outside, GLB or MessagePack, through the readers to placed items in a
// scene, their bounds, a pick through them and the GLB export of the scene.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/Item.h"
#include "assets/UrlRules.h"
#include "documents/Design.h"
#include "export/SceneExport.h"
#include "foundation/BoundingBox.h"
#include "models/gltf/GlTFParser.h"
#include "models/msgpack/MessagePackModel.h"
#include "scene/Node.h"
#include "scene/RayTests.h"
#include "scene/Scenegraph.h"

// Pictures are decoded by stb, which is not ours to fuzz: here every picture is one that does not
// decode, as a damaged one is (the link redirects the library's calls to this).
extern "C" int __wrap_stbi_info_from_memory(const unsigned char*, int, int*, int*, int*) {
    return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using kv::util::BoundingBox;

/// Magic, version, total length, then the JSON chunk's length and type.
constexpr size_t kGlbHeader = 20;

uint32_t readWord(const uint8_t* bytes) {
    uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

void writeWord(uint8_t* bytes, size_t value) {
    const auto word = static_cast<uint32_t>(value);
    std::memcpy(bytes, &word, 4);
}

/// Mutates the JSON chunk of a GLB container and mends the container's lengths to fit, so that
/// changes to the glTF text reach the glTF reader rather than ending at the container's checks.
/// False when the bytes hold no such chunk.
bool mutateGlbJson(uint8_t* data, size_t& size, size_t maxSize) {
    if (size < kGlbHeader || std::memcmp(data, "glTF", 4) != 0) return false;
    const size_t jsonLength = readWord(data + 12);
    const size_t total = readWord(data + 8);
    if (total > size || jsonLength > total - std::min(total, kGlbHeader)) return false;
    const size_t restLength = size - kGlbHeader - jsonLength;
    if (maxSize <= kGlbHeader + restLength) return false;
    std::vector<uint8_t> json(data + kGlbHeader, data + kGlbHeader + jsonLength);
    json.resize(maxSize - kGlbHeader - restLength);
    const size_t mutated = LLVMFuzzerMutate(json.data(), jsonLength, json.size());
    std::memmove(data + kGlbHeader + mutated, data + kGlbHeader + jsonLength, restLength);
    std::memcpy(data + kGlbHeader, json.data(), mutated);
    writeWord(data + 8, total - jsonLength + mutated);
    writeWord(data + 12, mutated);
    size = kGlbHeader + mutated + restLength;
    return true;
}
using kv::util::Vec3;
using kv::util::Vec4;
using kv::viewer::scenegraph::Node;

bool isGlb(const std::vector<uint8_t>& bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
}

std::shared_ptr<kv::gltf::GlTF> readModel(const std::vector<uint8_t>& bytes, bool glb,
                                          BoundingBox& bounds) {
    if (glb) return kv::gltf::GlTFParser().parseBinary(bytes, &bounds);
    return kv::gltf::readMessagePackModel(bytes, &bounds);
}

/// An item of the kind `type` whose model comes from a URL of the model's kind, as the asset
/// manager decides by the URL which reader a download goes to.
std::shared_ptr<kv::viewer::data::Item> makeItem(const std::string& type, bool glb) {
    kv::engine::model::Object object;
    object.type = type;
    object.assetId = "fuzz";
    object.position = {1, 2, 0};
    object.size = {0.9f, 0.2f, 2.1f};
    object.rotation = {0, 0, 30};
    object.frameColor = "#806040";
    object.doorColor = "#ffffff";
    kv::engine::Asset asset;
    asset.valid = true;
    asset.level = type == "furniture" ? 0 : -1;
    asset.urls[kv::engine::kModelUrlKey] = glb ? "model.glb" : "model.webglz";
    return std::make_shared<kv::viewer::data::Item>(object, asset);
}

/// Segments through the middle of the scene's box, from above and from the side.
void pickThrough(const Node& root, const BoundingBox& box) {
    if (box.empty) return;
    const Vec3 centre = box.center();
    const Vec3 reach = box.size() + Vec3{1, 1, 1};
    (void)root.pick(Vec4(centre + Vec3{0, reach.y, 0}, 1), Vec4(centre - Vec3{0, reach.y, 0}, 1));
    (void)root.pick(Vec4(centre - Vec3{reach.x, 0, 0}, 1), Vec4(centre + Vec3{reach.x, 0, 0}, 1));
}

}  // namespace

/// Every other mutation of a GLB container changes its glTF text only; the rest change any byte.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize,
                                          unsigned int seed) {
    if (seed % 2 == 0 && mutateGlbJson(data, size, maxSize)) return size;
    return LLVMFuzzerMutate(data, size, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const bool glb = isGlb(bytes);
    BoundingBox bounds;
    const std::shared_ptr<kv::gltf::GlTF> model = readModel(bytes, glb, bounds);

    kv::viewer::scenegraph::Scenegraph scene;
    const auto furniture = std::make_shared<Node>("furniture");
    scene.addNode(furniture);
    if (!glb) {
        // The simple rendering model of the same bytes, held by a node and hit like the items.
        BoundingBox declared;
        furniture->renderables = kv::gltf::readMessagePackRenderables(bytes, &declared);
        for (const auto& renderable : furniture->renderables) {
            (void)kv::viewer::scenegraph::intersectRayRenderMesh(
                declared.min, declared.max + Vec3{1, 1, 1}, renderable->mesh(), nullptr);
        }
    }
    if (!model || !model->scene || model->scene->nodes.empty() || !model->scene->nodes.front()) {
        return 0;
    }
    // As furniture, stood up and placed by its box, and as a door, stretched to its opening.
    for (const char* type : {"furniture", "door"}) {
        const auto item = makeItem(type, glb);
        item->attachModel(model, bounds, {});
        scene.addNode(item->node, furniture);
    }
    scene.update(0);
    pickThrough(*scene.root, scene.getBoundingBox());
    kv::viewer::SceneExportOptions options;
    options.nodeNames = true;
    options.writeSpecular = true;
    (void)kv::gltf::exportScene(scene, furniture, {}, options);
    return 0;
}
