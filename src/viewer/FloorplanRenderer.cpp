#include "viewer/FloorplanRenderer.h"

#include <utility>

#include "assets/AssetManager.h"
#include "assets/Item.h"
#include "assets/ResourceManager.h"
#include "export/SceneExport.h"
#include "foundation/LogMessage.h"
#include "models/gltf/Material.h"
#include "render/RenderQueue.h"
#include "render/gl/Gl.h"
#include "render/gl/GlContext.h"
#include "render/programs/MetallicRoughnessFactorShaderProgram.h"
#include "render/programs/MetallicRoughnessShaderProgram.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/NormalShaderProgram.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "viewer/RendererPasses.h"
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

util::Vec4 byteColour(int r, int g, int b) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
            static_cast<float>(b) / 255.0f, 1.0f};
}

std::shared_ptr<Node> makeNode(const char* name) {
    return std::make_shared<Node>(name);
}

}  // namespace

FloorplanRenderer::FloorplanRenderer(std::shared_ptr<util::Http> http)
    : backplateRenderer(makeBackplateRenderer()),
      outlineRenderer(makeOutlineRenderer()),
      itemEditHandle(makeItemEditHandle()),
      assetManager(std::make_shared<data::AssetManager>(http)),
      resourceManager(std::make_shared<engine::ResourceManager>(http)),
      httpClient(std::move(http)),
      scenegraph(std::make_shared<scenegraph::Scenegraph>()),
      camera(std::make_shared<scenegraph::Camera>("camera")),
      wallTopMaterial(std::make_shared<gltf::Material>()),
      cutSectionNode(makeNode("cutSection")),
      floorplanNode(makeNode("floorplan")),
      otherFloorsNode(makeNode("otherFloors")),
      wallsNode(makeNode("walls")),
      ceilingsNode(makeNode("ceilings")),
      furnitureNode(makeNode("furniture")),
      structuralNode(makeNode("structural")),
      openingsNode(makeNode("openings")),
      startTime(Clock::now()),
      frameTime(startTime),
      renderQueue(std::make_shared<rendering::RenderQueue>()),
      backgroundColors{byteColour(255, 241, 228), byteColour(255, 255, 255),
                       byteColour(228, 244, 251)} {
    scenegraph->addListener(renderQueue.get());
    scenegraph->addNode(camera);
    scenegraph->addNode(floorplanNode);
    scenegraph->addNode(otherFloorsNode);
    scenegraph->addNode(furnitureNode, floorplanNode);
    scenegraph->addNode(structuralNode, floorplanNode);
    otherFloorsNode->setShown(false);

    sun = std::make_shared<scenegraph::Light>("sun", kSunPosition, kSunColour);
    sun->castShadows = false;
    scenegraph->addNode(sun);
    auto flashLight =
        std::make_shared<scenegraph::Light>("flashLight", kFlashLightPosition, kFlashLightColour);
    flashLight->castShadows = false;
    scenegraph->addNode(flashLight, camera);
    lights = {sun, flashLight};

    resourceManager->setMaterialQuality(kMaterialQuality);

    wallTopMaterial->name = "wallTop";
    auto& common = wallTopMaterial->khrMaterialsCommon.emplace();
    common.diffuse = kBlack;
    common.ambient = kBlack;
}

FloorplanRenderer::~FloorplanRenderer() {
    scenegraph->removeListener(renderQueue.get());
}

void FloorplanRenderer::onSurfaceCreated() {
    // A second creation without a destruction means the context was replaced under us: what we
    // hold belongs to the lost one.
    if (surfaceLive_) releaseContextObjects();
    rendering::gles20::GlContext::contextCreated();
    surfaceLive_ = true;
    util::LogMessage(util::LogLevel::Debug) << "onSurfaceCreated()";

    createPasses(*this);
    modelProgram = std::make_shared<rendering::ModelShaderProgram>();
    metallicRoughnessProgram = std::make_shared<rendering::MetallicRoughnessShaderProgram>();
    metallicRoughnessFactorProgram =
        std::make_shared<rendering::MetallicRoughnessFactorShaderProgram>();
    normalProgram = std::make_shared<rendering::NormalShaderProgram>(false);
    normalMapProgram = std::make_shared<rendering::NormalShaderProgram>(true);
    createBackground(*this);

    glClearColor(0, 0, 0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The environment picture of a lost context is given to this one.
    uploadEnvironment();
    dirty = true;
}

void FloorplanRenderer::onSurfaceChanged(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
    util::LogMessage(util::LogLevel::Debug)
        << "onSurfaceChanged(" << width << ", " << height << ")";
    resizePassTargets(*this);
    {
        const auto lock = scenegraph->lockScene();
        fitCameraToSurface(*camera, cameraController.get(), kFieldOfViewDegrees, width, height);
    }
    attachCopyPass(*this);
    dirty = true;
}

void FloorplanRenderer::onSurfaceDestroyed() {
    releaseContextObjects();
    util::LogMessage(util::LogLevel::Debug) << "onSurfaceDestroyed()";
}

void FloorplanRenderer::releaseContextObjects() {
    abandonContext(*scenegraph, *renderQueue, lights);
    surfaceLive_ = false;
    releasePasses(*this);
    modelProgram.reset();
    metallicRoughnessProgram.reset();
    metallicRoughnessFactorProgram.reset();
    normalProgram.reset();
    normalMapProgram.reset();
    // The name died with its context; the kept picture is uploaded again into the next one.
    environmentTexture = 0;
}

bool FloorplanRenderer::needsRender() {
    if (dirty.exchange(false)) return true;
    if (cameraController && cameraController->isDirty()) return true;
    return scenegraph->isDirty();
}

void FloorplanRenderer::resetScene() {
    std::vector<std::shared_ptr<data::Item>> oldItems;
    std::map<std::string, XRayWallData> oldRecords;
    XRayTable oldTable;
    {
        const auto lock = scenegraph->lockScene();
        oldRecords.swap(wallRecords);
        // The walls' table holds the old items too; left alone while x-ray walls are off, it would
        // keep the whole old design alive.
        std::swap(oldTable, xRayTable_);
        doorNodes.clear();
        const bool ceilingsShown = ceilingsNode->ownVisible;
        const bool furnitureShown = furnitureNode->ownVisible;
        for (const auto& layer : {wallsNode, ceilingsNode, furnitureNode, structuralNode,
                                  openingsNode, floorplanNode}) {
            scenegraph->removeNode(layer);
        }
        floorplanNode = makeNode("floorplan");
        wallsNode = makeNode("walls");
        ceilingsNode = makeNode("ceilings");
        furnitureNode = makeNode("furniture");
        structuralNode = makeNode("structural");
        openingsNode = makeNode("openings");
        scenegraph->addNode(floorplanNode);
        oldItems.swap(items);
        selectedItem.reset();
        // The user's choice of hidden ceilings or furniture holds for the new layers too.
        setCeilingsVisible(ceilingsShown);
        setFurnitureVisible(furnitureShown);
    }
    // The old items, records and table die here, outside the lock.
}

void FloorplanRenderer::postGlTask(std::function<void()> task) {
    {
        const std::lock_guard<std::mutex> lock(glTasksMutex_);
        glTasks_.push_back(std::move(task));
    }
    dirty = true;
}

void FloorplanRenderer::runGlTasks() {
    std::vector<std::function<void()>> tasks;
    {
        const std::lock_guard<std::mutex> lock(glTasksMutex_);
        tasks.swap(glTasks_);
    }
    for (auto& task : tasks) task();
}

FloorplanRenderer::Bytes FloorplanRenderer::exportScene(SceneExportOptions options) {
    const auto lock = scenegraph->lockScene();
    return gltf::exportScene(*scenegraph, furnitureNode, ceilingsNode, options);
}

FloorplanRenderer::Bytes FloorplanRenderer::exportGltf(bool leaveOutFurniture) {
    SceneExportOptions options;
    options.nodeNames = false;
    options.includeFurniture = !leaveOutFurniture;
    options.downscaleImages = true;
    options.writeSpecular = true;
    return exportScene(options);
}

}  // namespace kv::viewer
