#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/NodeTreeCopy.h"
#include "documents/Design.h"
#include "foundation/BoundingBox.h"
#include "foundation/Color.h"
#include "foundation/Vec.h"
#include "models/gltf/GlTF.h"
#include "scene/Node.h"

namespace kv::engine {
class ResourceManager;
}

namespace kv::util {
class AsyncDoneHandler;
}

namespace kv::viewer::data {

class AssetManager;

/// One placed catalogue object of a design (furniture, a structural element, or a door, window or
/// opening) with its scene-graph node, under which its model is hung once it has been downloaded.
///
/// Made with make_shared. The public fields are fixed at construction (but `editHandleHidden`,
/// which the viewer sets) and may be read on any thread. Loads complete on the thread that
/// delivered the model; every write that a frame could see (the node's transform, content, extras,
/// primitives and materials) happens under the lock of the node's tree, and none of the asset
/// manager, the HTTP client or a caller's callback is called while it is held. A load that outlives
/// the node's place in the scene, or the scene itself, only changes the detached node.
class Item : public std::enable_shared_from_this<Item> {
public:
    /// One primitive of one mesh of the item's own copy of its model.
    using MaterialSlot = data::MaterialSlot;

    /// Takes the model URLs from the asset's configurable product, else from its record, and tags
    /// the node with what the viewer and the export need to know. Downloads nothing.
    Item(const engine::model::Object& object, const engine::Asset& asset);

    /// Loads the model, and the fallback when the model is not usable, and attaches it. `onDone`
    /// (may be empty) runs once: when the model and every material swap that it started are in
    /// place, or when loading has failed for good.
    void loadAsset(const std::shared_ptr<AssetManager>& assetManager,
                   const std::shared_ptr<engine::ResourceManager>& resourceManager,
                   std::function<void()> onDone);

    /// Hangs a usable model (a default scene with a root node) under the node: placed, fitted to
    /// the opening or stood up, recoloured, with its lamps set and its material swaps started, each
    /// counted on `counter` (may be empty).
    void attachModel(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                     const std::shared_ptr<util::AsyncDoneHandler>& counter);

    /// Sets the node's local matrix from the placement and the model's box, and brings its world
    /// matrix up to date.
    void updateTransform();

    /// Replaces the material of the slots of `materialName` by the catalogue material
    /// `materialId` ("0" hides them). The last swap to arrive wins.
    void setMaterial(const std::string& materialName, const std::string& materialId);
    void setMaterialInternal(const std::string& materialName, const std::string& materialId,
                             const std::shared_ptr<util::AsyncDoneHandler>& counter);

    /// The model's box in its own coordinates, metres; empty until known.
    util::BoundingBox bounds() const;
    /// Whether the URL being loaded (the fallback's, once it is tried) is a GLB file.
    bool isGlb() const;
    std::map<std::string, std::string> materialSwaps() const;
    std::map<std::string, std::vector<MaterialSlot>> materialSlots() const;

    const std::shared_ptr<scenegraph::Node> node;
    std::string url;
    std::string fallbackUrl;
    int level = 1;
    std::string objectType;
    bool isOpening = false;
    int index = -1;
    std::unique_ptr<util::Color> frameColor;
    std::unique_ptr<util::Color> doorColor;
    std::map<std::string, std::string> features;
    util::Vec4 position;       ///< Centimetres.
    util::Vec4 size;           ///< Centimetres: width, depth, height.
    util::Vec4 rotation;       ///< Degrees about x, y and z.
    float mirror[2] = {0, 0};  ///< Non-zero: mirrored along x, along y.
    /// No edit handle is drawn while the item is selected. The item never changes it.
    bool editHandleHidden = false;
    std::shared_ptr<engine::model::Light> light;

private:
    // Completions of the model and of the fallback; a usable model is shown, anything else
    // leads to the fallback, once.
    void onModelLoaded(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                       const std::function<void()>& onDone);
    void onFallbackLoaded(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                          const std::function<void()>& onDone);
    /// Names the shown URL in the node's extras and attaches the model.
    void showModel(const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox& box,
                   const std::string& shownUrl, const std::function<void()>& onDone);
    void loadModel(const std::string& modelUrl, bool isFallback, std::function<void()> onDone);
    /// Settles the bounds and the placement and gives the tree to show, not shown yet. With the
    /// scene lock held.
    std::shared_ptr<gltf::Node> prepareModel(const std::shared_ptr<gltf::GlTF>& model,
                                             const util::BoundingBox& box);
    /// A copy of the scene's roots, stretched to the opening and coloured.
    std::shared_ptr<gltf::Node> fittedOpening(const gltf::Scene& scene) const;
    /// The tree to show: stood up when it has y up, and copied when the item changes it.
    std::shared_ptr<gltf::Node> itemContent(const gltf::GlTF& model);
    void recordSlots(const std::shared_ptr<gltf::Node>& root);
    void updateTransformLocked();
    /// The design's point (x turned around) and turn about z.
    util::Mat4 placement() const;
    util::Mat4 openingMatrix(const util::BoundingBox& box) const;
    util::Mat4 catalogueMatrix(const util::BoundingBox& box) const;
    std::string swapFor(const std::string& materialName) const;
    static void applyMaterial(const std::weak_ptr<Item>& item,
                              const std::shared_ptr<scenegraph::Node>& node,
                              const std::vector<MaterialSlot>& slots,
                              const std::string& materialName, const std::string& materialId,
                              const std::shared_ptr<gltf::Material>& material);

    mutable std::mutex mutex_;  ///< Guards the fields below; innermost, held only to copy them.
    // Held weakly: the viewer owns them, and a pending download holds its asset manager.
    std::weak_ptr<AssetManager> assetManager_;
    std::weak_ptr<engine::ResourceManager> resourceManager_;
    util::BoundingBox bounds_;
    bool isGlb_ = false;
    /// The attached model had y up and was stood up into the item layers' z-up frame; never at
    /// the levels whose placement turns the model up itself.
    bool stoodUp_ = false;
    std::map<std::string, std::string> materialSwaps_;
    std::map<std::string, std::vector<MaterialSlot>> materialSlots_;
};

}  // namespace kv::viewer::data
