// The gradient's pixels against the stops spread evenly from edge to edge, and the full-screen
// passes' promise not to write depth.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PassPictures.h"
#include "foundation/Image.h"
#include "passes/BackplateRenderer.h"
#include "passes/GradientBackground.h"
#include "passes/ScreenCopyPass.h"
#include "support/GlTest.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec4;

// Checks gradients pixel by pixel against colours computed on the CPU, then checks what the
// full-screen passes leave behind in the depth buffer. The first suite draws each set of stops
// once and compares lines of pixels along the gradient with colourAt. The second draws one pass
// over a cleared depth buffer, then a red probe behind the pass's depth but in front of the
// cleared one, so the probe's colour tells whether the pass wrote depth. State changed for a check
// is context-wide and has to be put back before later drawing.
constexpr int kSize = test::GlTest::kSize;
constexpr int kTolerance = 2;  // mediump colours, rounded into 8 bits

struct GradientCase {
    const char* name;
    std::vector<Vec4> stops;
    bool horizontal;
    // The stops that setColors should end up with: none become two white ones and a single one is
    // doubled, so there are always at least the two that colourAt needs.
    std::vector<Vec4> expectedStops;
};

/// The colour at normalized device coordinate t along the gradient.
Vec4 colourAt(const std::vector<Vec4>& stops, float t) {
    // Maps t from -1..1 to 0..n-1. With three stops, t = 0.5 gives 0.75 * 2 = 1.5, halfway between
    // the second and the third.
    const float position = (t + 1) / 2 * static_cast<float>(stops.size() - 1);
    // At t = 1 the position is the last index itself; the limit keeps below + 1 within the stops
    // and the blend becomes 1. With fewer than two stops, size() - 2 would wrap around.
    const size_t below = std::min(static_cast<size_t>(position), stops.size() - 2);
    return util::lerp(stops[below], stops[below + 1], position - static_cast<float>(below));
}

class GradientBackgroundTest : public test::GlTest,
                               public ::testing::WithParamInterface<GradientCase> {};

TEST_P(GradientBackgroundTest, SpreadsItsStopsFromEdgeToEdge) {
    const GradientCase& c = GetParam();
    GradientBackground gradient;
    gradient.setColors(c.stops, c.horizontal);
    EXPECT_EQ(gradient.colors().size(), c.expectedStops.size());
    EXPECT_EQ(gradient.vertices().size(), c.expectedStops.size() * 12);

    // The frame culls back faces; a horizontal strip winds the other way round.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gradient.draw();
    const util::Image picture = readPixels();
    // However the draw gets both windings past the culling, the mode set above must be in force
    // again afterwards.
    GLint cullMode = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
    EXPECT_EQ(cullMode, GL_BACK);
    glDisable(GL_CULL_FACE);

    int failures = 0;
    // The limit is tested once per line of three probes, so a broken gradient reports at most 2 +
    // 3 = 5 failures instead of one for every probe.
    for (int along = 0; along < kSize && failures < 3; ++along) {
        // Rows count from the top, the gradient from the bottom (or the left).
        const float t =
            c.horizontal ? (along + 0.5f) / kSize * 2 - 1 : 1 - (along + 0.5f) / kSize * 2;
        // t belongs to the pixel's centre: of 64 rows, the top one gives 1 - 0.5 / 64 * 2 = 0.984,
        // close to the last stop, while the leftmost column gives -0.984, close to the first.
        const Vec4 e = colourAt(c.expectedStops, t);
        for (const int across : {1, kSize / 2, kSize - 2}) {
            const int x = c.horizontal ? along : across;
            const int y = c.horizontal ? across : along;
            const auto result = test::pixelNear(pixel(picture, x, y),
                                                test::toBytes(e.x, e.y, e.z, e.w), kTolerance);
            if (!result) ++failures;
            EXPECT_TRUE(result) << "at " << x << ", " << y;
        }
    }
    if (failures) savePicture(picture, std::string("_") + c.name);
}

const Vec4 kRed{1, 0, 0, 1};
const Vec4 kGreen{0, 1, 0, 1};
const Vec4 kBlue{0, 0, 1, 1};
// Half transparent, so that the comparison covers alpha too, which is 1 in the other stops.
const Vec4 kClearYellow{1, 1, 0, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    Stops, GradientBackgroundTest,
    ::testing::Values(
        GradientCase{"NoStopIsWhite", {}, false, {{1, 1, 1, 1}, {1, 1, 1, 1}}},
        GradientCase{"OneStopIsPlain", {kClearYellow}, false, {kClearYellow, kClearYellow}},
        GradientCase{"ThreeStopsUpwards", {kRed, kGreen, kBlue}, false, {kRed, kGreen, kBlue}},
        GradientCase{"FourStopsRightwards",
                     {kRed, kGreen, kBlue, kClearYellow},
                     true,
                     {kRed, kGreen, kBlue, kClearYellow}}),
    [](const auto& param) { return std::string(param.param.name); });

/// A pass that draws over the whole viewport at window depth 0.5.
enum class FullScreenPass { Gradient, Backplate, Copy };

class WritesNoDepth : public test::GlTest, public ::testing::WithParamInterface<FullScreenPass> {};

TEST_P(WritesNoDepth, LeavesTheDepthBufferForLaterDrawing) {
    GradientBackground gradient;
    gradient.setColors({kBlue}, false);
    BackplateRenderer backplate;
    // A backplate without its GL parts, a picture or visibility draws nothing, and its case would
    // then pass without testing anything.
    backplate.initGL();
    backplate.setImage(std::make_shared<util::Image>(2, 2, kBlue), BackplateType::Flat);
    backplate.setVisible(true);
    ScreenCopyPass copy(test::nearestTexture(util::Image(kSize, kSize, kBlue)));
    test::RenderScene scene;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Nearer than the default of 1, which leaves room for the probe between this value and the
    // passes' 0.5. The clear value is put back right after the clear.
    glClearDepthf(0.75f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepthf(1);
    switch (GetParam()) {
    case FullScreenPass::Gradient: gradient.draw(); break;
    case FullScreenPass::Backplate: backplate.draw(scene.camera); break;
    case FullScreenPass::Copy: copy.draw(); break;
    }
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    // A pass may switch depth writes off for itself but has to switch them on again, or the next
    // frame's glClear would not reach the depth buffer.
    EXPECT_TRUE(depthWrites);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // A red strip at window depth 0.6 lies in front of the cleared 0.75, behind a written 0.5.
    GradientBackground probe;
    probe.setColors({kRed}, false);
    // An empty range puts every fragment at 0.6 whatever its own depth. Under GL_LESS, 0.6 passes
    // against 0.75 and turns the centre red, but fails against a written 0.5 and leaves it blue.
    glDepthRangef(0.6f, 0.6f);
    probe.draw();
    glDepthRangef(0, 1);
    const util::Image picture = readPixels();
    EXPECT_TRUE(test::pixelNear(pixel(picture, kSize / 2, kSize / 2), {255, 0, 0, 255}, 0));
}

INSTANTIATE_TEST_SUITE_P(Passes, WritesNoDepth,
                         ::testing::Values(FullScreenPass::Gradient, FullScreenPass::Backplate,
                                           FullScreenPass::Copy));

}  // namespace
}  // namespace kv::viewer::rendering
