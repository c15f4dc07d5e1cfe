#include "assets/Item.h"

#include <set>
#include <tuple>

#include "assets/AssetManager.h"
#include "assets/AsyncDoneHandler.h"
#include "assets/MetaProduct.h"
#include "assets/NodeTreeCopy.h"
#include "assets/ResourceManager.h"
#include "assets/UrlRules.h"
#include "foundation/Assert.h"
#include "foundation/LogMessage.h"
#include "foundation/Units.h"
#include "scene/Scenegraph.h"

namespace kv::viewer::data {
namespace {

using util::kCentimetresPerMetre;
using util::LogLevel;
using util::LogMessage;
using util::Mat4;
using util::Vec3;

/// The swap id that hides a part.
constexpr const char* kHiddenMaterialId = "0";

/// Watts to candela of a lamp that shines in every direction: 683 / (4 pi).
constexpr double kCandelaPerWatt = 54.35141306588226;

bool isUsable(const std::shared_ptr<gltf::GlTF>& model) {
    return model && model->scene && !model->scene->nodes.empty() && model->scene->nodes.front();
}

util::Vec4 scaled(const Vec3& v, float factor) {
    return {v.x * factor, v.y * factor, v.z * factor, 0};
}

Mat4 translation(const Vec3& offset) {
    return Mat4::translation(offset);
}

Mat4 turn(float degrees, const Vec3& axis) {
    return Mat4::rotation(util::toRadians(degrees), axis);
}

const Vec3 kXAxis{1, 0, 0};
const Vec3 kYAxis{0, 1, 0};
const Vec3 kZAxis{0, 0, 1};
/// Stands a y-up model up in the z-up item layers, facing the other way.
const Mat4 kUpright = turn(90, kXAxis) * turn(180, kYAxis);

/// The scale that makes `extent` (cm) as long as `size` (cm), without dividing by nothing.
float fit(float size, float extent) {
    // An extent below this many centimetres is none; the model then takes this as its scale along
    // that axis, next to nothing, rather than a division by nothing.
    constexpr float kSmallest = 0.00001f;
    return extent < kSmallest ? kSmallest : size / extent;
}

/// Levels whose models have y up.
bool hasYUp(int level) {
    return level == 3 || level == -1;
}

util::Vec4 workingColour(const util::Color& colour) {
    return colour.toWorkingSpace().toVec4();
}

/// The invisible material of the swap id "0", shared by every item; never changed once made.
const std::shared_ptr<gltf::Material>& defaultSwapMaterial() {
    static const std::shared_ptr<gltf::Material> material = [] {
        auto m = std::make_shared<gltf::Material>();
        m->alphaMode = gltf::AlphaMode::MASK;
        m->alphaCutoff = 0.5f;
        gltf::PBRMetallicRoughness pbr;
        pbr.baseColorFactor = {1, 1, 1, 0};
        m->pbrMetallicRoughness = pbr;
        gltf::KHRMaterialsCommon common;
        common.technique = gltf::Technique::LAMBERT;
        common.diffuse = {1, 1, 1, 0};
        common.transparency = 1;
        common.transparent = true;
        m->khrMaterialsCommon = common;
        return m;
    }();
    return material;
}

using NodesByName = std::map<std::string, std::shared_ptr<gltf::Node>>;
using BoundsByName = std::map<std::string, util::BoundingBox>;

/// The matrices that keep the nine parts of a door or window edge to edge at another size.
void stretchOpening(const NodesByName& nodesByName, const BoundsByName& boundsByName,
                    const util::Vec4& size) {
    const auto part = [&](const char* name) {
        const auto found = boundsByName.find(name);
        return found == boundsByName.end() ? util::BoundingBox() : found->second;
    };
    const auto width = [](const util::BoundingBox& box) {
        return box.empty ? 0 : box.max.x - box.min.x;
    };
    const auto height = [](const util::BoundingBox& box) {
        return box.empty ? 0 : box.max.y - box.min.y;
    };
    const float wL = width(part("L")), wR = width(part("R")), wC = width(part("C"));
    const float hT = height(part("T")), hB = height(part("B")), hC = height(part("C"));
    const float W = size.x / kCentimetresPerMetre, H = size.z / kCentimetresPerMetre;
    // Without a centre part to stretch, an axis keeps the model's own size.
    const float sx = wC > 0 ? (W - wL - wR) / wC : 1;
    const float sy = hC > 0 ? (H - hT - hB) / hC : 1;
    const float dx = wC > 0 ? (wL + wC + wR - W) / 2 : 0;
    const float dy = hC > 0 ? (hT + hC + hB - H) / 2 : 0;

    struct Layout {
        const char* name;
        bool stretchX, stretchY;
        float moveX, moveY;  // signs of dx and dy
    };
    static constexpr Layout kParts[] = {
        {"BL", false, false, 1, 1},  {"B", true, false, 1, 1},  {"BR", false, false, -1, 1},
        {"L", false, true, 1, 1},    {"C", true, true, 1, 1},   {"R", false, true, -1, 1},
        {"TL", false, false, 1, -1}, {"T", true, false, 1, -1}, {"TR", false, false, -1, -1},
    };
    for (const auto& [name, node] : nodesByName) {
        Mat4 matrix;
        for (const Layout& layout : kParts) {
            if (name != layout.name) continue;
            matrix = translation({layout.moveX * dx, layout.moveY * dy, 0}) *
                     Mat4::scaling({layout.stretchX ? sx : 1, layout.stretchY ? sy : 1, 1});
        }
        node->matrix = matrix;
    }
}

void setDiffuse(const std::map<std::string, std::shared_ptr<gltf::Material>>& materialsByName,
                const char* name, const util::Vec4& colour) {
    const auto found = materialsByName.find(name);
    if (found == materialsByName.end() || !found->second->khrMaterialsCommon) return;
    found->second->khrMaterialsCommon->diffuse = colour;
    // The metallic-roughness record, which the metallic-roughness views draw and the export
    // writes, shows the same colour.
    if (auto& pbr = found->second->pbrMetallicRoughness) pbr->baseColorFactor = colour;
}

/// Gives every lamp of the tree its own copy of its light, with the design's colour and its share
/// of the design's power.
void setLamps(const std::shared_ptr<gltf::Node>& root, const engine::model::Light& design) {
    std::map<const gltf::KHRLightPunctual*, std::pair<std::shared_ptr<gltf::KHRLightPunctual>, int>>
        copies;
    int total = 0;
    std::vector<gltf::Node*> open{root.get()};
    while (!open.empty()) {
        gltf::Node* node = open.back();
        open.pop_back();
        for (const auto& child : node->children) {
            if (child) open.push_back(child.get());
        }
        if (!node->light) continue;
        auto& [copy, count] = copies[node->light.get()];
        if (!copy) copy = std::make_shared<gltf::KHRLightPunctual>(*node->light);
        node->light = copy;
        ++count;
        ++total;
    }
    if (total == 0) return;
    // A lamp whose colour the design does not give shines white.
    const util::Color white{1, 1, 1, 1};
    const util::Vec4 colour = workingColour(design.color ? *design.color : white);
    const float perLamp =
        design.on ? static_cast<float>(static_cast<float>(design.watt / total) * kCandelaPerWatt)
                  : 0;
    for (auto& [source, entry] : copies) {
        entry.first->color = {colour.x, colour.y, colour.z};
        entry.first->intensity = static_cast<float>(entry.second) * perLamp;
    }
}

/// The model and fallback URLs: those of a configurable product when it gives any, else those of
/// the record (its fallback alone becomes the model when the record has no model).
std::pair<std::string, std::string> chooseUrls(const engine::Asset& asset,
                                               const std::map<std::string, std::string>& features) {
    if (asset.product) {
        std::vector<std::string> urls = asset.product->urls(asset, features);
        if (urls.size() == 1) return {std::move(urls[0]), std::string()};
        if (urls.size() > 1) return {std::move(urls[0]), std::move(urls[1])};
    }
    std::string model;
    std::string fallback;
    if (const auto found = asset.urls.find(engine::kModelUrlKey); found != asset.urls.end()) {
        model = found->second;
    }
    if (const auto found = asset.urls.find(engine::kFallbackUrlKey); found != asset.urls.end()) {
        (model.empty() ? model : fallback) = found->second;
    }
    return {std::move(model), std::move(fallback)};
}

/// Every root of the scene under one node: the root itself when it is the only one.
std::shared_ptr<gltf::Node> allRoots(const gltf::Scene& scene) {
    if (scene.nodes.size() == 1) return scene.nodes.front();
    auto wrapper = std::make_shared<gltf::Node>();
    for (const auto& root : scene.nodes) {
        if (root) wrapper->children.push_back(root);
    }
    return wrapper;
}

/// The node that stands a y-up model upright in the z-up item layers.
std::shared_ptr<gltf::Node> standUp(const gltf::Scene& scene) {
    auto upright = std::make_shared<gltf::Node>();
    upright->matrix = turn(90, kXAxis);
    upright->children = scene.nodes;
    auto wrapper = std::make_shared<gltf::Node>();
    wrapper->children.push_back(std::move(upright));
    return wrapper;
}

/// Loads the GLB of a catalogue material and hands over its first material, or an empty pointer
/// when there is none.
void loadMaterial(AssetManager& assetManager, const std::string& url,
                  const std::function<void(const std::shared_ptr<gltf::Material>&)>& onMaterial) {
    assetManager.loadAsset(
        url,
        [onMaterial](const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox&) {
            // The material of the lowest id: the first of a glTF 2.0 file.
            onMaterial(model && !model->materials.empty() ? model->materials.begin()->second
                                                          : nullptr);
        },
        true);
}

/// Makes the render queue file again the primitives of `meshes` below `node`, whose materials
/// changed. The caller holds the scene lock.
void refile(const std::shared_ptr<scenegraph::Node>& node,
            const std::set<const gltf::Mesh*>& meshes) {
    KV_ASSERT(node->sceneLockHeld(), "the caller holds the scene lock");
    scenegraph::Scenegraph* scene = node->getScenegraph();
    if (!scene) return;
    std::vector<std::shared_ptr<scenegraph::Node>> open{node};
    while (!open.empty()) {
        const std::shared_ptr<scenegraph::Node> current = std::move(open.back());
        open.pop_back();
        for (const auto& child : current->children()) open.push_back(child);
        const std::shared_ptr<gltf::Node>& content = current->getGltfNode();
        if (!content) continue;
        for (const auto& mesh : content->meshes) {
            if (mesh && meshes.count(mesh.get())) {
                scene->notifyNodeChanged(current, content);
                break;
            }
        }
    }
}

}  // namespace

Item::Item(const engine::model::Object& object, const engine::Asset& asset)
    : node(std::make_shared<scenegraph::Node>(object.assetId)),
      level(asset.level),
      objectType(object.type),
      isOpening(objectType == "door" || objectType == "window" || objectType == "opening"),
      index(object.index),
      frameColor(util::Color::parse(object.frameColor)),
      doorColor(util::Color::parse(object.doorColor)),
      features(object.features),
      position(scaled(object.position, 100)),
      size(scaled(object.size, 100)),
      rotation(object.rotation.x, object.rotation.y, object.rotation.z, 0),
      mirror{object.mirror.x, object.mirror.y},
      light(object.light),
      materialSwaps_(object.materials) {
    gltf::Extras& extras = node->extras;
    extras["kv_asset"] = gltf::stringExtra(object.assetId);
    extras["kv_object_type"] = gltf::stringExtra(objectType);
    extras["kv_level"] = gltf::intExtra(asset.level);
    if (!isOpening) {
        extras["kv_name"] = gltf::stringExtra(asset.name);
        gltf::Extra tags;
        tags.type = gltf::ExtraType::Array;
        for (const int tag : asset.tags) tags.arrayValue.push_back(gltf::intExtra(tag));
        extras["kv_tags"] = std::move(tags);
    }

    std::tie(url, fallbackUrl) = chooseUrls(asset, features);
    isGlb_ = AssetManager::isGlbUrl(url);
    if (isGlb_) {
        bounds_.extend(asset.bboxMin / kCentimetresPerMetre)
            .extend(asset.bboxMax / kCentimetresPerMetre);
        // The height lies along the box's y at the levels whose catalogue boxes are y-up.
        const Vec3 extent = bounds_.max - bounds_.min;
        if (size.z == 0) size.z = (hasYUp(level) ? extent.y : extent.z) * kCentimetresPerMetre;
    }
}

void Item::loadAsset(const std::shared_ptr<AssetManager>& assetManager,
                     const std::shared_ptr<engine::ResourceManager>& resourceManager,
                     std::function<void()> onDone) {
    {
        const std::lock_guard lock(mutex_);
        assetManager_ = assetManager;
        resourceManager_ = resourceManager;
    }
    loadModel(url, false, std::move(onDone));
}

void Item::loadModel(const std::string& modelUrl, bool isFallback, std::function<void()> onDone) {
    const std::shared_ptr<Item> self = shared_from_this();
    const std::shared_ptr<AssetManager> manager = [&] {
        const std::lock_guard lock(mutex_);
        return assetManager_.lock();
    }();
    const auto loaded = [self, isFallback](const std::shared_ptr<gltf::GlTF>& model,
                                           const util::BoundingBox& box,
                                           const std::function<void()>& done) {
        if (isFallback) {
            self->onFallbackLoaded(model, box, done);
        } else {
            self->onModelLoaded(model, box, done);
        }
    };
    // Without a URL (or one that could not be made safe) nothing is asked: that fails at once.
    if (modelUrl.empty() || !manager) {
        loaded(nullptr, {}, onDone);
        return;
    }
    manager->loadAsset(
        modelUrl,
        [loaded, onDone = std::move(onDone)](const std::shared_ptr<gltf::GlTF>& model,
                                             const util::BoundingBox& box) {
            loaded(model, box, onDone);
        },
        true);
}

void Item::onModelLoaded(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                         const std::function<void()>& onDone) {
    if (isUsable(model)) {
        showModel(model, box, url, onDone);
        return;
    }
    LogMessage(LogLevel::Error) << "Failed to load 3D asset: " << url;
    LogMessage(LogLevel::Error) << "Trying fallback asset: " << fallbackUrl;
    if (fallbackUrl.empty() || fallbackUrl == url) {
        if (onDone) onDone();
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        isGlb_ = AssetManager::isGlbUrl(fallbackUrl);
    }
    loadModel(fallbackUrl, true, onDone);
}

void Item::onFallbackLoaded(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                            const std::function<void()>& onDone) {
    if (isUsable(model)) {
        showModel(model, box, fallbackUrl, onDone);
        return;
    }
    LogMessage(LogLevel::Error) << "Failed to load 3D fallback: " << fallbackUrl;
    if (onDone) onDone();
}

void Item::showModel(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                     const std::string& shownUrl, const std::function<void()>& onDone) {
    auto counter = std::make_shared<util::AsyncDoneHandler>(onDone);
    {
        const scenegraph::SceneLock lock = node->lockScene();
        node->extras["kv_url"] = gltf::stringExtra(shownUrl);
    }
    attachModel(model, box, counter);
    // `onDone` runs when the last swap has let go of the counter.
}

void Item::attachModel(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                       const std::shared_ptr<util::AsyncDoneHandler>& counter) {
    std::map<std::string, std::string> swaps;
    std::shared_ptr<gltf::Node> content;
    {
        // Also the copies read the cached model under the lock: drawing writes into materials.
        const scenegraph::SceneLock lock = node->lockScene();
        content = prepareModel(model, box);
        if (!isOpening) swaps = materialSwaps();
    }
    // Swaps that need no download are in place before the node shows the model, so that no frame
    // shows a part that a swap hides or recolours.
    for (const auto& [name, id] : swaps) setMaterialInternal(name, id, counter);
    node->setGltfNode(content);
}

std::shared_ptr<gltf::Node> Item::prepareModel(const std::shared_ptr<gltf::GlTF>& model,
                                               const util::BoundingBox& box) {
    KV_ASSERT(node->sceneLockHeld(), "the caller holds the scene lock");
    {
        const std::lock_guard lock(mutex_);
        if (isOpening || bounds_.empty) bounds_ = box;
        // At the levels with y-up catalogue boxes the placement turns the model up itself.
        stoodUp_ =
            !isOpening && isGlb_ && !hasYUp(level) && model->version.compare(0, 2, "1.") != 0;
    }
    updateTransformLocked();
    return isOpening ? fittedOpening(*model->scene) : itemContent(*model);
}

std::shared_ptr<gltf::Node> Item::fittedOpening(const gltf::Scene& scene) const {
    NodesByName nodesByName;
    BoundsByName boundsByName;
    MaterialCopies materialCopies;
    util::BoundingBox treeBox;
    auto root = copyNodeTree(allRoots(scene), nodesByName, boundsByName, materialCopies, treeBox);
    if (!nodesByName.empty()) stretchOpening(nodesByName, boundsByName, size);

    std::map<std::string, std::shared_ptr<gltf::Material>> materialsByName;
    for (const auto& [source, copy] : materialCopies) materialsByName[copy->name] = copy;
    if (frameColor) {
        const util::Vec4 colour = workingColour(*frameColor);
        setDiffuse(materialsByName, "KV_DOORFRAME", colour);
        if (objectType == "window") setDiffuse(materialsByName, "KV_DOOR", colour);
    }
    if (objectType == "door" && doorColor) {
        setDiffuse(materialsByName, "KV_DOOR", workingColour(*doorColor));
    }
    return root;
}

std::shared_ptr<gltf::Node> Item::itemContent(const gltf::GlTF& model) {
    const bool stoodUp = [this] {
        const std::lock_guard lock(mutex_);
        return stoodUp_;
    }();
    std::shared_ptr<gltf::Node> root = stoodUp ? standUp(*model.scene) : allRoots(*model.scene);
    const bool swaps = !materialSwaps().empty();
    const bool lamps = !model.lights.empty() && light;
    // Only what the item changes is copied; otherwise it shows the cached nodes themselves.
    if (swaps || lamps) {
        NodesByName nodesByName;
        BoundsByName boundsByName;
        MaterialCopies materialCopies;
        util::BoundingBox treeBox;
        root = copyNodeTree(root, nodesByName, boundsByName, materialCopies, treeBox);
    }
    if (swaps) recordSlots(root);
    if (lamps) setLamps(root, *light);
    return root;
}

void Item::recordSlots(const std::shared_ptr<gltf::Node>& root) {
    MaterialSlots slots = collectMaterialSlots(root);
    const std::lock_guard lock(mutex_);
    materialSlots_ = std::move(slots);
}

void Item::updateTransform() {
    const scenegraph::SceneLock lock = node->lockScene();
    updateTransformLocked();
}

void Item::updateTransformLocked() {
    const util::BoundingBox box = bounds();
    const bool mirrorX = mirror[0] != 0;
    const bool mirrorY = mirror[1] != 0;
    if (isOpening) {
        node->localMatrix = openingMatrix(box);
        node->ownMirrored = !mirrorX != mirrorY;
        node->markDirty();
    } else if (isGlb()) {
        node->localMatrix = catalogueMatrix(box);
        node->ownMirrored = mirrorX != mirrorY;
        node->markDirty();
    } else {
        node->resetTransform();
        node->translate(Vec3(-position.x, position.y, position.z + box.min.z + size.z * 0.5f) /
                        kCentimetresPerMetre);
        node->rotate(180 - rotation.z, kZAxis);
        node->ownMirrored = mirrorX != mirrorY;
        const Vec3 k(mirrorX ? -size.x : size.x, mirrorY ? -size.y : size.y, size.z);
        node->scale(k / kCentimetresPerMetre);
    }
    node->update(node->getParent(), false, 0);
}

Mat4 Item::placement() const {
    return translation(Vec3(-position.x, position.y, position.z) / kCentimetresPerMetre) *
           turn(180 - rotation.z, kZAxis);
}

Mat4 Item::openingMatrix(const util::BoundingBox& box) const {
    // Turned and centred, never scaled: the stretch of the parts gives the opening's size.
    const Vec3 c = box.center();
    const Vec3 m(mirror[0] != 0 ? -1 : 1, 1, mirror[1] != 0 ? 1 : -1);
    if (!hasYUp(level)) return placement() * Mat4::scaling(m) * translation({-c.x, -c.y, 0});
    return placement() * translation({0, 0, size.z / 200}) * kUpright * Mat4::scaling(m) *
           translation(-c);
}

Mat4 Item::catalogueMatrix(const util::BoundingBox& box) const {
    // Models of these levels are never stood up at attachment: this turn stands them up once, and
    // their catalogue box is read y-up.
    const bool yUp = hasYUp(level);
    const Vec3 c = box.center();
    const Vec3 e = (box.max - box.min) * kCentimetresPerMetre;
    Vec3 k;
    Vec3 offset;
    if (yUp) {
        k = {fit(size.x, e.x), fit(size.z, e.y), fit(size.y, e.z)};
        offset = {-c.x, -box.min.y, -c.z};
        if (mirror[1] != 0) k.z = -k.z;
    } else {
        k = {fit(size.x, e.x), fit(size.y, e.y), fit(size.z, e.z)};
        offset = {-c.x, -c.y, 0};
        if (mirror[1] != 0) k.y = -k.y;
    }
    if (mirror[0] != 0) k.x = -k.x;
    // The tilts about y and x turn about the point half the height above the placement.
    const float h = (level == -2 ? -size.z : size.z) / 200;
    const Mat4 tilted = placement() * translation({0, 0, h}) * turn(rotation.y, kYAxis) *
                        turn(rotation.x, kXAxis) * translation({0, 0, -h});
    return (yUp ? tilted * kUpright : tilted) * Mat4::scaling(k) * translation(offset);
}

void Item::setMaterial(const std::string& materialName, const std::string& materialId) {
    {
        const std::lock_guard lock(mutex_);
        std::string& recorded = materialSwaps_[materialName];
        if (recorded == materialId) return;
        recorded = materialId;
    }
    setMaterialInternal(materialName, materialId, nullptr);
}

void Item::setMaterialInternal(const std::string& materialName, const std::string& materialId,
                               const std::shared_ptr<util::AsyncDoneHandler>& counter) {
    std::vector<MaterialSlot> slots;
    std::shared_ptr<AssetManager> assetManager;
    int cdnMode = static_cast<int>(engine::CdnMode::LowQuality);
    {
        const std::lock_guard lock(mutex_);
        const auto found = materialSlots_.find(materialName);
        if (found == materialSlots_.end()) return;
        slots = found->second;
        assetManager = assetManager_.lock();
        if (const auto resourceManager = resourceManager_.lock()) {
            cdnMode = resourceManager->cdnMode();
        }
    }
    if (counter) counter->add();
    const auto apply = [item = weak_from_this(), node = node, slots = std::move(slots), counter,
                        materialName, materialId](const std::shared_ptr<gltf::Material>& material) {
        applyMaterial(item, node, slots, materialName, materialId, material);
        if (counter) counter->done();
    };
    if (materialId == kHiddenMaterialId) {
        apply(defaultSwapMaterial());
        return;
    }
    const std::optional<std::string> materialUrl = engine::swapMaterialUrl(cdnMode, materialId);
    if (!materialUrl || !assetManager) {
        apply(nullptr);  // fails like a download that failed, without asking anyone
        return;
    }
    loadMaterial(*assetManager, *materialUrl, apply);
}

void Item::applyMaterial(const std::weak_ptr<Item>& weakItem,
                         const std::shared_ptr<scenegraph::Node>& node,
                         const std::vector<MaterialSlot>& slots, const std::string& materialName,
                         const std::string& materialId,
                         const std::shared_ptr<gltf::Material>& material) {
    if (!material) return;
    const scenegraph::SceneLock lock = node->lockScene();
    // A swap that a later one has replaced is not wanted any more, whichever arrives last.
    const std::shared_ptr<Item> item = weakItem.lock();
    if (!item || item->swapFor(materialName) != materialId) return;
    std::set<const gltf::Mesh*> changed;
    for (const MaterialSlot& slot : slots) {
        auto& primitives = slot.mesh->primitives;
        if (slot.primitiveIndex < 0 ||
            static_cast<size_t>(slot.primitiveIndex) >= primitives.size())
            continue;
        primitives[static_cast<size_t>(slot.primitiveIndex)].material = material;
        changed.insert(slot.mesh.get());
    }
    node->markDirty();
    // The queue sorts by material and transparency when it files a primitive.
    refile(node, changed);
}

std::string Item::swapFor(const std::string& materialName) const {
    const std::lock_guard lock(mutex_);
    const auto found = materialSwaps_.find(materialName);
    return found == materialSwaps_.end() ? std::string() : found->second;
}

util::BoundingBox Item::bounds() const {
    const std::lock_guard lock(mutex_);
    return bounds_;
}

bool Item::isGlb() const {
    const std::lock_guard lock(mutex_);
    return isGlb_;
}

std::map<std::string, std::string> Item::materialSwaps() const {
    const std::lock_guard lock(mutex_);
    return materialSwaps_;
}

std::map<std::string, std::vector<Item::MaterialSlot>> Item::materialSlots() const {
    const std::lock_guard lock(mutex_);
    return materialSlots_;
}

}  // namespace kv::viewer::data
