#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "foundation/Vec.h"
#include "render/RenderEntry.h"
#include "render/gl/FullScreenQuad.h"
#include "render/gl/OffscreenTarget.h"
#include "render/programs/PrimitiveBinder.h"

namespace kv::viewer::scenegraph {
class Camera;
class Node;
}  // namespace kv::viewer::scenegraph

namespace kv::viewer::rendering {

/// A soft glow in a theme colour around the screen silhouette of one node and everything under it:
/// the selected item. The node tree is drawn flat into an offscreen mask (red), the mask is grown
/// outward one pixel per pass into a band of falling intensity (green: 1, 0.8, ... with the
/// defaults), and the band is laid over the frame with the intensity as alpha. The inside of the
/// silhouette keeps the frame's colour; the band shows through whatever hides the item.
///
/// GL thread, no lock; the target's glTF content is read without the scene lock, in the frame after
/// the scene-graph update. `initGL` belongs to each new context and drops every GL object of the
/// one before.
class OutlineRenderer {
public:
    OutlineRenderer();
    ~OutlineRenderer();

    /// Builds the programs and the quad of the current context and forgets the targets and buffers
    /// of an earlier one.
    void initGL();
    /// Only red, green and blue reach the screen.
    void setThemeColor(const util::Vec4& colour) { themeColor_ = colour; }
    /// Dilation passes, and the divisor of the intensity step (0 acts as 1).
    void setPasses(const uint8_t& passes, const uint8_t& falloff);
    /// A new node takes effect at the next `render`.
    void setTarget(const std::shared_ptr<scenegraph::Node>& node);

    /// Draws the outline of the target into the framebuffer bound on entry, over the viewport
    /// (x, y, width, height), blended with source alpha over one minus source alpha. Afterwards
    /// that framebuffer, that viewport and the caller's blending are in place, the depth test and
    /// depth writes are on, unit 0 is active with no texture and the front face is
    /// counter-clockwise. Without a target, or over an empty viewport, it makes no GL call.
    void render(const std::shared_ptr<scenegraph::Camera>& camera, int x, int y, int width,
                int height);

    const util::Vec4& themeColor() const { return themeColor_; }
    /// The offscreen mask and its partner; empty before the first `render`.
    const gles20::OffscreenTarget* offscreen(size_t index) const { return targets_[index].get(); }
    /// The GL buffers held for the current target's glTF buffer views.
    const BufferCache& buffers() const { return cache_.bufferCache; }
    /// The GL buffer of a glTF buffer view for the current target: the one held for it, else the
    /// one that the previous target showed, else a new upload. The mask draws with these.
    std::shared_ptr<gles20::Buffer> getBuffer(const std::shared_ptr<gltf::BufferView>& view);

private:
    void makeTargets(int width, int height);
    void drawMask(const std::shared_ptr<scenegraph::Node>& node);
    void drawPrimitive(const gltf::Primitive& primitive);
    void dilate(int width, int height);
    void composite(GLint framebuffer, int x, int y, int width, int height);

    util::Vec4 themeColor_{0.29f, 0.76f, 0.98f, 0.8f};
    uint8_t passes_ = 5;
    uint8_t falloff_ = 5;
    int maxTextureSize_ = 0;
    std::shared_ptr<scenegraph::Node> target_;
    bool targetChanged_ = false;

    /// The programs with the locations of their inputs.
    struct MaskProgram;
    struct DilateProgram;
    struct CompositeProgram;

    std::unique_ptr<const MaskProgram> maskProgram_;
    VertexInputs maskInputs_;
    std::unique_ptr<const DilateProgram> dilateProgram_;
    std::unique_ptr<const CompositeProgram> compositeProgram_;
    std::unique_ptr<gles20::FullScreenQuad> quad_;
    int generation_ = 0;  ///< Of the context of the last `initGL`.

    /// The mask and its ping-pong partner.
    std::array<std::unique_ptr<gles20::OffscreenTarget>, 2> targets_;
    /// Its buffer cache holds the GL buffers of the target's glTF buffer views.
    RenderEntry cache_;
    /// During the first mask of a new target, the buffers of the one before, so that views that the
    /// two share are not uploaded again.
    BufferCache previous_;
    SharedBufferCache shared_;
};

}  // namespace kv::viewer::rendering
