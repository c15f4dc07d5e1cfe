// How the current scene is shown, without building it again.

#include "models/gltf/Material.h"
#include "render/RenderQueue.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorplanRenderer.h"
#include "viewer/RendererPasses.h"

namespace kv::viewer {

namespace {

/// The sun's colour while it casts no shadows, as the renderer starts with it.
constexpr util::Vec4 kSunColour{0.45f, 0.45f, 0.45f, 1.0f};
/// Brighter while the sun casts shadows, since its light then no longer reaches everything.
constexpr util::Vec4 kShadowingSunColour{1.8f, 1.8f, 1.8f, 1.0f};
/// The gap between a floor and the one stacked on it, metres.
constexpr float kFloorGap = 0.2f;

}  // namespace

void FloorplanRenderer::setCutSection(float value) {
    if (value == 0) value = scenegraph::kNoCut;
    cutHeight = value;
    renderQueue->cutSectionEnabled = value < scenegraph::kNoCut;
    {
        const auto lock = scenegraph->lockScene();
        wallsNode->setCutHeight(value);
        ceilingsNode->setCutHeight(value);
        openingsNode->setCutHeight(value);
        cutSectionNode->resetTransform();
        cutSectionNode->setCutHeight(value);
        cutSectionNode->translate({0, value, 0});
    }
    dirty = true;
}

void FloorplanRenderer::updateBoundingBox() {
    const auto lock = scenegraph->lockScene();
    bounds.reset();
    bounds.extend(planBounds);
    if (!otherFloorsNode->ownVisible) return;
    float offset = 0;
    for (auto floor = otherFloors.rbegin(); floor != otherFloors.rend(); ++floor) {
        const OtherFloorData& data = *floor->second;
        offset -= data.height + kFloorGap + floorSpacing;
        if (data.bounds.empty) continue;
        bounds.extend(data.bounds.min + util::Vec3{0, offset, 0});
        bounds.extend(data.bounds.max + util::Vec3{0, offset, 0});
    }
    for (const auto& [number, floor] : otherFloors) bounds.extend(floor->bounds);
}

void FloorplanRenderer::setCeilingsVisible(bool visible) {
    {
        const auto lock = scenegraph->lockScene();
        ceilingsNode->setShown(visible);
        for (const auto& [number, floor] : otherFloors) {
            if (floor->ceilingsNode) floor->ceilingsNode->setShown(visible);
        }
    }
    sceneChanged = true;
}

bool FloorplanRenderer::areCeilingsVisible() const {
    const auto lock = scenegraph->lockScene();
    return ceilingsNode->ownVisible;
}

void FloorplanRenderer::setFurnitureVisible(bool visible) {
    {
        const auto lock = scenegraph->lockScene();
        furnitureNode->setShown(visible);
    }
    sceneChanged = true;
}

bool FloorplanRenderer::isFurnitureVisible() const {
    const auto lock = scenegraph->lockScene();
    return furnitureNode->ownVisible;
}

void FloorplanRenderer::setDoorsVisible(bool visible) {
    doorsVisible = visible;
    dirty = true;
}

void FloorplanRenderer::setSunPosition(const util::Vec3& direction) {
    {
        const auto lock = scenegraph->lockScene();
        sun->position = {direction.x, direction.y, direction.z, 0};
    }
    dirty = true;
    sceneChanged = true;
}

void FloorplanRenderer::setSunShadowsEnabled(bool enabled) {
    const auto lock = scenegraph->lockScene();
    if (sun->castShadows == enabled) return;
    sun->castShadows = enabled;
    sun->colour = enabled ? kShadowingSunColour : kSunColour;
    dirty = true;
}

void FloorplanRenderer::setCutSectionColor(const util::Vec4& colour) {
    {
        const auto lock = scenegraph->lockScene();
        if (!wallTopMaterial->khrMaterialsCommon) wallTopMaterial->khrMaterialsCommon.emplace();
        auto& common = *wallTopMaterial->khrMaterialsCommon;
        common.diffuse = colour;
        common.ambient = colour;
    }
    dirty = true;
}

void FloorplanRenderer::setBackgroundGradient(const std::vector<util::Vec4>& colours,
                                              bool horizontal) {
    if (&colours != &backgroundColors) backgroundColors = colours;
    backgroundHorizontal = horizontal;
    updateBackground(*this);
    dirty = true;
}

void FloorplanRenderer::setCameraController(
    std::shared_ptr<scenegraph::CameraController> controller) {
    {
        const auto lock = scenegraph->lockScene();
        if (controller) controller->projection = camera->projection;
    }
    cameraController = std::move(controller);
    dirty = true;
}

}  // namespace kv::viewer
