// The blur's pixels against the binomial weights, and the depth-aware blur's refusal to mix
// surfaces at different depths.

#include <gtest/gtest.h>

#include "PassPictures.h"
#include "passes/BlurFilter.h"
#include "support/GlTest.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec4;

constexpr int kSide = 16;
constexpr int kTolerance = 2;
/// The one-sided binomial weights: centre, then 1, 2 and 3 texels away.
constexpr float kWeights[4] = {20 / 64.0f, 15 / 64.0f, 6 / 64.0f, 1 / 64.0f};

util::Image filled(const Vec4& colour) {
    return util::Image(kSide, kSide, colour);
}

void setPixel(util::Image& image, int x, int y, const std::array<int, 4>& bytes) {
    for (int c = 0; c < 4; ++c) {
        image.pixels[(static_cast<size_t>(y) * kSide + x) * 4 + c] = static_cast<uint8_t>(bytes[c]);
    }
}

class BlurFilterTest : public test::GlTest {
protected:
    /// The blur of `input` over `depth` (texture rows as given), read back top row first.
    util::Image blur(bool depthAware, const util::Image& input, const util::Image& depth) {
        BlurFilter filter(kSide, kSide, depthAware);
        filter.draw(scene.camera, test::nearestTexture(input), test::nearestTexture(depth));
        return test::readTexture(*filter.getTexture());
    }

    test::RenderScene scene;  // near 0.2, far 40
    const util::Image flat = filled({0, 0, 0, 0});
};

TEST_F(BlurFilterTest, SpreadsOneDarkTexelIntoTheOuterProductOfTheWeights) {
    util::Image input = filled({1, 1, 1, 1});
    setPixel(input, 8, 8, {0, 0, 0, 255});
    for (const bool depthAware : {false, true}) {
        const util::Image picture = blur(depthAware, input, flat);
        for (int dy = -4; dy <= 4; ++dy) {
            for (int dx = -4; dx <= 4; ++dx) {
                const float wx = std::abs(dx) <= 3 ? kWeights[std::abs(dx)] : 0;
                const float wy = std::abs(dy) <= 3 ? kWeights[std::abs(dy)] : 0;
                const int value = test::byteOf(1 - wx * wy);
                // Texture row 8 is picture row kSide - 1 - 8.
                EXPECT_TRUE(test::pixelNear(pixel(picture, 8 + dx, kSide - 1 - 8 - dy),
                                            {value, value, value, 255}, kTolerance))
                    << dx << ", " << dy << (depthAware ? " depth-aware" : " plain");
            }
        }
    }
}

TEST_F(BlurFilterTest, KeepsSurfacesAtAnotherDepthApart) {
    // Black on the left half at the far plane, white on the right at window depth 0.5.
    util::Image input = filled({1, 1, 1, 1});
    util::Image depth = filled({0, 0, 0, 0});
    const std::array<int, 4> near = test::packedDepthBytes(0.5);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (x < kSide / 2) {
                setPixel(input, x, y, {0, 0, 0, 255});
            } else {
                setPixel(depth, x, y, near);
            }
        }
    }
    const util::Image plain = blur(false, input, depth);
    const util::Image aware = blur(true, input, depth);
    savePicture(plain, "_plain");
    savePicture(aware, "_aware");
    const int row = kSide / 2;
    for (int x = 0; x < kSide; ++x) {
        // The plain blur mixes across the edge between columns 7 and 8 by the weights.
        float white = 0;
        for (int i = -3; i <= 3; ++i) {
            if (x + i >= kSide / 2) white += kWeights[std::abs(i)];
        }
        const int mixed = test::byteOf(white);
        EXPECT_TRUE(test::pixelNear(pixel(plain, x, row), {mixed, mixed, mixed, 255}, kTolerance))
            << "plain, column " << x;
        const int kept = x < kSide / 2 ? 0 : 255;
        EXPECT_TRUE(test::pixelNear(pixel(aware, x, row), {kept, kept, kept, 255}, kTolerance))
            << "depth-aware, column " << x;
    }
}

TEST_F(BlurFilterTest, ResizesToTheSizeAskedEveryTime) {
    BlurFilter filter(kSide, kSide, true);
    const auto before = filter.getTexture();
    filter.resize(kSide, kSide);
    EXPECT_NE(filter.getTexture(), before);
    filter.resize(8, 4);
    EXPECT_EQ(filter.getTexture()->width(), 8);
    EXPECT_EQ(filter.getTexture()->height(), 4);
}

}  // namespace
}  // namespace kv::viewer::rendering
