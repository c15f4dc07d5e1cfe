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
#include "viewer/BackgroundImages.h"
#include "viewer/FpsCounter.h"
#include "viewer/FramePasses.h"
#include "viewer/OtherFloors.h"
#include "viewer/ProgressAccumulator.h"
#include "viewer/RenderStyle.h"
#include "viewer/StylePrograms.h"
#include "viewer/XRayWalls.h"

namespace kv::util {
class Http;
}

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
enum class BackplateType : int32_t;
}  // namespace rendering

/// The one object that the application drives for everything it draws: it owns the scene of one
/// design (and of the floors around it), builds it from the design's geometry and catalogue
/// records, and draws it frame by frame in one of six render styles on the application's GL
/// surface. The building of floors, the loading of items and materials, picking, the offscreen
/// pictures and the view settings are units of their own in files of their own; the passes, the
/// style programs, the background pictures and the other floors are small objects that own
/// their state, held by this class. docs/architecture.md says where each lives.
///
/// Threads. The constructor, the surface calls, the frame and every setter run on the GL thread.
/// Download completions run on any thread: they write what a frame reads (nodes, materials, the
/// item list, the wall records) only while holding the scene lock, which they reach through the
/// renderer that they hold weakly (a request that never ends must not keep it alive), and they ask
/// for a frame through `markDirty` and `markSceneChanged`. GL work that a completion causes is
/// queued with `postGlTask` and done at the start of the next `render` that has a live surface.
/// Without a live surface `render` makes no GL call.
///
/// Locks are taken in the one order that docs/architecture.md gives under "Lock order". A frame
/// holds the scene lock throughout; its GL tasks run before it is taken.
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
    /// Makes `bounds` the plan's bounds extended by the shown other floors. Takes the scene lock.
    void updateBoundingBox();
    void setXRayWallsEnabled(bool enabled);
    bool isXRayWallsEnabled() const { return xRayWallsEnabled_; }
    void setCeilingsVisible(bool visible);
    bool areCeilingsVisible() const;
    void setFurnitureVisible(bool visible);
    bool isFurnitureVisible() const;
    void setDoorsVisible(bool visible);
    bool areDoorsVisible() const { return doorsVisible_; }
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

    // State. Getters are for the bridge, the renderer's units and tests; what they change goes
    // through the setters above, which mark dirty what they change. The few setters below
    // (`setPlanBounds`, `addItem`, `setOtherFloor`, `setWallRecord`) put a scene together by hand,
    // as tests and benchmarks do, and ask for no frame themselves.

    int width() const { return width_; }  ///< Surface size in pixels.
    int height() const { return height_; }
    /// A frame is needed; set by nearly every change, cleared by `needsRender`. Any thread.
    bool dirty() const { return dirty_; }
    void markDirty() { dirty_ = true; }
    /// The whole-scene shadow maps must be drawn again. Any thread; cleared by the frame.
    void markSceneChanged() { sceneChanged_ = true; }
    float cutHeight() const { return cutHeight_; }  ///< Metres; 1000 means no cut.
    RenderStyle renderStyle() const { return renderStyle_; }
    void setRenderStyle(RenderStyle style);
    /// Whether each frame runs the ambient-occlusion pass and hands its result to the shaded
    /// styles.
    bool ambientOcclusionEnabled() const { return ambientOcclusionEnabled_; }
    void setAmbientOcclusionEnabled(bool enabled);

    const std::string& backplateUrl() const { return backgroundImages_.backplateUrl(); }
    /// GL name of the environment map; 0 for none.
    unsigned int environmentTexture() const { return backgroundImages_.environmentTexture(); }
    const std::string& environmentUrl() const { return backgroundImages_.environmentUrl(); }

    const util::BoundingBox& planBounds() const { return planBounds_; }  ///< Of the design's plan.
    /// Takes `box` as the plan's extent and brings `bounds` up to it.
    void setPlanBounds(const util::BoundingBox& box);
    /// `planBounds` with the shown other floors.
    const util::BoundingBox& bounds() const { return bounds_; }

    const std::shared_ptr<data::AssetManager>& assetManager() const { return assetManager_; }
    const std::shared_ptr<engine::ResourceManager>& resourceManager() const {
        return resourceManager_;
    }
    /// The one client that both managers share; material textures and pictures are asked for
    /// through it directly.
    const std::shared_ptr<util::Http>& httpClient() const { return httpClient_; }

    // The scene. Nodes, items, wall records and materials are guarded by the scene lock.

    const std::shared_ptr<scenegraph::Scenegraph>& scenegraph() const { return scenegraph_; }
    const std::shared_ptr<scenegraph::Camera>& camera() const { return camera_; }
    const std::shared_ptr<scenegraph::CameraController>& cameraController() const {
        return cameraController_;
    }
    const std::shared_ptr<scenegraph::Light>& sun() const { return sun_; }
    const util::Vec4& ambientColor() const { return ambientColor_; }

    /// The cap plane, at the cut height.
    const std::shared_ptr<scenegraph::Node>& cutSectionNode() const { return cutSectionNode_; }
    /// Parent of the current design's layers.
    const std::shared_ptr<scenegraph::Node>& floorplanNode() const { return floorplanNode_; }
    const std::shared_ptr<scenegraph::Node>& otherFloorsNode() const { return otherFloors_.node(); }
    const std::shared_ptr<scenegraph::Node>& wallsNode() const { return wallsNode_; }
    const std::shared_ptr<scenegraph::Node>& ceilingsNode() const { return ceilingsNode_; }
    const std::shared_ptr<scenegraph::Node>& furnitureNode() const { return furnitureNode_; }
    const std::shared_ptr<scenegraph::Node>& structuralNode() const { return structuralNode_; }
    const std::shared_ptr<scenegraph::Node>& openingsNode() const { return openingsNode_; }

    /// Items and openings of the design.
    const std::vector<std::shared_ptr<data::Item>>& items() const { return items_; }
    /// Adds a placed item, whose node the caller attaches, to the design's items. Scene lock held.
    void addItem(std::shared_ptr<data::Item> item);
    const std::shared_ptr<data::Item>& selectedItem() const { return selectedItem_; }
    /// By floor number.
    const std::map<int, std::shared_ptr<OtherFloorData>>& otherFloors() const {
        return otherFloors_.floors();
    }
    /// Shows `floor`, whose node the caller attaches under "otherFloors", as floor number
    /// `number`, replacing the record of that floor. Scene lock held.
    void setOtherFloor(int number, std::shared_ptr<OtherFloorData> floor);

    Clock::time_point frameTime() const { return frameTime_; }  ///< Of the last frame update.
    const std::shared_ptr<rendering::RenderQueue>& renderQueue() const { return renderQueue_; }
    /// Those of the current GL context; empty without one.
    const StylePrograms& programs() const { return programs_; }

    /// Of the current design, by name.
    const MaterialMap& materials() const { return materials_; }
    /// Forgets the design's material `id` while it is still `material`, so that the next design
    /// that names it asks for it again. Scene lock held.
    void forgetMaterial(const std::string& id, const std::shared_ptr<gltf::Material>& material);
    /// Of the current design, by wall name.
    const std::map<std::string, XRayWallData>& wallRecords() const { return xRayWalls_.records(); }
    /// Adds or replaces the x-ray record of the wall `record.name`. Scene lock held.
    void setWallRecord(XRayWallData record);

private:
    /// Advanced by each `setDesign` before its scene is reset; a completion that captured another
    /// value is dropped. Compared under the scene lock.
    std::atomic<int> designGeneration_{0};
    int width_ = 0;
    int height_ = 0;
    std::atomic<bool> dirty_{true};
    float cutHeight_ = 1000.0f;
    bool xRayWallsEnabled_ = false;
    std::atomic<bool> sceneChanged_{false};  ///< Cleared by the frame's shadow maps.

    FramePasses passes_;
    BackgroundImages backgroundImages_;  ///< Scene lock.

    util::BoundingBox planBounds_;
    util::BoundingBox bounds_;
    RenderStyle renderStyle_ = RenderStyle::Model;
    bool ambientOcclusionEnabled_ = true;

    std::shared_ptr<data::AssetManager> assetManager_;
    std::shared_ptr<engine::ResourceManager> resourceManager_;
    std::shared_ptr<util::Http> httpClient_;

    std::shared_ptr<scenegraph::Scenegraph> scenegraph_;
    std::shared_ptr<scenegraph::Camera> camera_;
    std::shared_ptr<scenegraph::CameraController> cameraController_;
    std::shared_ptr<scenegraph::Light> sun_;
    std::vector<std::shared_ptr<scenegraph::Light>> lights_;  ///< The sun and the flash light.
    util::Vec4 ambientColor_{0.8f, 0.8f, 0.8f, 1.0f};
    std::shared_ptr<gltf::Material> wallTopMaterial_;  ///< Of the cut-section caps.

    std::shared_ptr<scenegraph::Node> cutSectionNode_;
    std::shared_ptr<scenegraph::Node> floorplanNode_;
    OtherFloors otherFloors_;  ///< Under the node "otherFloors".
    std::shared_ptr<scenegraph::Node> wallsNode_;
    std::shared_ptr<scenegraph::Node> ceilingsNode_;
    std::shared_ptr<scenegraph::Node> furnitureNode_;
    std::shared_ptr<scenegraph::Node> structuralNode_;
    std::shared_ptr<scenegraph::Node> openingsNode_;

    // Scene lock.
    std::vector<std::shared_ptr<data::Item>> items_;
    std::shared_ptr<data::Item> selectedItem_;

    Clock::time_point startTime_;
    Clock::time_point frameTime_;

    std::shared_ptr<rendering::RenderQueue> renderQueue_;
    std::unique_ptr<FpsCounter> fpsCounter_;  ///< While frame-rate logging is on.
    StylePrograms programs_;

    /// The gradient's stops, kept for the gradient of each new context.
    std::vector<util::Vec4> backgroundColors_;
    bool backgroundHorizontal_ = false;

    // Scene lock.
    MaterialMap materials_;
    bool doorsVisible_ = true;
    std::vector<std::shared_ptr<scenegraph::Node>> doorNodes_;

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

    /// True from `onSurfaceCreated` to `onSurfaceDestroyed`. GL thread.
    bool surfaceLive_ = false;
    std::mutex glTasksMutex_;  ///< A leaf: held only to move tasks in or out.
    std::vector<std::function<void()>> glTasks_;
};

}  // namespace kv::viewer
