#pragma once

#include <memory>

#include "foundation/Mat4.h"
#include "foundation/Vec.h"
#include "render/gl/Buffer.h"
#include "render/gl/Program.h"

namespace kv::viewer::data {
class Item;
}
namespace kv::viewer::scenegraph {
class Camera;
}

namespace kv::viewer::rendering {

/// The gizmo over the selected item: on the floor around it a faint ring carrying a curved double
/// arrow and a dot, four arrowheads outside the ring along the item's own axes, at its mid-height
/// an icon facing the camera (a white disc with a soft shadow and an up and a down triangle), and
/// on request a dashed line from the floor up to the icon. Everything is drawn over the scene
/// without depth test, and grows with the square root of its depth in the view. `hitTest` tells
/// which part a ray touches.
///
/// Parts, in the numbering of `hitTest` and `setHighlight`: 0 none, 1 the ring, 2 to 5 the
/// arrowheads along local -x, +x, -z and +z, 6 the height handle.
///
/// GL thread, no lock; the item's placement is read without one. Units: the item's centimetres and
/// degrees; the scene's metres.
class ItemEditHandle {
public:
    enum Part {
        None = 0,
        Ring = 1,
        ArrowMinusX = 2,
        ArrowPlusX = 3,
        ArrowMinusZ = 4,
        ArrowPlusZ = 5,
        HeightHandle = 6
    };

    /// Vertices of one icon: 40 sectors of disc and shadow band, and the two triangles.
    static constexpr int kIconVertexCount = 40 * 9 + 6;

    /// Makes no GL call.
    ItemEditHandle();
    ~ItemEditHandle();

    /// Builds the programs and the geometry for the current context, replacing those of an earlier
    /// one. The icon's highlighted copy takes the handle colour held now.
    void initGL();
    void setColor(const util::Vec4& colour) { color_ = colour; }
    void setTarget(const std::shared_ptr<data::Item>& item) { target_ = item; }
    /// Whether the part differs from the one before.
    bool setHighlight(int part);
    void setShowHeightLine(bool show) { showHeightLine_ = show; }

    /// The part that the ray from `nearPoint` to `farPoint` touches, with the angle (radians) of
    /// its floor point around the item and the offset (x, z and height, metres) from the point
    /// touched to the item. Reads the scales of the last `render`. Without a target: 0, and the
    /// outputs stay as they are.
    int hitTest(const util::Vec4& nearPoint, const util::Vec4& farPoint, float& angle,
                util::Vec3& offset) const;

    /// Draws the target's handle as the camera sees it into the bound framebuffer and viewport,
    /// relying on the frame's blending and its counter-clockwise front faces. Leaves the depth test
    /// and depth writes on. Without a target it makes no GL call.
    void render(const std::shared_ptr<scenegraph::Camera>& camera);

    const util::Vec4& color() const { return color_; }
    float floorScale() const { return floorScale_; }
    float topScale() const { return topScale_; }
    bool showsHeightHandle() const { return showHeightHandle_; }
    /// The vertices of the icon that a frame draws.
    int iconVertexCount() const { return iconVertexCount_; }

    /// Sizes of the handle's parts, in metres at two metres from the eye; they grow with the square
    /// root of the distance, so that the handle shrinks less than the scene does.
    static constexpr float kRingSize = 0.1f;
    static constexpr float kArrowSize = 0.07f;
    static constexpr float kArrowGap = 0.03f;
    static constexpr float kHeightHandleRadius = 0.07f;

private:
    /// Where the parts stand for the current target, in the scene.
    struct Placement {
        util::Vec3 floorPoint;   ///< Below the item's placement point.
        util::Vec3 handlePoint;  ///< The height handle.
        float height = 0;        ///< Of the height handle above the floor, metres.
        float elevation = 0;     ///< Of the item, metres.
        float halfDiagonal = 0;  ///< Of the item's footprint, metres.
        float turnDegrees = 0;   ///< Of the ring about the vertical axis.
    };
    Placement placement() const;
    void drawRing(const util::Mat4& matrix, float size);
    void drawArrows(const util::Mat4& matrix, float size);
    void drawHeightLine(const util::Mat4& matrix, float height);
    void drawIcon(const util::Mat4& matrix);

    util::Vec4 circleColor_{0, 0, 0, 0.15f};
    util::Vec4 idleColor_{1, 1, 1, 1};
    util::Vec4 color_{0.29f, 0.76f, 0.98f, 1};
    std::shared_ptr<data::Item> target_;
    int highlight_ = None;
    bool showHeightLine_ = false;
    bool showHeightHandle_ = true;
    float floorScale_ = 3.0f;
    float topScale_ = 3.0f;

    std::unique_ptr<gles20::Program> lineProgram_;
    GLint linePosition_ = -1;
    GLint lineMatrix_ = -1;
    GLint lineScale_ = -1;
    std::unique_ptr<gles20::Buffer> lineBuffer_;
    std::unique_ptr<gles20::Program> ringProgram_;
    GLint ringPosition_ = -1;
    GLint ringMatrix_ = -1;
    GLint ringSize_ = -1;
    GLint ringScale_ = -1;
    GLint circleColorLocation_ = -1;
    GLint highlightColor_ = -1;
    std::unique_ptr<gles20::Buffer> ringBuffer_;
    std::unique_ptr<gles20::Program> arrowProgram_;
    GLint arrowPosition_ = -1;
    GLint arrowDirection_ = -1;
    GLint arrowMatrix_ = -1;
    GLint arrowSize_ = -1;
    GLint arrowScale_ = -1;
    GLint arrowColor_ = -1;
    std::unique_ptr<gles20::Buffer> arrowBuffer_;
    // The icon, in two copies: grey triangles, then triangles in the handle colour.
    std::unique_ptr<gles20::Program> iconProgram_;
    GLint iconPosition_ = -1;
    GLint iconColor_ = -1;
    GLint iconMatrix_ = -1;
    std::unique_ptr<gles20::Buffer> iconBuffer_;
    int iconVertexCount_ = 0;
    int generation_ = 0;  ///< Of the context of the last `initGL`.
};

}  // namespace kv::viewer::rendering
