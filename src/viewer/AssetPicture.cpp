// One catalogue product drawn alone into a PNG file: a private scene of a copy of its model,
// lit from the camera, in a top, front or three-quarter view, with materials swapped on request.
//
// The model and the swap materials arrive on download threads, where the private scene is built;
// the draw needs the GL thread and waits there for the start of the next frame. Every callback
// holds the renderer weakly: once it is gone, a reply does nothing.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

#include "assets/AssetManager.h"
#include "assets/Endpoints.h"
#include "assets/NodeTreeCopy.h"
#include "assets/ResourceManager.h"
#include "assets/UrlRules.h"
#include "foundation/LogMessage.h"
#include "render/RenderQueue.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/OffscreenTarget.h"
#include "render/programs/MetallicRoughnessFactorShaderProgram.h"
#include "render/programs/MetallicRoughnessShaderProgram.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/NormalShaderProgram.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "viewer/AssetPicture.h"
#include "viewer/FloorplanRenderer.h"
#include "viewer/PixelReadback.h"

namespace kv::viewer {

namespace {

using Params = FloorplanRenderer::RenderAssetParams;
using Bytes = FloorplanRenderer::Bytes;

/// Views and scales that a caller names by number.
constexpr int kPerspectiveView = 2;
constexpr int kTopView = 0;
constexpr int kPerspectiveScale = 1;
constexpr int kOrthographicScale = 3;
constexpr int kPerspectiveSide = 270;  ///< Pixels at scale 1.
/// Of an orthographic picture at scale 1.
constexpr float kPixelsPerMetre = 100.0f;
/// Degrees, top to bottom.
constexpr float kPerspectiveFov = 45.0f;
constexpr float kTanHalfFov = 0.41421357f;  ///< Of 22.5 degrees.
constexpr float kViewTurn = 30.0f;          ///< Degrees to the side and from above.
/// Metres: near and far planes around a product of up to a few metres, and the least distance of
/// the orthographic camera; both move out for a larger product.
constexpr float kNearPlane = 0.02f;
constexpr float kFarPlane = 200.0f;
constexpr float kOrthographicDistance = 10.0f;
constexpr util::Vec4 kLightPosition{0.0f, 0.0f, 1.0f, 0.0f};  ///< Along the view, from the eye.
/// The colour of the design view's sun.
constexpr util::Vec4 kLightColour{0.45f, 0.45f, 0.45f, 1.0f};
/// The stencil write mask that lets a clear reach all eight bits.
constexpr GLuint kAllStencilBits = 0xFF;
/// The factor by which the far plane lies past the farthest point that the model can reach.
constexpr float kFarMargin = 1.01f;

const char* const kNoAssetInformation = "Could not find asset information";
const char* const kModelNotLoaded = "Failed to load 3d model";
const char* const kModelEmpty = "3D model is empty";
const char* const kModelWithoutGeometry = "3D model has no geometry";

/// The caller's two callbacks, of which exactly one is called, once, whatever arrives.
class PictureReply {
public:
    PictureReply(std::function<void(Bytes)> onImage, std::function<void(std::string)> onError)
        : onImage_(std::move(onImage)), onError_(std::move(onError)) {}

    void image(Bytes png) {
        if (!answered_.exchange(true) && onImage_) onImage_(std::move(png));
    }
    void error(const std::string& message) {
        util::LogMessage(util::LogLevel::Error) << "Asset picture: " << message;
        if (!answered_.exchange(true) && onError_) onError_(message);
    }
    bool answered() const { return answered_; }

private:
    std::function<void(Bytes)> onImage_;
    std::function<void(std::string)> onError_;
    std::atomic<bool> answered_{false};
};

/// A quarter turn about x, exact: one through the float nearest to pi / 2 has a sine of 0.99999988,
/// which takes a pixel off a picture's side.
util::Mat4 quarterTurnAboutX() {
    util::Mat4 turn;
    turn(1, 1) = 0;
    turn(1, 2) = -1;
    turn(2, 1) = 1;
    turn(2, 2) = 0;
    return turn;
}

/// What the picture shows: a copy of the model, stood up from z-up for glTF 2.0 documents.
/// Swaps replace materials in the copied primitives only, so the materials stay shared.
std::shared_ptr<gltf::Node> copyContent(const gltf::GlTF& model) {
    const auto& roots = model.scene->nodes;
    // A glTF 1.0 product is z-up already; with one root it is shown as that root.
    if (model.version.rfind("1.", 0) == 0) {
        if (roots.size() == 1) return copyGltfNode(roots.front());
        auto all = std::make_shared<gltf::Node>();
        for (const auto& root : roots) {
            if (root) all->children.push_back(copyGltfNode(root));
        }
        return all;
    }
    auto standing = std::make_shared<gltf::Node>();
    standing->matrix = quarterTurnAboutX();
    for (const auto& root : roots) {
        if (root) standing->children.push_back(copyGltfNode(root));
    }
    auto content = std::make_shared<gltf::Node>();
    content->children.push_back(std::move(standing));
    return content;
}

/// A side in pixels; one beyond what an int holds stays too large, for the size check to refuse.
int pictureSide(double pixels) {
    constexpr double kLargest = std::numeric_limits<int>::max();
    return pixels < kLargest ? static_cast<int>(pixels) : std::numeric_limits<int>::max();
}

/// The farthest from the origin that a point of the model can lie: the asset root turns it about
/// an axis through the origin, which keeps distances from there.
float reachOf(const util::BoundingBox& box) {
    float reach = 0;
    for (const util::Vec3& corner : box.corners()) reach = std::max(reach, util::length(corner));
    return reach;
}

/// A far plane past every point of the model, for an eye `distance` from the origin; the usual one
/// where that is enough.
float farPlaneFor(float distance, float reach) {
    return std::max(kFarPlane, (distance + reach) * kFarMargin);
}

/// Places the camera for the view and gives the picture's size; the box's z is the height.
void placeCamera(AssetRenderContext& scene, const Params& params, int scale,
                 const util::BoundingBox& box) {
    scenegraph::Camera& camera = *scene.camera;
    const util::Vec3 extent = box.max - box.min;
    const float reach = reachOf(box);
    if (params.view == kPerspectiveView) {
        const float largest = std::max({extent.x, extent.y, extent.z});
        const float centreHeight = (box.min.z + box.max.z) / 2.0f;
        const float distance = largest / kTanHalfFov;
        // Looks at the middle of the model, also of one that does not stand on the origin: the
        // box's x and y lie along the picture scene's x and -z.
        const util::Vec3 middle = box.center();
        const util::Vec3 target(middle.x, centreHeight, -middle.y);
        camera.setPerspective(kPerspectiveFov, 1.0f, kNearPlane,
                              farPlaneFor(distance + util::length(target), reach));
        camera.translate(target);
        camera.rotate(-kViewTurn, {0.0f, 1.0f, 0.0f});
        camera.rotate(kViewTurn, {-1.0f, 0.0f, 0.0f});
        camera.translate({0.0f, 0.0f, distance});
        scene.width = scene.height = pictureSide(static_cast<double>(kPerspectiveSide) * scale);
        return;
    }
    // One metre spans 100 x scale pixels, so the margin is `border` pixels.
    const float margin = 0.01f * static_cast<float>(params.border) / static_cast<float>(scale);
    const bool top = params.view == kTopView;
    const float low = top ? box.min.y : box.min.z;
    const float high = top ? box.max.y : box.max.z;
    // The eye stands back far enough that no part of a large model lies behind it.
    const float eye = std::max(kOrthographicDistance, reach * kFarMargin + kNearPlane);
    camera.setOrthographic(box.min.x - margin, box.max.x + margin, low - margin, high + margin,
                           kNearPlane, farPlaneFor(eye, reach));
    if (top) camera.rotate(90.0f, {-1.0f, 0.0f, 0.0f});
    camera.translate({0.0f, 0.0f, eye});
    const float depth = top ? extent.y : extent.z;
    const double borders = 2.0 * params.border;
    scene.width =
        pictureSide(std::trunc(extent.x * kPixelsPerMetre * static_cast<float>(scale)) + borders);
    scene.height =
        pictureSide(std::trunc(depth * kPixelsPerMetre * static_cast<float>(scale)) + borders);
}

/// The private scene of `model`, or the message that says why there is none.
std::shared_ptr<AssetRenderContext> buildScene(const std::shared_ptr<gltf::GlTF>& model,
                                               const Params& params, std::string& failure) {
    if (!model) {
        failure = kModelNotLoaded;
        return nullptr;
    }
    if (!model->scene || model->scene->nodes.empty() || !model->scene->nodes.front()) {
        failure = kModelEmpty;
        return nullptr;
    }
    auto scene = std::make_shared<AssetRenderContext>();
    scene->renderStyle = params.renderStyle;
    scenegraph::Scenegraph& graph = *scene->scenegraph;

    auto assetRoot = std::make_shared<scenegraph::Node>("");
    auto modelNode = std::make_shared<scenegraph::Node>("");
    auto light = std::make_shared<scenegraph::Light>("light", kLightPosition, kLightColour);
    scene->lights.push_back(light);
    graph.addNode(assetRoot);
    graph.addNode(scene->camera);
    graph.addNode(light, scene->camera);
    graph.addNode(modelNode, assetRoot);

    const auto content = copyContent(*model);
    modelNode->setGltfNode(content);
    scene->slots = data::collectMaterialSlots(content);
    util::BoundingBox box;
    {
        const auto lock = graph.lockScene();
        box = assetRoot->getBoundingBox(true);
    }
    if (box.empty) {
        failure = kModelWithoutGeometry;
        return nullptr;
    }
    // Wall-mounted products and those of level 3 are modelled standing already.
    if (params.level != -1 && params.level != 3) assetRoot->rotate(-90.0f, {1.0f, 0.0f, 0.0f});

    const int scale = params.scale != 0                 ? params.scale
                      : params.view == kPerspectiveView ? kPerspectiveScale
                                                        : kOrthographicScale;
    placeCamera(*scene, params, scale, box);
    graph.update(0);
    return scene;
}

/// Draws the private scene with the renderer's program of its style. GL thread.
void drawScene(FloorplanRenderer& renderer, AssetRenderContext& scene) {
    const auto lock = scene.scenegraph->lockScene();
    const auto& camera = scene.camera;
    const util::Vec3 ambient = renderer.ambientColor().xyz();
    const StylePrograms& programs = renderer.programs();
    std::shared_ptr<rendering::ShaderProgram> program;
    switch (static_cast<RenderStyle>(scene.renderStyle)) {
    case RenderStyle::Model:
        programs.modelProgram->use();
        programs.modelProgram->setViewport(0, 0, scene.width, scene.height);
        programs.modelProgram->setLights(camera, ambient, scene.lights, nullptr);
        program = programs.modelProgram;
        break;
    case RenderStyle::MetallicRoughness:
        programs.metallicRoughnessProgram->use();
        programs.metallicRoughnessProgram->setViewport(0, 0, scene.width, scene.height);
        programs.metallicRoughnessProgram->setLights(camera, ambient, scene.lights, nullptr,
                                                     renderer.environmentTexture(), true);
        program = programs.metallicRoughnessProgram;
        break;
    case RenderStyle::MetallicRoughnessFactor:
        program = programs.metallicRoughnessFactorProgram;
        break;
    case RenderStyle::Normal: program = programs.normalProgram; break;
    case RenderStyle::NormalMap: program = programs.normalMapProgram; break;
    default: return;  // Styles without a program of their own give a transparent picture.
    }
    if (!program) return;
    program->use();
    scene.queue->render(camera, program, false, false);
}

}  // namespace

AssetRenderContext::AssetRenderContext()
    : scenegraph(std::make_shared<scenegraph::Scenegraph>()),
      queue(std::make_shared<rendering::RenderQueue>()),
      camera(std::make_shared<scenegraph::Camera>("camera")) {
    queue->cutSectionEnabled = false;
    scenegraph->addListener(queue.get());
}

AssetRenderContext::~AssetRenderContext() {
    scenegraph->removeListener(queue.get());
}

Bytes renderToImage(FloorplanRenderer& renderer, AssetRenderContext& scene, std::string& failure) {
    if (!offscreenSizeAllowed(scene.width, scene.height)) {
        failure = "Picture of " + std::to_string(scene.width) + "x" + std::to_string(scene.height) +
                  " pixels is outside what the device can draw";
        return {};
    }
    Bytes png;
    {
        rendering::gles20::OffscreenTarget target(scene.width, scene.height);
        if (target.isComplete()) {
            glClearStencil(0);
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glViewport(0, 0, scene.width, scene.height);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glStencilMask(kAllStencilBits);
            drawScene(renderer, scene);
            png = readPixels(scene.width, scene.height, GL_RGBA);
        }
        rendering::gles20::Framebuffer::getDefault()->bind();
    }
    // The queue's GL objects go now, on the GL thread, not with the last callback.
    scene.queue->releaseBuffers();
    if (png.empty()) failure = "The picture could not be drawn";
    return png;
}

namespace {

/// Asks the GL thread for the draw, then answers the caller.
void postDraw(const std::weak_ptr<FloorplanRenderer>& weakRenderer,
              std::shared_ptr<AssetRenderContext> scene, std::shared_ptr<PictureReply> reply) {
    const auto renderer = weakRenderer.lock();
    if (!renderer) return;
    renderer->postGlTask([weakRenderer, scene = std::move(scene), reply = std::move(reply)] {
        const auto self = weakRenderer.lock();
        if (!self) return;
        std::string failure;
        Bytes png = renderToImage(*self, *scene, failure);
        if (png.empty()) {
            reply->error(failure);
        } else {
            reply->image(std::move(png));
        }
    });
}

/// Puts the first material of each swap document on the primitives of its name, then draws.
void startSwaps(const std::weak_ptr<FloorplanRenderer>& weakRenderer,
                const std::shared_ptr<AssetRenderContext>& scene,
                const std::map<std::string, std::string>& swaps,
                const std::shared_ptr<PictureReply>& reply) {
    const auto renderer = weakRenderer.lock();
    if (!renderer) return;
    auto pending = std::make_shared<std::atomic<size_t>>(swaps.size());
    const auto countDown = [weakRenderer, scene, pending, reply] {
        if (pending->fetch_sub(1) == 1) postDraw(weakRenderer, scene, reply);
    };
    for (const auto& [name, materialId] : swaps) {
        const auto encoded = engine::encodeProjectValue(materialId);
        if (!encoded) {
            countDown();
            continue;
        }
        const std::string url = engine::materialBaseUrl + "/gltf/2.0/" + *encoded + ".glb";
        renderer->assetManager()->loadAsset(
            url,
            [scene, slotName = name, countDown](const std::shared_ptr<gltf::GlTF>& document,
                                                const util::BoundingBox&) {
                const auto slots = scene->slots.find(slotName);
                if (document && !document->materials.empty() && slots != scene->slots.end()) {
                    const auto& material = document->materials.begin()->second;
                    // The private scene is drawn by nobody yet; its lock orders swaps that
                    // arrive on several threads.
                    const auto lock = scene->scenegraph->lockScene();
                    for (const auto& slot : slots->second) {
                        slot.mesh->primitives[slot.primitiveIndex].material = material;
                    }
                }
                countDown();
            },
            false);
    }
}

void modelArrived(const std::weak_ptr<FloorplanRenderer>& weakRenderer, const Params& params,
                  const std::shared_ptr<gltf::GlTF>& model,
                  const std::shared_ptr<PictureReply>& reply) {
    std::string failure;
    auto scene = buildScene(model, params, failure);
    if (!scene) {
        reply->error(failure);
        return;
    }
    if (params.materialSwaps.empty()) {
        postDraw(weakRenderer, std::move(scene), reply);
    } else {
        startSwaps(weakRenderer, scene, params.materialSwaps, reply);
    }
}

void renderModel(FloorplanRenderer& renderer, const Params& params,
                 const std::shared_ptr<PictureReply>& reply) {
    std::weak_ptr<FloorplanRenderer> weakRenderer = renderer.weak_from_this();
    renderer.assetManager()->loadAsset(
        params.modelUrl,
        [weakRenderer, params, reply](const std::shared_ptr<gltf::GlTF>& model,
                                      const util::BoundingBox&) {
            modelArrived(weakRenderer, params, model, reply);
        },
        false);
}

}  // namespace

void FloorplanRenderer::renderAsset(const RenderAssetParams& params,
                                    std::function<void(Bytes)> onImage,
                                    std::function<void(std::string)> onError) {
    auto reply = std::make_shared<PictureReply>(std::move(onImage), std::move(onError));
    if (params.scale < 0 || params.border < 0) {
        reply->error("Scale and border of an asset picture must not be negative");
        return;
    }
    if (!params.modelUrl.empty()) {
        renderModel(*this, params, reply);
        return;
    }
    std::weak_ptr<FloorplanRenderer> weakSelf = weak_from_this();
    // Set once a record has led to a model download.
    auto found = std::make_shared<std::atomic<bool>>(false);
    resourceManager_->fetchAssetInfo(
        {params.assetId},
        [weakSelf, params, reply, found](const engine::Asset& asset) {
            const auto self = weakSelf.lock();
            // A second record for the same id would make a second picture.
            if (!self || found->load() || reply->answered()) return;
            // A reply may carry records of other products.
            if (asset.id != params.assetId) return;
            const auto url = asset.urls.find(engine::kModelUrlKey);
            if (url == asset.urls.end() || url->second.empty()) {
                reply->error(kNoAssetInformation);
                return;
            }
            Params withModel = params;
            withModel.modelUrl = url->second;
            withModel.level = asset.level;
            found->store(true);
            renderModel(*self, withModel, reply);
        },
        [reply, found] {
            // Also when the renderer is gone: the caller hears of every call once.
            if (!found->load()) reply->error(kNoAssetInformation);
        });
}

}  // namespace kv::viewer
