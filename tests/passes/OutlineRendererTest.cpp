// The outline's band around a known silhouette against the dilation's formula, the GL state it
// gives back, which primitives make the silhouette, and the buffers it shares between targets.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PassPictures.h"
#include "passes/OutlineRenderer.h"
#include "render/gl/OffscreenTarget.h"
#include "support/GlTest.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec4;

// Copied from the fixture, because the free helpers below are not members of OutlineTest and still
// need the picture's side.
constexpr int kSize = test::GlTest::kSize;
// Largest difference per 8-bit channel that still passes, since GL implementations may round a
// blend differently.
constexpr int kTolerance = 2;
/// The square's half side, so that it covers pixels 24 to 39 both ways from 3 m away.
const float kHalfSide = 0.25f * 3 * std::tan(static_cast<float>(util::kPi / 6));
constexpr int kFirst = 24;
constexpr int kLast = 39;
const Vec4 kTheme{0.2f, 0.6f, 1.0f, 0.8f};
const Vec4 kFrame{0.5f, 0.5f, 0.5f, 1};

/// Steps from the pixel to the square, along rows and columns.
int stepsToSquare(int x, int y) {
    // At most one of the two differences is positive, and 0 takes over inside the square's
    // columns. For x = 20 this is 24 - 20 = 4, for x = 42 it is 42 - 39 = 3, and for x = 30 it is
    // 0.
    const int dx = std::max({0, kFirst - x, x - kLast});
    const int dy = std::max({0, kFirst - y, y - kLast});
    // The sum rather than the larger of the two, so the band has diamond-shaped corners: pixel
    // (22, 41) is 2 + 2 = 4 steps out, not 2.
    return dx + dy;
}

/// The glow of a pixel k steps out after `passes` passes of 1 / max(falloff, 1) each, in 8 bits.
float glow(int k, int passes, int falloff) {
    // The square itself gets no glow, and a pixel further out than the number of passes is never
    // reached.
    if (k == 0 || k > passes) return 0;
    int byte = 0;
    // The step is rounded to a byte before it is added up, because the glow builds up in an 8-bit
    // target. A falloff of 5 gives 51; a falloff of 0 counts as 1, which avoids the division by
    // zero and gives 255.
    const int step = test::byteOf(1.0f / std::max(falloff, 1));
    // A pixel k steps out is first reached in pass k and gains one step in that pass and in each
    // later one. With 5 passes and falloff 5, k = 1 adds 51 five times and reaches 255, while k =
    // 3 adds it three times and gives 153, or 0.6. The minimum keeps the sum in a byte when there
    // are more passes than the falloff needs.
    for (int pass = 0; pass < passes - k + 1; ++pass) byte = std::min(255, byte + step);
    return static_cast<float>(byte) / 255;
}

/// The frame's grey with the theme colour blended over it by the glow.
std::array<int, 4> expectedPixel(float g) {
    // Usual source-over blending with the glow as source alpha. For g = 0.4 the red is 0.2 * 0.4 +
    // 0.5 * 0.6 = 0.38.
    const Vec4 mixed = kTheme * g + kFrame * (1 - g);
    // Alpha is not taken from mixed.w: the theme's own alpha of 0.8 plays no part. The source
    // alpha is g and is itself multiplied by the blend factor g, so g = 0.4 over an opaque frame
    // gives 0.16 + 0.6 = 0.76.
    return test::toBytes(mixed.x, mixed.y, mixed.z, g * g + kFrame.w * (1 - g));
}

// Draws the outline of one node over a plain grey frame. The square itself is never drawn to the
// frame, so a picture holds nothing but the grey and the band.
class OutlineTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        outline.initGL();
        outline.setThemeColor(kTheme);
    }

    // Adds the square as a node of its own with a fresh mesh, so two calls share no buffer views.
    // The material may be null, and the local transform lets a case mirror the square.
    std::shared_ptr<scenegraph::Node> addSquare(const std::shared_ptr<gltf::Material>& material,
                                                const util::Mat4& local = {}) {
        return scene.add({test::meshOf({test::square(-kHalfSide, -kHalfSide, kHalfSide, kHalfSide,
                                                     0, material)})},
                         local);
    }

    // Clears the frame to grey, outlines the target over it and reads the result back. Squares
    // from earlier calls stay in the scene, but only the target is outlined.
    util::Image drawOutline(const std::shared_ptr<scenegraph::Node>& target) {
        glClearColor(kFrame.x, kFrame.y, kFrame.z, kFrame.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // The clear colour goes back to zero before the render, as the frame's convention has it,
        // so the grey cannot leak into what the outline clears.
        glClearColor(0, 0, 0, 0);
        outline.setTarget(target);
        outline.render(scene.camera, 0, 0, kSize, kSize);
        return readPixels();
    }

    OutlineRenderer outline;
    test::RenderScene scene;
    std::shared_ptr<gltf::Material> grey = test::commonMaterial({0.5f, 0.5f, 0.5f, 1});
};

struct BandCase {
    int passes;
    int falloff;
    GLenum frameSource;  ///< The frame's blend factors: 0 with blending off.
};

// Runs the whole-picture comparison for different pass counts, falloffs and blend states of the
// frame.
class OutlineBand : public OutlineTest, public ::testing::WithParamInterface<BandCase> {};

// Compares every pixel with the formula. The expected picture does not depend on frameSource, so
// the outline has to set its own blending whatever the frame had.
TEST_P(OutlineBand, GrowsOnePixelAPassAroundTheSilhouette) {
    const BandCase& c = GetParam();
    outline.setPasses(static_cast<uint8_t>(c.passes), static_cast<uint8_t>(c.falloff));
    // Zero can stand for blending off because no case uses GL_ZERO, whose value is also 0, as its
    // source factor.
    if (c.frameSource) {
        glEnable(GL_BLEND);
        glBlendFunc(c.frameSource, GL_ONE_MINUS_SRC_ALPHA);
    }
    const util::Image picture = drawOutline(addSquare(grey));
    int wrong = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const auto expected = expectedPixel(glow(stepsToSquare(x, y), c.passes, c.falloff));
            // The count goes up for every wrong pixel, but only the first three are reported, so a
            // broken band does not flood the log.
            if (!test::pixelNear(pixel(picture, x, y), expected, kTolerance) && wrong++ < 3) {
                ADD_FAILURE()
                    << "at " << x << ", " << y << ": "
                    << test::pixelNear(pixel(picture, x, y), expected, kTolerance).message();
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    if (wrong)
        savePicture(picture, "_" + std::to_string(c.passes) + "_" + std::to_string(c.falloff));
    // The frame's own blending is given back.
    EXPECT_EQ(glIsEnabled(GL_BLEND) == GL_TRUE, c.frameSource != 0);
    if (c.frameSource) {
        GLint source = 0;
        glGetIntegerv(GL_BLEND_SRC_RGB, &source);
        EXPECT_EQ(static_cast<GLenum>(source), c.frameSource);
        // Blending was switched on for this case only and must not reach a later test in the same
        // context.
        glDisable(GL_BLEND);
    }
}

// With falloff 5, five passes just reach full glow at the first step, and seven hold it over the
// first three steps. No passes must leave the frame untouched, and three passes with falloff 0
// give a solid band of three pixels.
INSTANTIATE_TEST_SUITE_P(Passes, OutlineBand,
                         ::testing::Values(BandCase{5, 5, GL_SRC_ALPHA},
                                           // The ambient-occlusion style's frame blends so.
                                           BandCase{5, 5, GL_ONE}, BandCase{5, 5, 0},
                                           BandCase{0, 5, GL_SRC_ALPHA},
                                           BandCase{3, 0, GL_SRC_ALPHA},
                                           BandCase{7, 5, GL_SRC_ALPHA}));

// Starts from a state that differs from the frame's conventions. The framebuffer and viewport must
// come back as the caller had them, but depth test, depth writes, front face and active texture
// unit must come back at the frame's conventions, not at the values set here.
TEST_F(OutlineTest, GivesBackTheCallersFramebufferAndViewport) {
    // The constructor leaves the target's framebuffer bound, which makes it the caller's binding
    // that the render has to restore.
    gles20::OffscreenTarget caller(kSize, kSize);
    glViewport(4, 8, 40, 48);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glFrontFace(GL_CW);
    glActiveTexture(GL_TEXTURE1);
    outline.setTarget(addSquare(grey));
    outline.render(scene.camera, 4, 8, 40, 48);

    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(static_cast<GLuint>(framebuffer), caller.framebuffer().name());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 4);
    EXPECT_EQ(viewport[1], 8);
    EXPECT_EQ(viewport[2], 40);
    EXPECT_EQ(viewport[3], 48);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_TRUE(depthWrites);
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 0);
    // Starts at ones, so that a query that wrote nothing would fail the check of the sum.
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Tells a masked square from an unmasked one by a single pixel next to its right edge: full glow
// if the square is in the mask, the bare grey if not.
TEST_F(OutlineTest, MasksWhatIsSolidEnoughWhateverItsWinding) {
    struct Case {
        const char* name;
        std::shared_ptr<gltf::Material> material;
        util::Mat4 local;
        bool masked;
    };
    auto clear = test::commonMaterial({0.5f, 0.5f, 0.5f, 1});
    clear->khrMaterialsCommon->transparency = 0.4f;
    const Case cases[] = {
        {"common material", grey, {}, true},
        {"no common record", std::make_shared<gltf::Material>(), {}, true},
        {"transparency 0.4", clear, {}, false},
        {"diffuse alpha 0.3", test::commonMaterial({1, 1, 1, 0.3f}), {}, false},
        {"no material, drawn in the default one", nullptr, {}, true},
        {"mirrored", grey, util::Mat4::scaling({-1, 1, 1}), true},
    };
    // A scale of -1 in x reverses the square's winding. With culling on, the mirrored case would
    // lose its band if the mask were drawn with the caller's culling.
    glEnable(GL_CULL_FACE);
    for (const Case& c : cases) {
        const util::Image picture = drawOutline(addSquare(c.material, c.local));
        // setPasses is not called in this test, so the renderer's default passes and falloff must
        // already give full glow at the first step.
        const auto expected = expectedPixel(c.masked ? 1.0f : 0.0f);
        EXPECT_TRUE(test::pixelNear(pixel(picture, kLast + 1, kSize / 2), expected, kTolerance))
            << c.name;
    }
    glDisable(GL_CULL_FACE);
}

// Two nodes with one mesh have the same buffer views, so moving the outline between them must keep
// the buffers, while a target with other views must replace them.
TEST_F(OutlineTest, KeepsTheBuffersThatTheNextTargetShares) {
    auto mesh = test::meshOf({test::square(-kHalfSide, -kHalfSide, kHalfSide, kHalfSide, 0, grey)});
    auto first = scene.add({mesh});
    auto second = scene.add({mesh}, util::Mat4::translation({0.5f, 0, 0}));
    drawOutline(first);
    // A copy rather than a reference, since otherwise the comparison below would hold the cache
    // against itself.
    const BufferCache before = outline.buffers();
    ASSERT_FALSE(before.empty());
    drawOutline(second);
    EXPECT_EQ(outline.buffers(), before);
    // The mask's buffer of a view is the one handed over, and stays the one for that view.
    const auto& positions = mesh->primitives[0].attributes.at("POSITION")->bufferView;
    EXPECT_EQ(outline.getBuffer(positions), before.at(positions));
    EXPECT_EQ(outline.getBuffer(positions), outline.getBuffer(positions));

    auto other = addSquare(grey);
    drawOutline(other);
    // The new square has views of its own, so an old view still found here would mean that the
    // cache grows with every new target.
    for (const auto& [view, buffer] : outline.buffers()) EXPECT_EQ(before.count(view), 0u);
}

// A second render at the same size must keep the mask texture, and one at 40 by 24 must bring both
// offscreen targets to that size.
TEST_F(OutlineTest, MakesItsTargetsAgainOnlyForANewSize) {
    const auto square = addSquare(grey);
    drawOutline(square);
    ASSERT_NE(outline.offscreen(0), nullptr);
    // Held here, a mask made again would be another texture.
    const auto mask = outline.offscreen(0)->colour();
    drawOutline(square);
    EXPECT_EQ(outline.offscreen(0)->colour(), mask);
    outline.render(scene.camera, 0, 0, 40, 24);
    ASSERT_NE(outline.offscreen(0), nullptr);
    EXPECT_EQ(outline.offscreen(0)->width(), 40);
    EXPECT_EQ(outline.offscreen(1)->height(), 24);
    glViewport(0, 0, kSize, kSize);
}

// A render with a target turns the depth test on, so a depth test that stays off shows that the
// call returned before it touched the state.
TEST_F(OutlineTest, MakesNoGlCallWithoutATarget) {
    glDisable(GL_DEPTH_TEST);
    outline.render(scene.camera, 0, 0, kSize, kSize);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glEnable(GL_DEPTH_TEST);
}

}  // namespace
}  // namespace kv::viewer::rendering
