#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/NodeTreeCopy.h"

namespace kv::viewer {

class FloorplanRenderer;
namespace scenegraph {
class Camera;
class Light;
class Scenegraph;
}  // namespace scenegraph
namespace rendering {
class RenderQueue;
}

/// The private scene of one asset picture and what its draw needs: a scene graph of its own with
/// a render queue as its only listener (made so, without the cut-section pass), the camera with
/// its light, the picture's size in pixels and the render style. Whoever builds the scene
/// attaches the camera. Built on a download thread, then drawn on the GL thread; the scene lock
/// orders what touches it in between.
struct AssetRenderContext {
    AssetRenderContext();
    ~AssetRenderContext();

    std::shared_ptr<scenegraph::Scenegraph> scenegraph;
    std::shared_ptr<rendering::RenderQueue> queue;
    std::shared_ptr<scenegraph::Camera> camera;
    std::vector<std::shared_ptr<scenegraph::Light>> lights;
    int width = 0;
    int height = 0;
    int renderStyle = 0;
    data::MaterialSlots slots;  ///< The primitives of the model's copy, by material and mesh name.
};

/// The picture of the private scene, drawn with `renderer`'s program of its style, as a PNG file
/// with four channels and rows from the top. Empty, with the reason in `failure`, when it cannot
/// be drawn. Releases the queue's GL objects. GL thread, with the renderer's context current.
std::vector<uint8_t> renderToImage(FloorplanRenderer& renderer, AssetRenderContext& context,
                                   std::string& failure);

}  // namespace kv::viewer
