// The copy pass shows its texture texel for texel, bottom row at the bottom, and nothing without
// one.

#include <gtest/gtest.h>

#include "PassPictures.h"
#include "passes/ScreenCopyPass.h"
#include "support/GlTest.h"

namespace kv::viewer::rendering {
namespace {

constexpr int kSize = test::GlTest::kSize;

/// A different colour in every texel; texture row 0 first.
util::Image pattern(int seed) {
    util::Image image(kSize, kSize, 4);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kSize + x) * 4];
            p[0] = static_cast<uint8_t>(x * 4);
            p[1] = static_cast<uint8_t>(y * 4);
            p[2] = static_cast<uint8_t>((x * 7 + y * 13 + seed) % 256);
            p[3] = static_cast<uint8_t>(255 - x);
        }
    }
    return image;
}

class ScreenCopyPassTest : public test::GlTest {};

TEST_F(ScreenCopyPassTest, ShowsEachTexelOnItsOwnPixel) {
    glClear(GL_COLOR_BUFFER_BIT);
    ScreenCopyPass copy(nullptr);
    copy.draw();
    EXPECT_TRUE(test::pixelNear(pixel(readPixels(), 3, 3), {0, 0, 0, 0}, 0)) << "no texture";

    for (const int seed : {0, 100}) {
        const util::Image texels = pattern(seed);
        copy.setTexture(test::nearestTexture(texels));
        copy.draw();
        const util::Image shown = readPixels();
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                // The picture's rows run from the top, the texture's from the bottom.
                const uint8_t* t =
                    &texels.pixels[(static_cast<size_t>(kSize - 1 - y) * kSize + x) * 4];
                if (!test::pixelNear(pixel(shown, x, y), {t[0], t[1], t[2], t[3]}, 0)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "seed " << seed;
        if (wrong) savePicture(shown, "_" + std::to_string(seed));
    }
    GLint texture = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    EXPECT_EQ(texture, 0);
}

}  // namespace
}  // namespace kv::viewer::rendering
