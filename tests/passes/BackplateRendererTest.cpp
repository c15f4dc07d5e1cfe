// The backplate upright over the viewport, fitted into a frame, as a panorama that turns with the
// camera only, and what it draws without a usable picture.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PassPictures.h"
#include "passes/BackplateRenderer.h"
#include "support/GlTest.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec4;

// Draws small pictures of plain colours through a backplate and compares single pixels of the
// framebuffer with the colours expected there. The fixture readies its backplate with initGL, a
// viewport and visibility, so that a test sets a picture, calls draw and probes the copy read
// back; the last test makes a backplate of its own and leaves out initGL. A picture handed to
// setImage shows from the next draw on, so the order is set, draw, probe.
constexpr int kSize = test::GlTest::kSize;
constexpr int kTolerance = 1;
const std::array<int, 4> kRed{255, 0, 0, 255};
const std::array<int, 4> kGreen{0, 255, 0, 255};
const std::array<int, 4> kBlue{0, 0, 255, 255};
const std::array<int, 4> kWhite{255, 255, 255, 255};
const std::array<int, 4> kClear{0, 0, 0, 0};

/// A picture of `width` x `height` pixels of the given colours, row by row from the top.
std::shared_ptr<util::Image> picture(int width, int height,
                                     const std::vector<std::array<int, 4>>& colours) {
    // The colours overwrite the fill from the first pixel on, four bytes each: channel 2 of colour
    // 3 lands in byte 3 * 4 + 2 = 14. There must be no more colours than width * height, or the
    // loop writes past the pixels.
    auto image = std::make_shared<util::Image>(width, height, Vec4());
    for (size_t i = 0; i < colours.size(); ++i) {
        for (int c = 0; c < 4; ++c) image->pixels[i * 4 + c] = static_cast<uint8_t>(colours[i][c]);
    }
    return image;
}

// Integer division rounds down, so the mean of kGreen and kBlue is {0, 127, 127, 255}; callers
// allow a tolerance of 2 for that and for the sampling.
std::array<int, 4> mean(const std::array<int, 4>& a, const std::array<int, 4>& b) {
    return {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, (a[3] + b[3]) / 2};
}

class BackplateRendererTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        backplate.initGL();
        backplate.setViewport(kSize, kSize);
        backplate.setVisible(true);
    }

    // Clears to transparent black first, so a pixel equal to kClear is one that the backplate left
    // alone; even a black picture would differ from it in alpha.
    util::Image draw() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        backplate.draw(scene.camera);
        return readPixels();
    }

    BackplateRenderer backplate;
    test::RenderScene scene;
    // Red and green on the top row, blue and white below.
    std::shared_ptr<util::Image> corners = picture(2, 2, {kRed, kGreen, kBlue, kWhite});
};

TEST_F(BackplateRendererTest, StretchesAFlatPictureUprightOverTheViewport) {
    backplate.setImage(corners, BackplateType::Flat);
    const util::Image shown = draw();
    savePicture(shown);
    // Each probe lies one pixel in from a corner. Pixel 1 of 64 samples the picture at 1.5 / 64 =
    // 0.02, outside the first texel's centre at 0.25, so no neighbouring colour mixes in.
    EXPECT_TRUE(test::pixelNear(pixel(shown, 1, 1), kRed, kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(shown, kSize - 2, 1), kGreen, kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(shown, 1, kSize - 2), kBlue, kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(shown, kSize - 2, kSize - 2), kWhite, kTolerance));

    // A new picture replaces the old one at the next draw.
    backplate.setImage(picture(1, 1, {kGreen}), BackplateType::Flat);
    EXPECT_TRUE(test::pixelNear(pixel(draw(), 1, 1), kGreen, kTolerance));
}

TEST_F(BackplateRendererTest, FitsAFlatPictureIntoACentredFrameWithMirroredCopiesAround) {
    backplate.setImage(corners, BackplateType::Flat);
    backplate.setFrame(kSize / 2.0f, kSize / 2.0f);
    const util::Image shown = draw();
    savePicture(shown);
    // The frame spans pixels 16 to 47 both ways.
    EXPECT_TRUE(test::pixelNear(pixel(shown, 17, 17), kRed, kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(shown, 46, 17), kGreen, kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(shown, 17, 46), kBlue, kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(shown, 46, 46), kWhite, kTolerance));
    // Just outside, the copies mirror the edge they touch.
    EXPECT_TRUE(test::pixelNear(pixel(shown, 14, 17), kRed, kTolerance));
    // Pixel 49 lies at (49.5 - 16) / 32 = 1.05 picture widths. Mirrored, that is 0.95, the white
    // right side; a copy repeated without mirroring would show 0.05, which is blue.
    EXPECT_TRUE(test::pixelNear(pixel(shown, 49, 46), kWhite, kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(shown, 17, 14), kRed, kTolerance));

    backplate.clearFrame();
    EXPECT_TRUE(test::pixelNear(pixel(draw(), 1, 1), kRed, kTolerance));
}

TEST_F(BackplateRendererTest, TurnsAPanoramaWithTheCameraButNeverMovesIt) {
    // Four upright stripes; looking along -z shows the middle of the picture.
    backplate.setImage(picture(4, 2, {kRed, kGreen, kBlue, kWhite, kRed, kGreen, kBlue, kWhite}),
                       BackplateType::Panorama);
    EXPECT_EQ(backplate.sphereVertexCount(), 1536);
    // The view's centre meets the picture's middle, where the second stripe ends and the third
    // begins, so filtering gives half green and half blue.
    const int c = kSize / 2;
    scene.look({0, 0, 0}, {0, 0, -1});
    const util::Image ahead = draw();
    savePicture(ahead, "_ahead");
    EXPECT_TRUE(test::pixelNear(pixel(ahead, c, c), mean(kGreen, kBlue), 2));

    // Same direction from another place: the stripes must not shift, since only the camera's
    // rotation counts.
    scene.look({5, 1, -2}, {5, 1, -3});
    EXPECT_TRUE(test::pixelNear(pixel(draw(), c, c), mean(kGreen, kBlue), 2));

    // A quarter turn to the left moves the picture by a quarter of its width.
    scene.look({0, 0, 0}, {-1, 0, 0});
    const util::Image left = draw();
    savePicture(left, "_left");
    // The centre has moved from 0.5 to 0.25 of the width, the border between the red and the green
    // stripe. A turn in the wrong sense would reach 0.75 and mix blue with white.
    EXPECT_TRUE(test::pixelNear(pixel(left, c, c), mean(kRed, kGreen), 2));
}

TEST_F(BackplateRendererTest, DrawsNothingWithoutAPictureToShow) {
    struct Case {
        const char* name;
        std::shared_ptr<util::Image> image;
        BackplateType type;
        bool visible;
        // Whether depth test and depth writes are on after a draw that began with both off. It is
        // false where the draw leaves them as they were, true where it ends by turning them on
        // though no pixel changes.
        bool touchesDepthState;
    };
    const Case cases[] = {
        {"no picture", nullptr, BackplateType::Flat, true, false},
        {"undecodable picture", std::make_shared<util::Image>(), BackplateType::Flat, true, false},
        {"hidden", corners, BackplateType::Flat, false, false},
        {"unknown type", corners, static_cast<BackplateType>(2), true, true},
    };
    for (const Case& c : cases) {
        // All cases share one backplate, so picture, type and visibility are set anew in each;
        // otherwise the hidden case would also hide the one after it.
        backplate.setImage(c.image, c.type);
        backplate.setVisible(c.visible);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        const util::Image shown = draw();
        EXPECT_TRUE(test::pixelNear(pixel(shown, kSize / 2, kSize / 2), kClear, 0)) << c.name;
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST) == GL_TRUE, c.touchesDepthState) << c.name;
        EXPECT_EQ(depthWrites == GL_TRUE, c.touchesDepthState) << c.name;
        // The context keeps this state, and with the depth mask off a later glClear would leave
        // the depth buffer as it is.
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }
}

TEST_F(BackplateRendererTest, TakesPicturesFromADownloadThreadWhileItDraws) {
    // Pictures arrive on the downloader's thread; frames go on meanwhile.
    const auto green = picture(1, 1, {kGreen});
    // Written by the thread and read by the drawing loop, hence atomic.
    std::atomic<bool> done{false};
    std::thread downloads([&] {
        for (int i = 0; i < 200; ++i) {
            // Both pictures exist before the thread starts and are only handed over here. The last
            // round, i = 199, leaves corners in place.
            backplate.setImage(i % 2 ? corners : green, BackplateType::Flat);
            backplate.setVisible(true);
        }
        done = true;
    });
    while (!done) draw();
    // Joined before the last setImage, so that no late call from the thread can replace the green
    // picture. Corners would show red at this pixel, which tells the two apart.
    downloads.join();
    backplate.setImage(green, BackplateType::Flat);
    EXPECT_TRUE(test::pixelNear(pixel(draw(), 1, 1), kGreen, kTolerance));
}

TEST_F(BackplateRendererTest, DrawsNothingBeforeItsGlParts) {
    // Has a picture and is visible, so the missing initGL is the only reason left to draw nothing.
    BackplateRenderer fresh;
    fresh.setImage(corners, BackplateType::Flat);
    fresh.setVisible(true);
    glClear(GL_COLOR_BUFFER_BIT);
    fresh.draw(scene.camera);
    EXPECT_TRUE(test::pixelNear(pixel(readPixels(), 1, 1), kClear, 0));
}

}  // namespace
}  // namespace kv::viewer::rendering
