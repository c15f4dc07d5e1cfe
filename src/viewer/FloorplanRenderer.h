#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/BoundingBox.h"
#include "foundation/Vec.h"
#include "viewer/FpsCounter.h"
#include "viewer/OtherFloorData.h"
#include "viewer/ProgressAccumulator.h"
#include "viewer/RenderStyle.h"
#include "viewer/XRayWalls.h"

namespace kv::util {
class Http;
struct Image;
}  // namespace kv::util

namespace kv::gltf {
struct Material;
}

namespace kv::engine {
class ResourceManager;
struct Asset;
namespace model {
struct Design;
struct Object;
}  // namespace model
}  // namespace kv::engine

namespace kv::viewer {

struct SceneExportOptions;

namespace data {
class AssetManager;
class Item;
}  // namespace data

namespace scenegraph {
class Camera;
class CameraController;
class Light;
class Node;
class Scenegraph;
}  // namespace scenegraph

namespace rendering {
class RenderQueue;
class ModelShaderProgram;
class MetallicRoughnessShaderProgram;
class MetallicRoughnessFactorShaderProgram;
class NormalShaderProgram;
class GradientBackground;
class SSAORenderer;
class BackplateRenderer;
class ScreenCopyPass;
class OutlineRenderer;
class ItemEditHandle;
enum class BackplateType : int32_t;
namespace gles20 {
class Texture;
}
}  // namespace rendering

/// The one object that the application drives for everything it draws: it owns the scene of one
/// design (and of the floors around it), builds it from the design's geometry and catalogue
/// records, and draws it frame by frame in one of six render styles on the application's GL
/// surface. The building of floors, the loading of items and materials, the passes and the
/// offscreen pictures are units of their own; this class holds their state and calls them.
///
/// Threads. The constructor, the surface calls, the frame and every setter run on the GL thread.
/// Download completions run on any thread: they write what a frame reads (nodes, materials, the
/// item list, the wall records) only while holding the scene lock, which they reach through the
/// renderer that they hold weakly (a request that never ends must not keep it alive), and they ask
/// for a frame through `dirty` and `sceneChanged`. GL work that a completion causes is queued with
/// `postGlTask` and done at the start of the next `render` that has a live surface. Without a live
/// surface `render` makes no GL call.
///
/// Lock order: the asset manager's and an item's locks, then the scene lock, then the camera
/// controller's, then the render queue's mutex; the progress counters and the GL task queue are
/// leaves. A frame holds the scene lock throughout; its GL tasks run before it is taken.
///
/// Owned through a shared pointer: the completions of its loads reach it through a weak one.
class FloorplanRenderer : public std::enable_shared_from_this<FloorplanRenderer> {
public:
    using Clock = std::chrono::steady_clock;
    using Bytes = std::vector<uint8_t>;
    using ObjectList = std::vector<std::shared_ptr<engine::model::Object>>;
    /// Design objects by the catalogue id or code that they use, in design order.
    using ObjectGroups = std::map<std::string, ObjectList>;
    /// The "openings_wall_" node of the wall that holds each opening.
    using OpeningWallNodes =
        std::map<std::shared_ptr<engine::model::Object>, std::shared_ptr<scenegraph::Node>>;
    using MaterialMap = std::map<std::string, std::shared_ptr<gltf::Material>>;

    /// What `renderAsset` draws.
    struct RenderAssetParams {
        int scale = 0;   ///< Pixel scale; 0: 3 for the orthographic views, 1 for the perspective.
        int border = 0;  ///< Pixels added on each side of an orthographic picture.
        std::string assetId;   ///< Used only when `modelUrl` is empty.
        std::string modelUrl;  ///< When empty, taken from the asset record.
        int level = 0;         ///< -1 and 3 leave the model unturned.
        std::map<std::string, std::string> materialSwaps;  ///< Material or mesh name to id.
        int renderStyle = 0;  ///< A `RenderStyle`; 3 and above 5 draw nothing.
        int view = 2;         ///< 2 perspective, 0 orthographic top, else orthographic front.
    };

    /// Makes the managers around `http`, the scene graph with camera, lights and layer nodes, and
    /// the render queue. Makes no GL call.
    explicit FloorplanRenderer(std::shared_ptr<util::Http> http);
    ~FloorplanRenderer();
    FloorplanRenderer(const FloorplanRenderer&) = delete;
    FloorplanRenderer& operator=(const FloorplanRenderer&) = delete;

    // Surface life cycle. GL thread. A second `onSurfaceCreated` without `onSurfaceDestroyed`
    // means that the context was replaced: every GL object is made again.

    void onSurfaceCreated();
    void onSurfaceChanged(int width, int height);
    void onSurfaceDestroyed();
    /// Whether a frame is needed; clears `dirty`.
    bool needsRender();

    // The frame. GL thread.

    /// One frame on the default framebuffer; nothing without a live surface of positive size.
    void render();
    /// Advances time, camera, scene graph, doors and x-ray walls.
    void update();
    void renderShadowMaps();
    /// Draws the current style into the bound framebuffer, with the background when asked.
    void renderScene(float x, float y, float width, float height, bool background);
    void setFPSLoggingEnabled(bool enabled);
    /// Queues GL work caused by a download for the start of the next frame and asks for that
    /// frame. Any thread.
    void postGlTask(std::function<void()> task);

    // View settings. GL thread.

    /// Cuts walls, ceilings and openings at `height` metres; 0 and 1000 or above mean no cut.
    void setCutSection(float height);
    /// `planBounds` with the shown other floors.
    void updateBoundingBox();
    void setXRayWallsEnabled(bool enabled);
    bool isXRayWallsEnabled() const { return xRayWallsEnabled; }
    /// The current design's x-ray records, by wall name. Scene lock.
    const std::map<std::string, XRayWallData>& wallRecords() const { return xRayWalls_.records(); }
    /// Replaces them, as the design building does. Scene lock held.
    void setWallRecords(std::map<std::string, XRayWallData> records) {
        xRayWalls_.setRecords(std::move(records));
    }
    void setCeilingsVisible(bool visible);
    bool areCeilingsVisible() const;
    void setFurnitureVisible(bool visible);
    bool isFurnitureVisible() const;
    void setDoorsVisible(bool visible);
    bool areDoorsVisible() const { return doorsVisible; }
    /// The direction towards the sun.
    void setSunPosition(const util::Vec3& direction);
    void setSunShadowsEnabled(bool enabled);
    void setCutSectionColor(const util::Vec4& colour);
    /// Stops from the bottom (or left) edge to the top (or right) edge.
    void setBackgroundGradient(const std::vector<util::Vec4>& colours, bool horizontal);
    /// An empty pointer removes the controller.
    void setCameraController(std::shared_ptr<scenegraph::CameraController> controller);
    /// The colour of the selection outline and the edit handle.
    void setThemeColor(const util::Vec3& colour);

    // Picking and selection. GL thread.

    /// The ray under a point of the screen (pixels, origin top left), near then far.
    bool screenRay(float x, float y, util::Vec4& nearPoint, util::Vec4& farPoint) const;
    /// The plan point of the floor under a point of the screen.
    util::Vec2 screenToFloor(float x, float y) const;
    /// The nearest item that the ray hits before any wall, with the hit point in its plan frame.
    bool hitTest(const util::Vec4& nearPoint, const util::Vec4& farPoint,
                 std::shared_ptr<data::Item>& item, util::Vec4& hitPoint);
    bool pick(float x, float y, std::shared_ptr<data::Item>& item, util::Vec4& hitPoint);
    void selectItem(std::shared_ptr<data::Item> item);
    void removeItem(const std::shared_ptr<data::Item>& item);

    // The design. GL thread.

    /// Shows `design`: builds its geometry at once and loads its items and materials. `progress`
    /// (may be empty) is told (done, total) until done equals total.
    void setDesign(const engine::model::Design& design, bool resetCaches, bool groupWallParts,
                   ProgressFunction progress);
    /// Drops the per-design scene and makes fresh layer nodes, keeping hidden ceilings and
    /// furniture hidden.
    void resetScene();
    /// Completes the given materials from the catalogue: colours, names and textures.
    void loadMaterials(const std::vector<std::string>& ids, MaterialMap materials,
                       const std::shared_ptr<ProgressAccumulator>& progress);

    // Other floors. GL thread.

    /// Builds `design` as floor number `floor` of storey height `height`, replacing that floor.
    void setFloorDesign(int floor, float height, const engine::model::Design& design,
                        ProgressFunction progress);
    void setFloorSpacing(float spacing);
    void layoutOtherFloors();
    void setOtherFloorsVisible(bool visible);
    bool areOtherFloorsVisible() const;
    void clearOtherFloors();

    // Pictures. GL thread.

    void setBackplateImage(const std::string& url, rendering::BackplateType type);
    /// An empty URL removes the environment map.
    void loadEnvironment(const std::string& url);
    /// One catalogue product drawn alone into a PNG file.
    void renderAsset(const RenderAssetParams& params, std::function<void(Bytes)> onImage,
                     std::function<void(std::string)> onError);
    /// The scene seen through `controller` into a PNG file of `width` x `height` pixels.
    Bytes renderOffscreen(std::shared_ptr<scenegraph::CameraController> controller, int width,
                          int height, const util::Vec4& clearColour);

    // Export. Any thread; holds the scene lock throughout.

    /// The current scene as a GLB container.
    Bytes exportScene(SceneExportOptions options);
    /// The scene without names, images downscaled, with specular, and without the furniture when
    /// asked.
    Bytes exportGltf(bool leaveOutFurniture);

    // State read and written by the bridge and the renderer's units.

    /// Advanced by each `setDesign` before its scene is reset; a completion that captured another
    /// value is dropped. Compared under the scene lock.
    std::atomic<int> designGeneration{0};
    int width = 0;  ///< Surface size in pixels.
    int height = 0;
    /// A frame is needed; set by nearly every change, cleared by `needsRender`. Any thread.
    std::atomic<bool> dirty{true};
    float cutHeight = 1000.0f;  ///< Metres; 1000 means no cut.
    bool xRayWallsEnabled = false;
    float floorSpacing = 0.0f;  ///< Extra gap between stacked other floors, metres.
    /// The whole-scene shadow maps must be drawn again. Any thread; cleared by the frame.
    std::atomic<bool> sceneChanged{false};

    std::string backplateUrl;
    // The passes are the renderer's alone; shared pointers only so that their types may stay
    // incomplete here.
    std::shared_ptr<rendering::BackplateRenderer> backplateRenderer;
    std::shared_ptr<rendering::OutlineRenderer> outlineRenderer;
    std::shared_ptr<rendering::ItemEditHandle> itemEditHandle;
    unsigned int environmentTexture = 0;  ///< GL name of the environment map; 0 for none.
    std::string environmentUrl;

    util::BoundingBox planBounds;  ///< Of the current design's plan.
    util::BoundingBox bounds;      ///< `planBounds` with the shown other floors.
    RenderStyle renderStyle = RenderStyle::Model;
    bool ambientOcclusionEnabled = true;

    std::shared_ptr<data::AssetManager> assetManager;
    std::shared_ptr<engine::ResourceManager> resourceManager;
    /// The one client that both managers share; material textures and pictures are asked for
    /// through it directly.
    std::shared_ptr<util::Http> httpClient;

    // The scene. Nodes, items, wall records and materials are guarded by the scene lock.

    std::shared_ptr<scenegraph::Scenegraph> scenegraph;
    std::shared_ptr<scenegraph::Camera> camera;
    std::shared_ptr<scenegraph::CameraController> cameraController;
    std::shared_ptr<rendering::SSAORenderer> ssaoRenderer;
    std::shared_ptr<scenegraph::Light> sun;
    std::vector<std::shared_ptr<scenegraph::Light>> lights;  ///< The sun and the flash light.
    util::Vec4 ambientColor{0.8f, 0.8f, 0.8f, 1.0f};
    std::shared_ptr<gltf::Material> wallTopMaterial;  ///< Of the cut-section caps.

    std::shared_ptr<scenegraph::Node> cutSectionNode;  ///< The cap plane, at the cut height.
    std::shared_ptr<scenegraph::Node> floorplanNode;   ///< Parent of the current design's layers.
    std::shared_ptr<scenegraph::Node> otherFloorsNode;
    std::shared_ptr<scenegraph::Node> wallsNode;
    std::shared_ptr<scenegraph::Node> ceilingsNode;
    std::shared_ptr<scenegraph::Node> furnitureNode;
    std::shared_ptr<scenegraph::Node> structuralNode;
    std::shared_ptr<scenegraph::Node> openingsNode;

    std::vector<std::shared_ptr<data::Item>> items;  ///< Items and openings of the design.
    std::shared_ptr<data::Item> selectedItem;
    std::map<int, std::shared_ptr<OtherFloorData>> otherFloors;  ///< By floor number.

    Clock::time_point startTime;
    Clock::time_point frameTime;  ///< Of the last frame update.

    std::shared_ptr<rendering::RenderQueue> renderQueue;
    std::unique_ptr<FpsCounter> fpsCounter;  ///< While frame-rate logging is on.

    // Made for each GL context.
    std::shared_ptr<rendering::ModelShaderProgram> modelProgram;
    std::shared_ptr<rendering::MetallicRoughnessShaderProgram> metallicRoughnessProgram;
    std::shared_ptr<rendering::MetallicRoughnessFactorShaderProgram> metallicRoughnessFactorProgram;
    std::shared_ptr<rendering::NormalShaderProgram> normalProgram;
    std::shared_ptr<rendering::NormalShaderProgram> normalMapProgram;
    std::shared_ptr<rendering::ScreenCopyPass> screenCopyPass;

    std::vector<util::Vec4> backgroundColors;
    bool backgroundHorizontal = false;
    std::shared_ptr<rendering::GradientBackground> gradientBackground;

    MaterialMap materials;  ///< Of the current design, by name.
    bool doorsVisible = true;
    std::vector<std::shared_ptr<scenegraph::Node>> doorNodes;

private:
    // Frame steps.
    void runGlTasks();
    void drawStyle(int x, int y, int width, int height);
    void releaseContextObjects();

    // Completions of the design load, called while the renderer lives.

    /// One furniture or structural record of design `generation`: an item per object that uses it.
    void receiveAsset(const engine::Asset& asset, int generation, const ObjectGroups& groups,
                      const std::shared_ptr<ProgressAccumulator>& progress);
    /// One door, window or opening record: an item per object, under its wall's node.
    void receiveOpening(const engine::Asset& asset, const ObjectGroups& groups,
                        const OpeningWallNodes& wallNodes,
                        const std::shared_ptr<ProgressAccumulator>& progress);

    /// The walls hidden while x-ray walls are on, with the current design's records. Scene lock.
    XRayWalls xRayWalls_;

    /// Makes the environment map of the current context from the kept picture. GL thread.
    void uploadEnvironment();
    /// Marks the download of `url` failed while it is still the one asked for. Any thread.
    void backplateFailed(const std::string& url);
    void environmentFailed(const std::string& url);
    /// The environment picture, kept so that a new context gets it again. Scene lock.
    std::shared_ptr<util::Image> environmentImage_;
    /// The download of `backplateUrl`, or of `environmentUrl`, failed: asking for that URL again
    /// starts a new one. Scene lock.
    bool backplateFailed_ = false;
    bool environmentFailed_ = false;
    /// Owns `environmentTexture`'s name. GL thread.
    std::shared_ptr<rendering::gles20::Texture> environmentMap_;

    /// True from `onSurfaceCreated` to `onSurfaceDestroyed`. GL thread.
    bool surfaceLive_ = false;
    std::mutex glTasksMutex_;  ///< A leaf: held only to move tasks in or out.
    std::vector<std::function<void()>> glTasks_;
};

}  // namespace kv::viewer
