/*
 * Sets up the renderer's scene and managers, follows the GL surface through creation, resizing and
 * loss, and swaps out the scene of one design for the next. The constructor makes no GL object;
 * those are made in onSurfaceCreated, sized in onSurfaceChanged and let go when the surface is
 * destroyed or its context replaced. Other threads reach the GL thread through a queue of tasks,
 * and a shared dirty flag asks for the next frame. Changes to the scene and exports of it go under
 * the scene lock.
 */
#include "viewer/FloorplanRenderer.h"

#include <utility>

#include "assets/AssetManager.h"
#include "assets/Item.h"
#include "assets/ResourceManager.h"
#include "export/SceneExport.h"
#include "foundation/Assert.h"
#include "foundation/LogMessage.h"
#include "models/gltf/Material.h"
#include "render/RenderQueue.h"
#include "render/gl/Gl.h"
#include "render/gl/GlContext.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "viewer/RendererSurface.h"

namespace kv::viewer {

using scenegraph::Node;

namespace {

/// Directional lights (w = 0): the sun from above and to the side, the flash light along the view.
constexpr util::Vec4 kSunPosition{-0.5f, 1.0f, -0.75f, 0.0f};
constexpr util::Vec4 kSunColour{0.45f, 0.45f, 0.45f, 1.0f};
constexpr util::Vec4 kFlashLightPosition{0.0f, 0.0f, 1.0f, 0.0f};
constexpr util::Vec4 kFlashLightColour{0.08f, 0.08f, 0.08f, 1.0f};
/// The colour of cut faces: the caps of a cut through the walls are drawn black.
constexpr util::Vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
/// The camera's vertical field of view, in degrees.
constexpr float kFieldOfViewDegrees = 60.0f;
/// Full quality for the textures of materials.
constexpr int kMaterialQuality = 1;

// Maps 0 to 255 onto 0 to 1, so 228 becomes about 0.894. The colour is opaque.
util::Vec4 byteColour(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, 1.0f};
}

std::shared_ptr<Node> makeNode(const char* name) {
    return std::make_shared<Node>(name);
}

}  // namespace

// Members are initialised in the order of their declaration. Both managers copy the client before
// httpClient_ moves it away, so httpClient_ must stay declared after them, just as frameTime_ must
// stay after startTime_.
FloorplanRenderer::FloorplanRenderer(std::shared_ptr<util::Http> http)
    : assetManager_(std::make_shared<data::AssetManager>(http)),
      resourceManager_(std::make_shared<engine::ResourceManager>(http)),
      httpClient_(std::move(http)),
      scenegraph_(std::make_shared<scenegraph::Scenegraph>()),
      camera_(std::make_shared<scenegraph::Camera>("camera")),
      wallTopMaterial_(std::make_shared<gltf::Material>()),
      cutSectionNode_(makeNode("cutSection")),
      floorplanNode_(makeNode("floorplan")),
      otherFloors_(makeNode("otherFloors")),
      wallsNode_(makeNode("walls")),
      ceilingsNode_(makeNode("ceilings")),
      furnitureNode_(makeNode("furniture")),
      structuralNode_(makeNode("structural")),
      openingsNode_(makeNode("openings")),
      startTime_(Clock::now()),
      frameTime_(startTime_),
      renderQueue_(std::make_shared<rendering::RenderQueue>()),
      backgroundColors_{byteColour(255, 241, 228), byteColour(255, 255, 255),
                        byteColour(228, 244, 251)} {
    // The queue listens before the first node is added, so no addition comes too early for it. It
    // is registered as a raw pointer, which the destructor takes back.
    scenegraph_->addListener(renderQueue_.get());
    scenegraph_->addNode(camera_);
    scenegraph_->addNode(floorplanNode_);
    scenegraph_->addNode(otherFloors_.node());
    // Of the current design's layers, these two are attached here. The walls, ceilings and
    // openings nodes exist but are still detached.
    scenegraph_->addNode(furnitureNode_, floorplanNode_);
    scenegraph_->addNode(structuralNode_, floorplanNode_);
    otherFloors_.node()->setShown(false);

    sun_ = std::make_shared<scenegraph::Light>("sun", kSunPosition, kSunColour);
    sun_->castShadows = false;
    scenegraph_->addNode(sun_);
    auto flashLight =
        std::make_shared<scenegraph::Light>("flashLight", kFlashLightPosition, kFlashLightColour);
    flashLight->castShadows = false;
    // As a child of the camera, the light turns with it and keeps its direction relative to the
    // view.
    scenegraph_->addNode(flashLight, camera_);
    lights_ = {sun_, flashLight};

    resourceManager_->setMaterialQuality(kMaterialQuality);

    wallTopMaterial_->name = "wallTop";
    auto& common = wallTopMaterial_->khrMaterialsCommon.emplace();
    common.diffuse = kBlack;
    common.ambient = kBlack;
}

FloorplanRenderer::~FloorplanRenderer() {
    // The scene graph is shared and may outlive this object; without the removal it would keep a
    // dangling pointer to the queue.
    scenegraph_->removeListener(renderQueue_.get());
}

void FloorplanRenderer::onSurfaceCreated() {
    // A second creation without a destruction means the context was replaced under us: what we
    // hold belongs to the lost one.
    if (surfaceLive_) releaseContextObjects();
    rendering::gles20::GlContext::contextCreated();
    surfaceLive_ = true;
    util::LogMessage(util::LogLevel::Debug) << "onSurfaceCreated()";

    passes_.create();
    programs_.create();
    // The stops are kept in the renderer, so the gradient can be made again for every new context.
    passes_.createBackground(backgroundColors_, backgroundHorizontal_);

    glClearColor(0, 0, 0, 0);
    // Rows of pixels are uploaded without padding. With GL's default alignment of 4, a row of
    // three RGB pixels, 9 bytes long, would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The environment picture of a lost context is given to this one.
    uploadEnvironment();
    dirty_ = true;
}

void FloorplanRenderer::onSurfaceChanged(int newWidth, int newHeight) {
    width_ = newWidth;
    height_ = newHeight;
    util::LogMessage(util::LogLevel::Debug)
        << "onSurfaceChanged(" << width_ << ", " << height_ << ")";
    passes_.resize(width_, height_);
    {
        // The camera belongs to the scene, so it is fitted under the lock, which the block gives
        // up before the copy pass is attached. The controller pointer is null until one has been
        // set.
        const auto lock = scenegraph_->lockScene();
        fitCameraToSurface(*camera_, cameraController_.get(), kFieldOfViewDegrees, width_, height_);
    }
    passes_.attachCopyPass();
    dirty_ = true;
}

void FloorplanRenderer::onSurfaceDestroyed() {
    releaseContextObjects();
    util::LogMessage(util::LogLevel::Debug) << "onSurfaceDestroyed()";
}

// Serves both a destroyed surface and a replaced context; in the second case onSurfaceCreated sets
// surfaceLive_ again right after.
void FloorplanRenderer::releaseContextObjects() {
    abandonContext(*scenegraph_, *renderQueue_, lights_);
    surfaceLive_ = false;
    passes_.release();
    programs_.release();
    backgroundImages_.releaseContext();
}

bool FloorplanRenderer::needsRender() {
    // Reading and clearing are one atomic step. A markDirty from another thread therefore either
    // counts for this call or stays set for the next one; with a separate read and write it could
    // be lost in between.
    if (dirty_.exchange(false)) return true;
    // The controller and the scene graph are asked without being cleared here, and only when the
    // flag was not set.
    if (cameraController_ && cameraController_->isDirty()) return true;
    return scenegraph_->isDirty();
}

void FloorplanRenderer::resetScene() {
    // Declared outside the locked block so that they outlive the lock: what is swapped into them
    // is destroyed after it is released.
    std::vector<std::shared_ptr<data::Item>> oldItems;
    XRayWalls oldWalls;
    {
        const auto lock = scenegraph_->lockScene();
        // The walls' table holds the old items too; left alone while x-ray walls are off, it would
        // keep the whole old design alive.
        std::swap(oldWalls, xRayWalls_);
        doorNodes_.clear();
        // Read before the layers are replaced, since the fresh nodes know nothing of the old
        // setting.
        const bool ceilingsShown = ceilingsNode_->ownVisible;
        const bool furnitureShown = furnitureNode_->ownVisible;
        // The list holds copies of the pointers, so each node lives through its own removal. The
        // parent comes last, after the layers inside it.
        for (const auto& layer : {wallsNode_, ceilingsNode_, furnitureNode_, structuralNode_,
                                  openingsNode_, floorplanNode_}) {
            scenegraph_->removeNode(layer);
        }
        floorplanNode_ = makeNode("floorplan");
        wallsNode_ = makeNode("walls");
        ceilingsNode_ = makeNode("ceilings");
        furnitureNode_ = makeNode("furniture");
        structuralNode_ = makeNode("structural");
        openingsNode_ = makeNode("openings");
        // Only the parent is added here; this function does not attach the five fresh layers.
        scenegraph_->addNode(floorplanNode_);
        oldItems.swap(items_);
        selectedItem_.reset();
        // The user's choice of hidden ceilings or furniture holds for the new layers too.
        setCeilingsVisible(ceilingsShown);
        setFurnitureVisible(furnitureShown);
    }
    // The old items, records and table die here, outside the lock.
}

void FloorplanRenderer::addItem(std::shared_ptr<data::Item> item) {
    KV_ASSERT(scenegraph_->lockHeld(), "the caller holds the scene lock");
    items_.push_back(std::move(item));
}

void FloorplanRenderer::setOtherFloor(int number, std::shared_ptr<OtherFloorData> floor) {
    KV_ASSERT(scenegraph_->lockHeld(), "the caller holds the scene lock");
    otherFloors_.set(number, std::move(floor));
}

void FloorplanRenderer::setWallRecord(XRayWallData record) {
    KV_ASSERT(scenegraph_->lockHeld(), "the caller holds the scene lock");
    xRayWalls_.setRecord(std::move(record));
}

void FloorplanRenderer::postGlTask(std::function<void()> task) {
    {
        const std::lock_guard<std::mutex> lock(glTasksMutex_);
        glTasks_.push_back(std::move(task));
    }
    // Set after the task is queued. The other way round, a frame could clear the flag, find the
    // queue still empty and leave the task waiting until something else asks for a frame.
    dirty_ = true;
}

void FloorplanRenderer::runGlTasks() {
    std::vector<std::function<void()>> tasks;
    {
        const std::lock_guard<std::mutex> lock(glTasksMutex_);
        // The swap empties the queue under the mutex, and the tasks run after it is released, in
        // the order they were posted. A task may thus call postGlTask itself without deadlock;
        // what it adds waits for the next run.
        tasks.swap(glTasks_);
    }
    for (auto& task : tasks) task();
}

FloorplanRenderer::Bytes FloorplanRenderer::exportScene(SceneExportOptions options) {
    // Held until the export is finished, so the scene cannot change midway. A frame needs the same
    // lock and waits meanwhile.
    const auto lock = scenegraph_->lockScene();
    return gltf::exportScene(*scenegraph_, furnitureNode_, ceilingsNode_, options);
}

FloorplanRenderer::Bytes FloorplanRenderer::exportGltf(bool leaveOutFurniture) {
    SceneExportOptions options;
    options.nodeNames = false;
    // The sense is turned round: leaveOutFurniture true gives includeFurniture false. Options not
    // named here keep their defaults.
    options.includeFurniture = !leaveOutFurniture;
    options.downscaleImages = true;
    options.writeSpecular = true;
    return exportScene(options);
}

}  // namespace kv::viewer
