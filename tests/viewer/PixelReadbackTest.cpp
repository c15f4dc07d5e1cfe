/*
 * Checks that readPixels turns the bound framebuffer into a PNG with the top row first, and gives
 * no bytes when the size or the framebuffer will not do. The picture tests paint an
 * OffscreenTarget with scissored clears, read it back and decode the bytes with util::Image to
 * compare colours. They rely on the target being bound once it is constructed, since painting and
 * reading both work on whatever is bound.
 */
#include "viewer/PixelReadback.h"

#include <gtest/gtest.h>

#include "foundation/Image.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/OffscreenTarget.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"

namespace kv::viewer {
namespace {

using rendering::gles20::OffscreenTarget;
using test::pixelNear;

class PixelReadbackTest : public test::GlTest {
protected:
    /// RGBA of a pixel of a three- or four-channel picture; alpha 255 without a channel for it.
    static std::array<int, 4> colourAt(const util::Image& image, int x, int y) {
        // Rows are packed without gaps: in a picture 5 wide with 3 channels, pixel (2, 1) starts
        // at (1 * 5 + 2) * 3 = 21.
        const size_t at = (static_cast<size_t>(y) * image.width + x) * image.channels;
        const auto* p = &image.pixels[at];
        return {p[0], p[1], p[2], image.channels == 4 ? p[3] : 255};
    }

    /// Fills the rows of the bound target from the bottom with red, green and blue, one row
    /// each, with `alpha`.
    static void paintRows(int width, int alpha) {
        const float a = static_cast<float>(alpha) / 255.0f;
        const float colours[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        // glClear keeps to the scissor box; without it each clear would fill the whole target and
        // only blue would remain.
        glEnable(GL_SCISSOR_TEST);
        for (int row = 0; row < 3; ++row) {
            glScissor(0, row, width, 1);
            glClearColor(colours[row][0], colours[row][1], colours[row][2], a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }
};

// A width of 5 makes RGB rows of 15 bytes, which the default pack alignment would pad.
TEST_F(PixelReadbackTest, ReadsRowsTopDownTightlyPackedInBothFormats) {
    constexpr int kWidth = 5;
    OffscreenTarget target(kWidth, 3, {GL_RGBA, GL_NEAREST, false});
    ASSERT_TRUE(target.isComplete());
    paintRows(kWidth, 128);

    struct Case {
        GLenum format;
        int channels;
        int alpha;
    };
    // The target holds an alpha of 128 in both cases; read as RGB it is left out, and colourAt
    // gives 255 in its place.
    for (const Case& c : {Case{GL_RGBA, 4, 128}, Case{GL_RGB, 3, 255}}) {
        const std::vector<uint8_t> png = viewer::readPixels(kWidth, 3, c.format);
        const util::Image image(png);
        // An invalid picture must end the test here, because colourAt indexes its pixels
        // unchecked.
        ASSERT_TRUE(image.valid) << c.channels;
        EXPECT_EQ(image.width, kWidth);
        EXPECT_EQ(image.height, 3);
        EXPECT_EQ(image.channels, c.channels);
        for (int x = 0; x < kWidth; ++x) {
            // The last row painted, blue, lies at the top of the picture.
            EXPECT_TRUE(pixelNear(colourAt(image, x, 0), {0, 0, 255, c.alpha}, 1)) << x;
            EXPECT_TRUE(pixelNear(colourAt(image, x, 1), {0, 255, 0, c.alpha}, 1)) << x;
            EXPECT_TRUE(pixelNear(colourAt(image, x, 2), {255, 0, 0, c.alpha}, 1)) << x;
        }
    }
    // 4 is GL's default and this test sets no other, so a different value would be one that
    // readPixels left behind.
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4) << "the caller's pack alignment is given back";
}

TEST(PngWriter, AppendsWhatTheEncoderWrites) {
    // The byte already there shows that the writer appends rather than overwrites; the call with
    // length 0 must add nothing.
    std::vector<uint8_t> out{7};
    uint8_t bytes[] = {1, 2, 3};
    viewer::appendPngBytes(&out, bytes, 3);
    viewer::appendPngBytes(&out, bytes, 0);
    EXPECT_EQ(out, (std::vector<uint8_t>{7, 1, 2, 3}));
}

TEST_F(PixelReadbackTest, ARowOfOneIsReadAsItIs) {
    OffscreenTarget target(4, 1, {GL_RGBA, GL_NEAREST, false});
    // Rows 1 and 2 of the painting fall outside a target one pixel high, so only the red one
    // lands.
    paintRows(4, 255);
    const util::Image image(viewer::readPixels(4, 1, GL_RGBA));
    ASSERT_TRUE(image.valid);
    EXPECT_TRUE(pixelNear(pixel(image, 0, 0), {255, 0, 0, 255}, 1));
}

TEST_F(PixelReadbackTest, RefusesSizesOutsideWhatTheContextAllows) {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // One past the limit that the context reports, in each direction, so the refused sizes follow
    // the machine running the test.
    for (const auto& [width, height] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{-3, 4},
                                        std::pair{largest + 1, 1}, std::pair{1, largest + 1}}) {
        EXPECT_FALSE(offscreenSizeAllowed(width, height)) << width << "x" << height;
        EXPECT_TRUE(viewer::readPixels(width, height, GL_RGBA).empty()) << width << "x" << height;
    }
    EXPECT_TRUE(offscreenSizeAllowed(1, 1));
}

TEST_F(PixelReadbackTest, AnIncompleteFramebufferGivesNoPicture) {
    rendering::gles20::Framebuffer nothingAttached;
    nothingAttached.bind();
    const test::LogCapture log;
    EXPECT_TRUE(viewer::readPixels(4, 4, GL_RGBA).empty());
    EXPECT_FALSE(log.texts().empty()) << "an error line says why";
    // Bound again so that later GL work does not land on the incomplete framebuffer.
    rendering::gles20::Framebuffer::getDefault()->bind();
}

}  // namespace
}  // namespace kv::viewer
