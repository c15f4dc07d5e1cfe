#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "render/gl/Buffer.h"
#include "render/gl/FullScreenQuad.h"
#include "render/gl/Texture.h"

namespace kv::util {
struct Image;
}
namespace kv::viewer::scenegraph {
class Camera;
}

namespace kv::viewer::rendering {

/// How the backplate picture is drawn; other values draw nothing.
enum class BackplateType : int32_t {
    /// Stretched over the viewport, or fitted into a centred frame when one is set.
    Flat = 0,
    /// An equirectangular panorama on a sphere around the camera, turned by the camera's rotation
    /// only, so that it seems infinitely far away.
    Panorama = 1,
};

/// Draws a picture behind the scene, right after the gradient background, without depth test and
/// without writing depth.
///
/// Threads: `setImage` and `setVisible` may come from any thread (the picture arrives with a
/// download); everything else runs on the GL thread. The picture is uploaded by the first visible
/// `draw` after `setImage`, and again in each new context.
class BackplateRenderer {
public:
    /// Makes no GL call.
    BackplateRenderer();
    ~BackplateRenderer();

    /// Builds the programs and the geometry for the current context, replacing those of an earlier
    /// one; the picture is uploaded again at the next draw.
    void initGL();
    /// Replaces the picture, to be uploaded at the next visible `draw`. An invalid picture shows
    /// nothing.
    void setImage(const std::shared_ptr<util::Image>& image, const BackplateType& type);
    void setVisible(bool visible);
    /// The view size in pixels.
    void setViewport(int width, int height);
    /// The frame of the flat picture, in pixels.
    void setFrame(float width, float height);
    void clearFrame();

    /// Draws the picture into the bound framebuffer, as the camera sees it for a panorama. Without
    /// a picture, or before `initGL`, it touches no GL state; otherwise it leaves the depth test
    /// on and depth writes on.
    void draw(const std::shared_ptr<scenegraph::Camera>& camera);

    bool isVisible() const;
    /// The vertices of the panorama's sphere (1536).
    int sphereVertexCount() const { return sphereVertexCount_; }

private:
    /// The texture of the held picture for this context, made when needed; null when there is
    /// nothing to show.
    const gles20::Texture* texture(BackplateType& type);
    void drawPanorama(const scenegraph::Camera& camera);
    void drawFlat();

    mutable std::mutex mutex_;  ///< Guards the four fields below; a leaf.
    std::shared_ptr<util::Image> image_;
    BackplateType type_ = BackplateType::Flat;
    bool visible_ = false;
    bool uploadPending_ = false;

    /// The programs with the locations of their inputs.
    struct FlatProgram;
    struct PanoramaProgram;

    std::unique_ptr<gles20::Texture> texture_;
    std::unique_ptr<const FlatProgram> flatProgram_;
    std::shared_ptr<const PanoramaProgram> panoramaProgram_;
    int viewportWidth_ = 0;
    int viewportHeight_ = 0;
    bool hasFrame_ = false;
    float frameWidth_ = 0;
    float frameHeight_ = 0;
    std::unique_ptr<gles20::FullScreenQuad> quad_;
    std::unique_ptr<gles20::Buffer> sphere_;
    int sphereVertexCount_ = 0;
    int generation_ = 0;  ///< Of the context of the last `initGL`.
};

}  // namespace kv::viewer::rendering
