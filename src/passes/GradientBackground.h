#pragma once

#include <memory>
#include <vector>

#include "foundation/Vec.h"
#include "render/gl/Buffer.h"

namespace kv::viewer::rendering {

/// The colour gradient that fills the viewport before anything else of a frame: colour stops spread
/// evenly from the bottom edge to the top edge, or from the left edge to the right one when the
/// gradient is horizontal, with linear blending between neighbours. It lies at window depth 0.5
/// and writes no depth, so everything drawn later covers it.
///
/// Made with the GL context, on the GL thread, which `draw` needs too. `setColors` makes no GL call
/// but shares the stops with `draw`: the owner keeps the two apart.
class GradientBackground {
public:
    GradientBackground();

    /// Replaces the stops (RGBA, 0..1). No stop gives opaque white, one stop a plain colour.
    void setColors(const std::vector<util::Vec4>& colours, bool horizontal);
    /// Uploads the stops once after each change and draws the strip over the viewport. Relies on
    /// the frame's depth test (after a clear to 1) and face culling, whichever they are.
    void draw();

    const std::vector<util::Vec4>& colors() const { return colours_; }
    /// x, y, r, g, b, a per vertex, two vertices per stop.
    const std::vector<float>& vertices() const { return vertices_; }

private:
    void addVertex(float x, float y, const util::Vec4& colour);

    /// The program with the locations of its inputs.
    struct GradientProgram;

    std::shared_ptr<const GradientProgram> program_;
    bool horizontal_ = false;
    std::vector<util::Vec4> colours_;
    std::vector<float> vertices_;
    bool dirty_ = false;
    std::unique_ptr<gles20::Buffer> buffer_;
};

}  // namespace kv::viewer::rendering
