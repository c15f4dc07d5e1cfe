// Showing a design: its own geometry is built at once, its items as their catalogue records
// arrive, on whichever thread delivers them.

#include <utility>

#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/Item.h"
#include "assets/ResourceManager.h"
#include "documents/Design.h"
#include "foundation/LogMessage.h"
#include "render/RenderQueue.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorBuilder.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

using scenegraph::Node;
using util::LogLevel;
using util::LogMessage;

namespace {

/// The item layers hold models with z up; the scene has y up.
constexpr float kItemLayerTurn = -90.0f;
// A turn of -90 degrees about this axis takes the models' up direction (0, 0, 1) to (0, 1, 0), the
// scene's.
const util::Vec3 kXAxis{1, 0, 0};

using ItemList = std::vector<std::shared_ptr<data::Item>>;

// Makes one item for each object, in the same order, so made[i] belongs to objects[i];
// receiveOpening looks up wall nodes by that index. The object pointers are dereferenced unchecked
// and must not be null.
ItemList makeItems(const FloorplanRenderer::ObjectList& objects, const engine::Asset& asset) {
    ItemList made;
    made.reserve(objects.size());
    for (const auto& object : objects) made.push_back(std::make_shared<data::Item>(*object, asset));
    return made;
}

/// Starts each item's model load; each finishes one step of `progress` when it has ended.
void loadItems(const ItemList& items, const std::weak_ptr<FloorplanRenderer>& renderer,
               const std::shared_ptr<data::AssetManager>& assetManager,
               const std::shared_ptr<engine::ResourceManager>& resourceManager,
               const std::shared_ptr<ProgressAccumulator>& progress) {
    for (const auto& item : items) {
        item->loadAsset(assetManager, resourceManager, [renderer, progress] {
            // Ticks before the renderer is looked up, so the step is finished even when the
            // renderer is gone.
            progress->tick();
            if (auto r = renderer.lock()) r->markSceneChanged();
        });
    }
}

}  // namespace

void FloorplanRenderer::setDesign(const engine::model::Design& design, bool resetCaches,
                                  bool groupWallParts, ProgressFunction progressFunction) {
    // Raised before anything else, so that an answer to an earlier design no longer matches: with
    // the count going from 4 to 5, receiveAsset drops a reply that carries 4.
    const int generation = ++designGeneration_;
    // Shared with the callbacks below, which can run after this call has returned.
    auto progress = std::make_shared<ProgressAccumulator>(std::move(progressFunction));
    progress->addTotal(1);  // this call's own step, finished at its end
    renderQueue_->releaseBuffers();
    LogMessage(LogLevel::Debug) << "setDesign()";
    if (resetCaches) {
        assetManager_->clear();
        resourceManager_->clearCaches();
    }
    resetScene();
    MaterialMap knownMaterials;
    {
        const scenegraph::SceneLock lock = scenegraph_->lockScene();
        floorplanNode_->extras["kv_design_id"] = gltf::intExtra(design.id);
        floorplanNode_->extras["kv_design_name"] = gltf::stringExtra(design.name);
        planBounds_.reset();
        // Copied under the lock, so that the builder can read the materials without holding it.
        knownMaterials = materials_;
    }
    // The item layers are turned before any answer can hang an item under them.
    for (const auto& layer : {furnitureNode_, structuralNode_, openingsNode_}) {
        layer->rotate(kItemLayerTurn, kXAxis);
    }
    // Holds the renderer for the length of this call, and needs it to be owned by a shared_ptr
    // already. The callbacks get only the weak pointer, so a pending download does not keep the
    // renderer alive.
    const std::shared_ptr<FloorplanRenderer> self = shared_from_this();
    const std::weak_ptr<FloorplanRenderer> weakSelf = self;

    FloorBuilder builder(design, *scenegraph_, {wallsNode_, ceilingsNode_, openingsNode_},
                         knownMaterials, wallTopMaterial_);
    builder.groupObjects();
    builder.buildGeometry(true);
    builder.buildWallRecords();
    {
        // Answers given at once look for their walls in these.
        const scenegraph::SceneLock lock = scenegraph_->lockScene();
        xRayWalls_.setRecords(builder.wallRecords());
    }

    // Added before the query starts, since an answer given at once would otherwise tick a step not
    // yet counted.
    progress->addTotal(1);  // the catalogue query, finished when it has ended
    // The groups are copied into the callback, because the builder is a local of this call and an
    // answer may come after it is gone.
    resourceManager_->fetchAssetInfo(
        builder.itemIds(),
        [weakSelf, generation, groups = builder.itemGroups(),
         progress](const engine::Asset& asset) {
            if (auto renderer = weakSelf.lock()) {
                renderer->receiveAsset(asset, generation, groups, progress);
            }
        },
        [progress] { progress->tick(); });

    // Has to come before the query for the openings, whose callback takes its copy of the wall
    // nodes when it is created.
    builder.makeOpeningWallNodes();
    resourceManager_->fetchSliceAssets(
        builder.openingIds(),
        [weakSelf, groups = builder.openingGroups(), wallNodes = builder.openingWallNodes(),
         progress](const engine::Asset& asset) {
            if (auto renderer = weakSelf.lock()) {
                renderer->receiveOpening(asset, groups, wallNodes, progress);
            }
        });

    builder.placeParts(groupWallParts);
    builder.makeCutSectionSolids();
    builder.tagWallNodes();
    const std::shared_ptr<Node> capPlane = builder.makeCapPlane();
    capPlane->translate({0, scenegraph::kNoCut, 0});
    {
        // The records, materials, bounds, cap plane and layers change under one hold of the lock,
        // so another thread that takes it does not find some of them new and others old.
        const scenegraph::SceneLock lock = scenegraph_->lockScene();
        xRayWalls_.setRecords(builder.wallRecords());
        materials_ = builder.materials();
        planBounds_ = builder.bounds();
        cutSectionNode_ = capPlane;
        scenegraph_->addNode(cutSectionNode_, floorplanNode_);
        for (const auto& layer :
             {furnitureNode_, structuralNode_, openingsNode_, wallsNode_, ceilingsNode_}) {
            scenegraph_->addNode(layer, floorplanNode_);
        }
    }
    loadMaterials(builder.materialIdsToLoad(), builder.materials(), progress);
    sceneChanged_ = true;
    // The cut height is the renderer's own and is applied again here, once cutSectionNode_ is the
    // new design's plane.
    setCutSection(cutHeight_);
    updateBoundingBox();
    // Finishes the step opened at the start. Until here that step keeps the progress incomplete,
    // however quickly the downloads end.
    progress->tick();
}

// Turns one catalogue record into items for all objects of the design that use it, hangs them in
// the scene under the lock, then starts their model loads with the lock released. A record that no
// object asked for is ignored.
void FloorplanRenderer::receiveAsset(const engine::Asset& asset, int generation,
                                     const ObjectGroups& groups,
                                     const std::shared_ptr<ProgressAccumulator>& progress) {
    // A cheap early exit that saves making items for a design already replaced.
    if (generation != designGeneration_) return;  // checked again under the lock below
    LogMessage(LogLevel::Debug) << "Received asset info for: " << asset.id
                                << " name: " << asset.name;
    const auto group = groups.find(asset.id);
    if (group == groups.end()) return;
    const ItemList made = makeItems(group->second, asset);
    {
        const scenegraph::SceneLock lock = scenegraph_->lockScene();
        // A design that replaced this one may have begun since the first test; its layers and
        // item list must never receive these items.
        if (generation != designGeneration_) return;
        for (const auto& item : made) {
            items_.push_back(item);
            // Only items of level -1 are matched with a wall; when none is found, the node's
            // extras stay as they are.
            if (item->level == -1) {
                if (const XRayWallData* wall = xRayWalls_.wallAgainst(*item)) {
                    setWallExtras(item->node->extras, *wall);
                }
            }
            // Every object type other than "furniture" goes to the structural layer.
            scenegraph_->addNode(
                item->node, item->objectType == "furniture" ? furnitureNode_ : structuralNode_);
        }
    }
    // The total grows before the loads start, because each load ticks once when it ends: three
    // items add three steps, and three ticks finish them.
    progress->addTotal(static_cast<int>(made.size()));
    loadItems(made, weak_from_this(), assetManager_, resourceManager_, progress);
}

// Works like receiveAsset, but hangs each item under the wall node made for its object and takes
// no part in the matching by level.
void FloorplanRenderer::receiveOpening(const engine::Asset& asset, const ObjectGroups& groups,
                                       const OpeningWallNodes& wallNodes,
                                       const std::shared_ptr<ProgressAccumulator>& progress) {
    LogMessage(LogLevel::Debug) << " Received opening asset info for: " << asset.id;
    const auto group = groups.find(asset.id);
    if (group == groups.end()) return;
    const ItemList made = makeItems(group->second, asset);
    {
        const scenegraph::SceneLock lock = scenegraph_->lockScene();
        // Counts by index because the wall nodes are keyed by the design's object,
        // group->second[i], and not by the item made from it.
        for (size_t i = 0; i < made.size(); ++i) {
            const auto& item = made[i];
            items_.push_back(item);
            // Doors are listed here as well as in items_.
            if (item->objectType == "door") doorNodes_.push_back(item->node);
            const auto wallNode = wallNodes.find(group->second[i]);
            // An opening without a wall node of its own falls back to the common openings layer,
            // so it still gets a place in the scene.
            scenegraph_->addNode(item->node,
                                 wallNode != wallNodes.end() ? wallNode->second : openingsNode_);
        }
    }
    progress->addTotal(static_cast<int>(made.size()));
    loadItems(made, weak_from_this(), assetManager_, resourceManager_, progress);
}

}  // namespace kv::viewer
