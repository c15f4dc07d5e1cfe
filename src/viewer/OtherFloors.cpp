// Other floors of the project, stacked below the current design under "otherFloors": each is built
// by the same floor builder as the current design, with filler strips standing for the slab above
// it, and is shown, hidden, spaced out or dropped as a whole.
//
// The records and models of a floor arrive on download threads. A floor that has been replaced or
// cleared no longer hangs under the current "otherFloors" node; its late answers are dropped,
// which is decided under the scene lock together with the writes they lead to, and its progress
// still balances.

#include "viewer/OtherFloors.h"

#include <cmath>
#include <utility>

#include "assets/Item.h"
#include "assets/ResourceManager.h"
#include "documents/Design.h"
#include "foundation/Assert.h"
#include "foundation/LogMessage.h"
#include "geometry/FloorGeometry.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorBuilder.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

namespace {

using scenegraph::Node;

/// The slab between two floors, which the stacking leaves open and the filler walls close.
constexpr float kSlabThickness = 0.2f;
/// How far a wall's top may miss the storey height and still get a filler.
constexpr float kStoreyTolerance = 0.001f;
/// Spacings up to this show the fillers.
constexpr float kTouchingSpacing = 0.0001f;

/// The strip on top of `wall`, from the storey height up through the slab, without wall art.
engine::model::Wall fillerOf(const engine::model::Wall& wall, float storeyHeight) {
    engine::model::Wall filler = wall;
    filler.openings.clear();
    filler.left.hasTexture = false;
    filler.right.hasTexture = false;
    filler.a.z = storeyHeight;
    filler.b.z = storeyHeight;
    filler.c.z = storeyHeight;
    filler.heightA = kSlabThickness;
    filler.heightB = kSlabThickness;
    return filler;
}

/// The filler walls of the outer walls that reach the storey height at both ends.
engine::model::Design fillerDesign(const engine::model::Design& design, float storeyHeight,
                                   const std::map<std::string, XRayWallData>& records) {
    engine::model::Design filler;
    filler.id = 0;
    filler.name = "filler";
    filler.showCeilings3D = true;
    for (size_t i = 0; i < design.walls.size(); ++i) {
        const auto& wall = design.walls[i];
        if (!wall || !records.count("wall_" + std::to_string(i))) continue;
        const bool reachesA =
            std::fabs(wall->a.z + wall->heightA - storeyHeight) <= kStoreyTolerance;
        const bool reachesB =
            std::fabs(wall->b.z + wall->heightB - storeyHeight) <= kStoreyTolerance;
        if (!reachesA || !reachesB) continue;
        filler.walls.push_back(
            std::make_shared<engine::model::Wall>(fillerOf(*wall, storeyHeight)));
    }
    return filler;
}

/// The layer nodes of one floor.
struct FloorNodes {
    std::shared_ptr<Node> filler = std::make_shared<Node>("filler_walls_2");
    std::shared_ptr<Node> walls = std::make_shared<Node>("walls_2");
    std::shared_ptr<Node> ceilings = std::make_shared<Node>("ceilings_2");
    std::shared_ptr<Node> items = std::make_shared<Node>("items_2");
    std::shared_ptr<Node> structures = std::make_shared<Node>("structures_2");
    std::shared_ptr<Node> openings = std::make_shared<Node>("openings_2");

    /// Hangs the layers under `floorNode`, the item layers turned upright. Scene lock held.
    void hangUnder(scenegraph::Scenegraph& scene, const std::shared_ptr<Node>& floorNode) const {
        KV_ASSERT(scene.lockHeld(), "the caller holds the scene lock");
        for (const auto& turned : {items, structures, openings}) {
            turned->rotate(-90.0f, {1.0f, 0.0f, 0.0f});
        }
        for (const auto& layer : {filler, walls, ceilings, items, structures, openings}) {
            scene.addNode(layer, floorNode);
        }
    }
};

/// Builds the floor's walls, ceilings and openings, and the filler strips in their own layer.
void buildFloor(FloorBuilder& builder, const engine::model::Design& design, float storeyHeight,
                const FloorNodes& nodes) {
    builder.groupObjects();
    builder.buildGeometry(true);
    builder.buildWallRecords();
    builder.makeOpeningWallNodes();
    builder.placeParts(false);
    const auto fillerParts = engine::buildFloorGeometry(
        fillerDesign(design, storeyHeight, builder.wallRecords()), false, 0.0f);
    builder.placePartsUnder(fillerParts, nodes.filler);
    builder.tagWallNodes();
}

/// What the completions of one other floor need, held by each of them.
struct FloorLoad {
    std::weak_ptr<FloorplanRenderer> renderer;
    std::shared_ptr<OtherFloorData> floor;
    std::shared_ptr<ProgressAccumulator> progress;
    std::shared_ptr<Node> itemsNode;
    std::shared_ptr<Node> structuresNode;
    std::shared_ptr<Node> openingsNode;
    FloorplanRenderer::ObjectGroups itemGroups;
    FloorplanRenderer::ObjectGroups openingGroups;
    FloorplanRenderer::OpeningWallNodes openingWallNodes;
};

/// Makes an item for each object, hung under its parent, and loads their models.
void placeFloorItems(
    const FloorLoad& load, const engine::Asset& asset, const FloorplanRenderer::ObjectList& objects,
    const std::function<std::shared_ptr<Node>(const std::shared_ptr<engine::model::Object>&)>&
        parentOf) {
    const auto self = load.renderer.lock();
    if (!self) return;
    std::vector<std::shared_ptr<data::Item>> placed;
    {
        const auto lock = self->scenegraph()->lockScene();
        // A floor that was replaced or cleared hangs under "otherFloors" no more.
        if (load.floor->node->getParent() != self->otherFloorsNode()) return;
        for (const auto& object : objects) {
            if (!object) continue;
            auto item = std::make_shared<data::Item>(*object, asset);
            self->scenegraph()->addNode(item->node, parentOf(object));
            load.floor->items.push_back(item);
            placed.push_back(std::move(item));
        }
    }
    load.progress->addTotal(static_cast<int>(placed.size()));
    const std::weak_ptr<FloorplanRenderer> weakSelf = self;
    for (const auto& item : placed) {
        item->loadAsset(self->assetManager(), self->resourceManager(),
                        [weakSelf, progress = load.progress] {
                            progress->tick();
                            if (const auto renderer = weakSelf.lock()) renderer->markSceneChanged();
                        });
    }
}

void receiveFloorAsset(const FloorLoad& load, const engine::Asset& asset) {
    util::LogMessage(util::LogLevel::Debug)
        << "Received asset info for: " << asset.id << " name: " << asset.name;
    const auto group = load.itemGroups.find(asset.id);
    if (group == load.itemGroups.end()) return;
    placeFloorItems(load, asset, group->second,
                    [&](const std::shared_ptr<engine::model::Object>& object) {
                        return object->type == "furniture" ? load.itemsNode : load.structuresNode;
                    });
}

void receiveFloorOpening(const FloorLoad& load, const engine::Asset& asset) {
    util::LogMessage(util::LogLevel::Debug) << " Received opening asset info for: " << asset.id;
    const auto group = load.openingGroups.find(asset.id);
    if (group == load.openingGroups.end()) return;
    placeFloorItems(
        load, asset, group->second, [&](const std::shared_ptr<engine::model::Object>& object) {
            const auto wallNode = load.openingWallNodes.find(object);
            return wallNode != load.openingWallNodes.end() ? wallNode->second : load.openingsNode;
        });
}

}  // namespace

void FloorplanRenderer::setFloorDesign(int floor, float storeyHeight,
                                       const engine::model::Design& design,
                                       ProgressFunction progress) {
    auto load = std::make_shared<FloorLoad>();
    load->renderer = weak_from_this();
    load->progress = std::make_shared<ProgressAccumulator>(std::move(progress));
    load->progress->addTotal(1);

    auto data = std::make_shared<OtherFloorData>();
    data->height = storeyHeight;
    data->node = std::make_shared<Node>("floorNode_2");
    load->floor = data;
    const FloorNodes nodes;
    data->fillerNode = nodes.filler;
    data->ceilingsNode = nodes.ceilings;
    load->itemsNode = nodes.items;
    load->structuresNode = nodes.structures;
    load->openingsNode = nodes.openings;
    MaterialMap knownMaterials;
    XRayWalls::Table oldTable;
    {
        const auto lock = scenegraph_->lockScene();
        knownMaterials = materials_;
        if (const auto replaced = otherFloors_.floor(floor)) {
            scenegraph_->removeNode(replaced->node);
            // The walls' table holds the replaced floor too; left alone while x-ray walls are
            // off, it would keep that floor alive. It is made again at the next x-ray frame.
            oldTable = xRayWalls_.takeTable();
        }
        nodes.filler->ownVisible = otherFloors_.fillersShown();
        if (nodes.ceilings->ownVisible != ceilingsNode_->ownVisible) {
            nodes.ceilings->ownVisible = ceilingsNode_->ownVisible;
            nodes.ceilings->markDirty();
        }
        scenegraph_->addNode(data->node, otherFloors_.node());
        nodes.hangUnder(*scenegraph_, data->node);
        data->node->extras["kv_design_id"] = gltf::intExtra(design.id);
        data->node->extras["kv_design_name"] = gltf::stringExtra(design.name);
    }

    FloorBuilder builder(design, *scenegraph_, {nodes.walls, nodes.ceilings, nodes.openings},
                         knownMaterials, wallTopMaterial_);
    buildFloor(builder, design, storeyHeight, nodes);

    load->itemGroups = builder.itemGroups();
    load->openingGroups = builder.openingGroups();
    load->openingWallNodes = builder.openingWallNodes();
    {
        const auto lock = scenegraph_->lockScene();
        data->bounds = builder.bounds();
        for (const auto& [wallName, record] : builder.wallRecords()) {
            data->wallRecords.push_back(record);
        }
        otherFloors_.set(floor, data);
    }

    load->progress->addTotal(1);
    resourceManager_->fetchAssetInfo(
        builder.itemIds(), [load](const engine::Asset& asset) { receiveFloorAsset(*load, asset); },
        [load] { load->progress->tick(); });
    resourceManager_->fetchSliceAssets(builder.openingIds(), [load](const engine::Asset& asset) {
        receiveFloorOpening(*load, asset);
    });
    loadMaterials(builder.materialIdsToLoad(), builder.materials(), load->progress);

    layoutOtherFloors();
    load->progress->tick();
}

void FloorplanRenderer::layoutOtherFloors() {
    {
        const auto lock = scenegraph_->lockScene();
        otherFloors_.layout();
    }
    updateBoundingBox();
    sceneChanged_ = true;
}

void FloorplanRenderer::setFloorSpacing(float spacing) {
    {
        const auto lock = scenegraph_->lockScene();
        if (!otherFloors_.setFloorSpacing(spacing)) return;
    }
    layoutOtherFloors();
    dirty_ = true;
}

void FloorplanRenderer::setOtherFloorsVisible(bool visible) {
    {
        const auto lock = scenegraph_->lockScene();
        const auto& node = otherFloors_.node();
        if (node->ownVisible == visible) return;
        node->setShown(visible);
    }
    updateBoundingBox();
    sceneChanged_ = true;
}

bool FloorplanRenderer::areOtherFloorsVisible() const {
    const auto lock = scenegraph_->lockScene();
    return otherFloors_.node()->isVisible(false);
}

void FloorplanRenderer::clearOtherFloors() {
    std::map<int, std::shared_ptr<OtherFloorData>> dropped;
    XRayWalls::Table oldTable;
    {
        const auto lock = scenegraph_->lockScene();
        oldTable = xRayWalls_.takeTable();
        dropped = otherFloors_.clear(*scenegraph_);
    }
    updateBoundingBox();
    sceneChanged_ = true;
    // The dropped floors and the table that held them die here, outside the lock.
}

OtherFloors::OtherFloors(std::shared_ptr<Node> node) : node_(std::move(node)) {}

std::shared_ptr<OtherFloorData> OtherFloors::floor(int number) const {
    const auto found = floors_.find(number);
    return found != floors_.end() ? found->second : nullptr;
}

void OtherFloors::set(int number, std::shared_ptr<OtherFloorData> floor) {
    floors_[number] = std::move(floor);
}

bool OtherFloors::setFloorSpacing(float spacing) {
    if (spacing == floorSpacing_) return false;
    floorSpacing_ = spacing;
    const bool shown = fillersShown();
    for (const auto& [number, floor] : floors_) {
        if (floor->fillerNode->ownVisible == shown) continue;
        floor->fillerNode->ownVisible = shown;
        floor->fillerNode->markDirty();
    }
    return true;
}

bool OtherFloors::fillersShown() const {
    return !(floorSpacing_ > kTouchingSpacing);
}

void OtherFloors::layout() {
    float y = 0.0f;
    for (auto entry = floors_.rbegin(); entry != floors_.rend(); ++entry) {
        const auto& floor = entry->second;
        y -= (floor->height + kSlabThickness) + floorSpacing_;
        floor->node->resetTransform();
        floor->node->translate({0.0f, y, 0.0f});
    }
}

void OtherFloors::extendBounds(util::BoundingBox& box) const {
    if (!node_->ownVisible) return;
    float offset = 0;
    for (auto floor = floors_.rbegin(); floor != floors_.rend(); ++floor) {
        const OtherFloorData& data = *floor->second;
        offset -= data.height + kSlabThickness + floorSpacing_;
        if (data.bounds.empty) continue;
        box.extend(data.bounds.min + util::Vec3{0, offset, 0});
        box.extend(data.bounds.max + util::Vec3{0, offset, 0});
    }
    for (const auto& [number, floor] : floors_) box.extend(floor->bounds);
}

void OtherFloors::setCeilingsShown(bool shown) {
    for (const auto& [number, floor] : floors_) {
        if (floor->ceilingsNode) floor->ceilingsNode->setShown(shown);
    }
}

std::map<int, std::shared_ptr<OtherFloorData>> OtherFloors::clear(scenegraph::Scenegraph& scene) {
    const bool shown = node_->ownVisible;
    scene.removeNode(node_);
    node_ = std::make_shared<Node>("otherFloors");
    scene.addNode(node_);
    std::map<int, std::shared_ptr<OtherFloorData>> dropped;
    dropped.swap(floors_);
    node_->setShown(shown);
    return dropped;
}

}  // namespace kv::viewer
