/*
 * Draws the handles for moving, turning and lifting an item, and finds which of them a ray
 * touches. Both sides start from placement(), which converts the item from centimetres with z up
 * into scene metres with y up. render also stores the two scales and whether the height handle
 * shows, and hitTest reads them, so touches are judged against the last rendered view and need a
 * render first. Ring and arrows lie on the floor around the item; the height line rises from there
 * to the icon, which is turned to the eye.
 */
#include "passes/ItemEditHandle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/Item.h"
#include "foundation/Geometry.h"
#include "foundation/Units.h"
#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"
#include "render/programs/PrimitiveBinder.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {
namespace {

using gles20::GlContext;
using util::Mat4;
using util::Vec3;
using util::Vec4;

/// Sectors of the round icon; its vertices are a position and a colour.
constexpr int kIconSectors = 40;
// Three floats of position and four of colour.
constexpr int kIconFloatsPerVertex = 7;
constexpr int kIconStride = kIconFloatsPerVertex * sizeof(float);
constexpr int kColourOffset = 3 * sizeof(float);
constexpr int kArrowStride = 6 * sizeof(float);
// Also the offset of the direction in an arrow vertex, which follows the position.
constexpr int kPointStride = 3 * sizeof(float);
/// An orthographic view steeper than this shows no height handle.
constexpr float kSteepView = 0.9f;
const Vec4 kGrey{0.5f, 0.5f, 0.5f, 1};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kShadow{0, 0, 0, 0.3f};
const Vec4 kNoShadow{0, 0, 0, 0};

/// Items of level -2 hang from their placement point; those of level 3 and -1 face their own way.
float heightFactor(int level) {
    return level == -2 ? -0.5f : 0.5f;
}
float baseTurn(int level) {
    return level == 3 || level == -1 ? 0.0f : 180.0f;
}

Mat4 turnY(float radians) {
    return Mat4::rotation(radians, {0, 1, 0});
}
Mat4 turnX(float radians) {
    return Mat4::rotation(radians, {1, 0, 0});
}

/// The icon in the plane z = 0, angle 0 along +y and growing toward +x: a white disc with a
/// shadow fading out around it, then a down and an up triangle in `triangles`.
void appendIcon(std::vector<float>& vertices, const Vec4& triangles) {
    const float r = ItemEditHandle::kHeightHandleRadius;
    // The shadow reaches a tenth of the radius beyond the disc.
    const float outer = 0.1f * r + r;
    const auto add = [&](float x, float y, const Vec4& c) {
        vertices.insert(vertices.end(), {x, y, 0, c.x, c.y, c.z, c.w});
    };
    const auto point = [&](float angle, float radius, const Vec4& c) {
        add(radius * std::sin(angle), radius * std::cos(angle), c);
    };
    // Nine vertices per sector: one wedge of the disc, then two triangles of the shadow band,
    // whose alpha falls from 0.3 at the disc to 0 outside. They run clockwise seen from +z, thus
    // counter-clockwise from the -z side, which render turns to the eye.
    for (int i = 1; i <= kIconSectors; ++i) {
        const auto a0 = static_cast<float>(
            2 * util::kPi * (static_cast<float>(i - 1) / static_cast<float>(kIconSectors)));
        const auto a1 = static_cast<float>(
            2 * util::kPi * (static_cast<float>(i) / static_cast<float>(kIconSectors)));
        add(0, 0, kWhite);
        point(a0, r, kWhite);
        point(a1, r, kWhite);
        point(a0, r, kShadow);
        point(a0, outer, kNoShadow);
        point(a1, outer, kNoShadow);
        point(a0, r, kShadow);
        point(a1, outer, kNoShadow);
        point(a1, r, kShadow);
    }
    // The triangles come after the disc so that they cover it with the depth test off. Their bases
    // lie 0.175 r either side of the centre and their tips 0.7 r out. With them the icon has 40 x
    // 9 + 6 = 366 vertices.
    add(-0.7f * r, -0.175f * r, triangles);
    add(0.7f * r, -0.175f * r, triangles);
    add(0, -0.7f * r, triangles);
    add(-0.7f * r, 0.175f * r, triangles);
    add(0, 0.7f * r, triangles);
    add(0.7f * r, 0.175f * r, triangles);
}

/// Four arrowheads of (x, y, z, direction) around the origin, bases `gap` out, `size` long.
std::vector<float> arrowVertices() {
    const float s = ItemEditHandle::kArrowSize;
    const float g = ItemEditHandle::kArrowGap;
    // The order is -x, +x, -z, +z, three vertices each; drawArrows picks a highlighted arrow by
    // that position. Each head is as wide to either side at its base as it is long, which hitTest
    // relies on.
    return {
        -(g + s), 0, 0,        -1, 0, 0,  -g, 0, s,  -1, 0, 0,  -g, 0, -s, -1, 0, 0,   //
        g + s,    0, 0,        1,  0, 0,  g,  0, -s, 1,  0, 0,  g,  0, s,  1,  0, 0,   //
        0,        0, -(g + s), 0,  0, -1, -s, 0, -g, 0,  0, -1, s,  0, -g, 0,  0, -1,  //
        0,        0, g + s,    0,  0, 1,  s,  0, g,  0,  0, 1,  -s, 0, g,  0,  0, 1,
    };
}

std::unique_ptr<gles20::Buffer> staticBuffer(const std::vector<float>& data) {
    return std::make_unique<gles20::Buffer>(GL_ARRAY_BUFFER, data, GL_STATIC_DRAW);
}

/// The distance from the eye to the foot of P on the viewing axis.
float viewDepth(const Vec3& point, const Vec3& eye, const Vec3& forward) {
    // The absolute value keeps the depth usable under a square root for a point behind the eye.
    // `forward` may have any length but zero.
    return std::abs(util::dot(point - eye, forward)) / util::length(forward);
}

float screenScale(float depth) {
    // Depth 2 gives 1 and depth 8 gives 2: at four times the distance a handle doubles in the
    // scene, so in perspective it halves on screen instead of shrinking to a quarter.
    return static_cast<float>(std::sqrt(0.5 * static_cast<double>(depth)));
}

}  // namespace

ItemEditHandle::ItemEditHandle() = default;
ItemEditHandle::~ItemEditHandle() = default;

void ItemEditHandle::initGL() {
    iconProgram_ =
        std::make_unique<gles20::Program>(passShaders::kHandleIconVert, passShaders::kColorFrag);
    iconPosition_ = iconProgram_->attributeLocation("aPosition");
    iconColor_ = iconProgram_->attributeLocation("aColor");
    iconMatrix_ = iconProgram_->uniformLocation("uMatrix");
    std::vector<float> icon;
    // Room for two copies of the icon, grey first and the handle colour second. color_ is baked
    // into the second copy here, while the ring and arrows read it at each draw.
    icon.reserve(size_t{2} * kIconVertexCount * kIconFloatsPerVertex);
    appendIcon(icon, kGrey);
    appendIcon(icon, color_);
    iconBuffer_ = staticBuffer(icon);
    // Must equal the number of vertices that one appendIcon call adds, because drawIcon uses it
    // both as the count and as the start of the second copy.
    iconVertexCount_ = kIconVertexCount;

    lineProgram_ = std::make_unique<gles20::Program>(passShaders::kHandleLineVert,
                                                     passShaders::kHandleLineFrag);
    linePosition_ = lineProgram_->attributeLocation("aPosition");
    lineMatrix_ = lineProgram_->uniformLocation("uMatrix");
    lineScale_ = lineProgram_->uniformLocation("uScale");
    // A strip 0.02 wide and one unit high, which render stretches to the handle's height.
    lineBuffer_ = staticBuffer({-0.01f, 0, 0, -0.01f, 1, 0, 0.01f, 0, 0, 0.01f, 1, 0});

    ringProgram_ = std::make_unique<gles20::Program>(passShaders::kHandleRingVert,
                                                     passShaders::kHandleRingFrag);
    ringPosition_ = ringProgram_->attributeLocation("aPosition");
    ringMatrix_ = ringProgram_->uniformLocation("uMatrix");
    ringSize_ = ringProgram_->uniformLocation("uSize");
    ringScale_ = ringProgram_->uniformLocation("uScale");
    circleColorLocation_ = ringProgram_->uniformLocation("uCircleColor");
    highlightColor_ = ringProgram_->uniformLocation("uHighlightColor");
    // A square on the floor from -1 to 1 in x and z, its front facing up.
    ringBuffer_ = staticBuffer({-1, 0, -1, -1, 0, 1, 1, 0, -1, 1, 0, 1});

    arrowProgram_ = std::make_unique<gles20::Program>(passShaders::kHandleArrowVert,
                                                      passShaders::kHandleArrowFrag);
    arrowPosition_ = arrowProgram_->attributeLocation("aPosition");
    arrowDirection_ = arrowProgram_->attributeLocation("aDirection");
    arrowMatrix_ = arrowProgram_->uniformLocation("uMatrix");
    arrowSize_ = arrowProgram_->uniformLocation("uSize");
    arrowScale_ = arrowProgram_->uniformLocation("uScale");
    arrowColor_ = arrowProgram_->uniformLocation("uColor");
    arrowBuffer_ = staticBuffer(arrowVertices());
    generation_ = GlContext::generation();
}

bool ItemEditHandle::setHighlight(int part) {
    const bool changed = part != highlight_;
    highlight_ = part;
    return changed;
}

// Reads target_ without a check, so callers test it first. An item at (100, 200, 50) with a height
// of 80 has its floor point at (-1, 0, -2) and an elevation of 0.5. Its handle is at 0.5 + 0.4 =
// 0.9, or at 0.5 - 0.4 = 0.1 for level -2.
ItemEditHandle::Placement ItemEditHandle::placement() const {
    const data::Item& item = *target_;
    Placement p;
    p.elevation = item.position.z / util::kCentimetresPerMetre;
    p.height = p.elevation + heightFactor(item.level) * item.size.z / util::kCentimetresPerMetre;
    p.floorPoint = {-item.position.x / util::kCentimetresPerMetre, 0,
                    -item.position.y / util::kCentimetresPerMetre};
    p.handlePoint = {p.floorPoint.x, p.height, p.floorPoint.z};
    const float width = item.size.x / util::kCentimetresPerMetre;
    const float depth = item.size.y / util::kCentimetresPerMetre;
    // A footprint of 60 x 80 cm gives 0.5 m: a circle of this radius encloses the item however it
    // is turned.
    p.halfDiagonal = 0.5f * std::sqrt(width * width + depth * depth);
    // The step from item to scene axes mirrors the item, which reverses the sense of its rotation;
    // hence the subtraction. An item of level 0 turned by 30 degrees gets 150.
    p.turnDegrees = baseTurn(item.level) - item.rotation.z;
    return p;
}

void ItemEditHandle::render(const std::shared_ptr<scenegraph::Camera>& camera) {
    if (!target_) return;
    const Placement p = placement();
    const Vec3 eye = camera->worldMatrix.origin();
    // The camera looks along its own negative z axis.
    const Vec3 forward = -camera->worldMatrix.column(2).xyz();
    // With a unit direction, 0.9 corresponds to a view about 64 degrees above or below the
    // horizontal. Perspective views keep the handle at any angle.
    showHeightHandle_ = !camera->orthographic || std::abs(forward.y) < kSteepView;
    floorScale_ = screenScale(viewDepth(p.floorPoint, eye, forward));
    topScale_ = screenScale(viewDepth(p.handlePoint, eye, forward));
    // The ring's outer radius: the item's half diagonal plus the ring's width at the floor point's
    // scale. hitTest measures from the same radius.
    const float size = p.halfDiagonal + kRingSize * floorScale_;
    // The heading from the eye to the item, so that +z of the line and the icon points away from
    // the viewer.
    const float yaw = std::atan2(p.floorPoint.x - eye.x, p.floorPoint.z - eye.z);
    const Vec3 toHandle = util::normalize(p.handlePoint - eye);
    // Rounding can lift the horizontal part of the unit direction just above 1.
    const float level = std::sqrt(toHandle.x * toHandle.x + toHandle.z * toHandle.z);
    // The horizontal part of a unit vector is the cosine of its slope. acos loses the sign, which
    // the next line restores: looking down 30 degrees gives +30, looking up gives -30.
    float pitch = std::acos(std::min(level, 1.0f));
    if (toHandle.y > 0) pitch = -pitch;

    const Mat4 viewProjection = camera->projection * camera->view;
    const Mat4 ring = Mat4::translation(p.floorPoint) * turnY(util::toRadians(p.turnDegrees));
    // The scales above are already stored at this point, so hitTest gets current values even when
    // nothing can be drawn.
    if (!GlContext::isCurrent(generation_)) return;
    // Without the depth test the handles show through the item, and what is drawn later lies on
    // top: the icon covers the end of the height line.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    drawRing(viewProjection * ring, size);
    drawArrows(viewProjection * ring, size);
    if (showHeightLine_) {
        // Read from the right: the unit strip is stretched to the height, turned about the
        // vertical to face the eye, then moved to the item.
        drawHeightLine(viewProjection * Mat4::translation(p.floorPoint) * turnY(yaw) *
                           Mat4::scaling({1, p.height, 1}),
                       p.height);
    }
    if (showHeightHandle_) {
        drawIcon(viewProjection * Mat4::translation(p.handlePoint) * turnY(yaw) * turnX(pitch) *
                 Mat4::scaling({topScale_, topScale_, topScale_}));
    }
    // Leaves depth test and depth writes on, whatever they were before the call.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void ItemEditHandle::drawRing(const Mat4& matrix, float size) {
    ringProgram_->use();
    ringBuffer_->bind();
    enableFloats(ringPosition_, 3, kPointStride, 0);
    sendMatrix(ringMatrix_, matrix);
    glUniform1f(ringSize_, size);
    glUniform1f(ringScale_, floorScale_);
    glUniform4f(circleColorLocation_, circleColor_.x, circleColor_.y, circleColor_.z,
                circleColor_.w);
    // A touched ring takes the handle colour; otherwise it shows the idle one.
    const Vec4& highlight = highlight_ == Ring ? color_ : idleColor_;
    glUniform4f(highlightColor_, highlight.x, highlight.y, highlight.z, highlight.w);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    disableArray(ringPosition_);
}

void ItemEditHandle::drawArrows(const Mat4& matrix, float size) {
    arrowProgram_->use();
    arrowBuffer_->bind();
    enableFloats(arrowPosition_, 3, kArrowStride, 0);
    enableFloats(arrowDirection_, 3, kArrowStride, kPointStride);
    sendMatrix(arrowMatrix_, matrix);
    glUniform1f(arrowSize_, size);
    glUniform1f(arrowScale_, floorScale_);
    glUniform4f(arrowColor_, 1, 1, 1, 1);
    glDrawArrays(GL_TRIANGLES, 0, 12);
    // The chosen arrow is drawn a second time over its white copy, which works because the depth
    // test is off. The arrow parts must be numbered consecutively in the order of arrowVertices:
    // the third arrow starts at vertex 6.
    if (highlight_ >= ArrowMinusX && highlight_ <= ArrowPlusZ) {
        glUniform4f(arrowColor_, color_.x, color_.y, color_.z, 1);
        glDrawArrays(GL_TRIANGLES, 3 * (highlight_ - ArrowMinusX), 3);
    }
    disableArray(arrowPosition_);
    disableArray(arrowDirection_);
}

void ItemEditHandle::drawHeightLine(const Mat4& matrix, float height) {
    lineProgram_->use();
    lineBuffer_->bind();
    sendMatrix(lineMatrix_, matrix);
    glUniform1f(lineScale_, height);
    enableFloats(linePosition_, 3, kPointStride, 0);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    disableArray(linePosition_);
}

void ItemEditHandle::drawIcon(const Mat4& matrix) {
    iconProgram_->use();
    iconBuffer_->bind();
    sendMatrix(iconMatrix_, matrix);
    enableFloats(iconPosition_, 3, kIconStride, 0);
    enableFloats(iconColor_, 4, kIconStride, kColourOffset);
    // A highlighted height handle shows the copy in the handle colour.
    const int first = highlight_ == HeightHandle ? iconVertexCount_ : 0;
    glDrawArrays(GL_TRIANGLES, first, iconVertexCount_);
    disableArray(iconPosition_);
    disableArray(iconColor_);
}

// The ray's points are in scene space and used without dividing by w, so that has to be done
// beforehand. Without a target neither output is written. A ray parallel to the floor leaves
// `angle` alone and sets `offset` just on a hit. For other rays both are written even when the
// result is None.
int ItemEditHandle::hitTest(const Vec4& nearPoint, const Vec4& farPoint, float& angle,
                            Vec3& offset) const {
    if (!target_) return None;
    const Placement p = placement();
    const Vec3 n = nearPoint.xyz();
    const Vec3 m = farPoint.xyz();

    const auto heightHandleHit = [&]() {
        if (!showHeightHandle_) return false;
        const float s = util::projectionParameter(n, m, p.handlePoint);
        // The ray's point at the handle's projection is compared with a sphere of the radius that
        // the icon is drawn with, topScale_ included.
        const Vec3 q = n + s * (m - n);
        if (util::length(q - p.handlePoint) > kHeightHandleRadius * topScale_) return false;
        // The horizontal way from the touched point to the item, then the touched height above the
        // item's elevation: 0.9 - 0.5 = 0.4.
        offset = {p.floorPoint.x - q.x, p.floorPoint.z - q.z, q.y - p.elevation};
        return true;
    };
    // A ray along the floor has no floor point: only the height handle can be touched.
    if (m.y == n.y) return heightHandleHit() ? HeightHandle : None;

    // For a ray going down from y = 2 to y = -2 this is 2 / 4 = 0.5, halfway along, where y is 0.
    // The equality test above keeps the divisor from being zero.
    const float t = n.y / std::abs(m.y - n.y);
    const Vec3 floor = n + t * (m - n);
    // Points from the touched spot to the item, and its second component holds z. A touch one
    // metre to the -x side gives (1, 0) and an angle of -90 degrees, in radians.
    const util::Vec2 e{p.floorPoint.x - floor.x, p.floorPoint.z - floor.z};
    angle = -std::atan2(e.x, e.y);
    // The same third value as for the height handle, with a touched height of 0.
    offset = {e.x, e.y, -p.elevation};
    // Tested before the floor parts, so the icon wins where it overlaps them; a hit replaces the
    // offset just set.
    if (heightHandleHit()) return HeightHandle;

    // How far the touch lies inside the ring's outer edge, in scale units: 0 at that edge,
    // kRingSize at the half diagonal, where the ring ends.
    const float band = (kRingSize * floorScale_ + p.halfDiagonal - util::length(e)) / floorScale_;
    if (band > 0 && band < kRingSize) return Ring;

    const auto a = static_cast<float>(static_cast<double>(p.turnDegrees) * util::kPi / 180);
    // Turns the vector into the arrows' own axes, j along x and k along z, undoing the rotation
    // that render gives them.
    const float j = e.x * std::cos(a) - e.y * std::sin(a);
    const float k = e.x * std::sin(a) + e.y * std::cos(a);
    // The distance of the arrowheads' bases from the centre: the ring's outer radius plus the gap,
    // both at the floor scale.
    const float base = p.halfDiagonal + (kRingSize + kArrowGap) * floorScale_;
    const float v = floorScale_;
    // How far in from an arrowhead's tip the point lies along the arrow, in scale units; 0 short
    // of the arrowheads' bases.
    const auto reach = [&](float along) {
        return std::abs(along) > base ? kArrowSize - (std::abs(along) - base) / v : 0.0f;
    };
    // A head narrows by one unit to each side per unit of length, so a touch is inside while its
    // sideways distance is less than its distance from the tip. Past the tip r is negative and
    // fails.
    if (const float r = reach(j); r > 0 && r > std::abs(k) / v) {
        // The vector runs from the touch to the item, so the signs are reversed: with no turn, a
        // touch 2 m to the -x side has j = 2 and means the -x arrow.
        return j > 0 ? ArrowMinusX : ArrowPlusX;
    }
    if (const float r = reach(k); r > 0 && r > std::abs(j) / v) {
        return k > 0 ? ArrowMinusZ : ArrowPlusZ;
    }
    return None;
}

}  // namespace kv::viewer::rendering
