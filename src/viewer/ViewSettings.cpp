// How the current scene is shown, without building it again.

#include "models/gltf/Material.h"
#include "render/RenderQueue.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

namespace {

/// The sun's colour while it casts no shadows, as the renderer starts with it.
constexpr util::Vec4 kSunColour{0.45f, 0.45f, 0.45f, 1.0f};
/// Brighter while the sun casts shadows, since its light then no longer reaches everything.
constexpr util::Vec4 kShadowingSunColour{1.8f, 1.8f, 1.8f, 1.0f};

}  // namespace

void FloorplanRenderer::setCutSection(float value) {
    // 0 stands for no cut and becomes kNoCut, so the comparison below turns the cut section off.
    // Stored as 0 it would pass for a cut at floor level.
    if (value == 0) value = scenegraph::kNoCut;
    cutHeight_ = value;
    renderQueue_->cutSectionEnabled = value < scenegraph::kNoCut;
    {
        const auto lock = scenegraph_->lockScene();
        wallsNode_->setCutHeight(value);
        ceilingsNode_->setCutHeight(value);
        openingsNode_->setCutHeight(value);
        // Reset before translating, so that the lift counts from the untransformed node: a cut at
        // 1 and then one at 2 leaves it at 2, not 3.
        cutSectionNode_->resetTransform();
        cutSectionNode_->setCutHeight(value);
        cutSectionNode_->translate({0, value, 0});
    }
    dirty_ = true;
}

void FloorplanRenderer::updateBoundingBox() {
    const auto lock = scenegraph_->lockScene();
    // Emptied first because extending only grows a box; without this the bounds could not shrink
    // when the plan or the other floors do.
    bounds_.reset();
    bounds_.extend(planBounds_);
    otherFloors_.extendBounds(bounds_);
}

void FloorplanRenderer::setPlanBounds(const util::BoundingBox& box) {
    {
        const auto lock = scenegraph_->lockScene();
        planBounds_ = box;
    }
    // Called after the block above has released the scene lock, since updateBoundingBox takes it
    // itself.
    updateBoundingBox();
}

void FloorplanRenderer::setXRayWallsEnabled(bool enabled) {
    if (enabled == xRayWallsEnabled_) return;
    xRayWallsEnabled_ = enabled;
    // Only switching off changes the walls here: those hidden at that moment have to be shown
    // again, at the current cut height.
    if (!enabled) {
        const auto lock = scenegraph_->lockScene();
        xRayWalls_.showAll(cutHeight_, items_, otherFloors_.floors());
    }
    dirty_ = true;
}

void FloorplanRenderer::setCeilingsVisible(bool visible) {
    {
        const auto lock = scenegraph_->lockScene();
        ceilingsNode_->setShown(visible);
        otherFloors_.setCeilingsShown(visible);
    }
    sceneChanged_ = true;
}

bool FloorplanRenderer::areCeilingsVisible() const {
    const auto lock = scenegraph_->lockScene();
    return ceilingsNode_->ownVisible;
}

void FloorplanRenderer::setFurnitureVisible(bool visible) {
    {
        const auto lock = scenegraph_->lockScene();
        furnitureNode_->setShown(visible);
    }
    sceneChanged_ = true;
}

bool FloorplanRenderer::isFurnitureVisible() const {
    const auto lock = scenegraph_->lockScene();
    return furnitureNode_->ownVisible;
}

// Unlike the ceilings and the furniture, no node is touched here, so the scene lock is not needed;
// the choice is only stored.
void FloorplanRenderer::setDoorsVisible(bool visible) {
    doorsVisible_ = visible;
    dirty_ = true;
}

void FloorplanRenderer::setSunPosition(const util::Vec3& direction) {
    {
        const auto lock = scenegraph_->lockScene();
        // With w = 0 the vector is a direction in homogeneous coordinates, which a translation
        // leaves unchanged.
        sun_->position = {direction.x, direction.y, direction.z, 0};
    }
    dirty_ = true;
    sceneChanged_ = true;
}

void FloorplanRenderer::setSunShadowsEnabled(bool enabled) {
    // Held to the end, so that another holder of the lock sees the shadow flag and the colour that
    // belongs to it change together.
    const auto lock = scenegraph_->lockScene();
    if (sun_->castShadows == enabled) return;
    sun_->castShadows = enabled;
    sun_->colour = enabled ? kShadowingSunColour : kSunColour;
    dirty_ = true;
}

void FloorplanRenderer::setCutSectionColor(const util::Vec4& colour) {
    {
        const auto lock = scenegraph_->lockScene();
        // Created only when absent, so that a later colour change keeps the other values of an
        // existing block.
        if (!wallTopMaterial_->khrMaterialsCommon) wallTopMaterial_->khrMaterialsCommon.emplace();
        auto& common = *wallTopMaterial_->khrMaterialsCommon;
        common.diffuse = colour;
        common.ambient = colour;
    }
    dirty_ = true;
}

void FloorplanRenderer::setBackgroundGradient(const std::vector<util::Vec4>& colours,
                                              bool horizontal) {
    // The caller may pass backgroundColors_ itself, for instance to change only the direction;
    // there is then nothing to copy.
    if (&colours != &backgroundColors_) backgroundColors_ = colours;
    backgroundHorizontal_ = horizontal;
    passes_.setBackgroundColors(backgroundColors_, backgroundHorizontal_);
    dirty_ = true;
}

void FloorplanRenderer::setThemeColor(const util::Vec3& colour) {
    passes_.setThemeColor(colour);
    dirty_ = true;
}

void FloorplanRenderer::setCameraController(
    std::shared_ptr<scenegraph::CameraController> controller) {
    {
        const auto lock = scenegraph_->lockScene();
        // A new controller starts with the camera's current projection, as fitCameraToSurface
        // would otherwise not supply it until its next call. A null controller is accepted and
        // leaves the renderer without one.
        if (controller) controller->projection = camera_->projection;
    }
    // Comes last because the move empties `controller`, which the block above still needs.
    cameraController_ = std::move(controller);
    dirty_ = true;
}

}  // namespace kv::viewer
