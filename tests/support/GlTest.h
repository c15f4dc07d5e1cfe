#pragma once

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessGl.h"
#include "foundation/Image.h"

namespace kv::test {

/// A test with a headless GL context of its own, of the version that the process runs with
/// (`KV_GLES`: "2" or "3"), registered as the engine's context. Any GL error fails the test:
/// errors reported through KHR_debug, and what glGetError holds at the end.
class GlTest : public ::testing::Test {
public:
    static constexpr int kSize = 64;

protected:
    void SetUp() override;
    void TearDown() override;

    bool isEs3() const { return gl_->majorVersion() >= 3; }
    /// Replaces the context by a new one, as when the surface is lost: the old context is retired
    /// and destroyed, the new one registered. Without `retire` the old context is destroyed
    /// unannounced, as when a second surface creation arrives without a surface destruction.
    void loseContext(bool retire = true);
    /// Fails the test now if GL reported errors since the last check.
    void expectNoGlErrors();

    /// The surface's pixels, rows from the top.
    util::Image readPixels() const { return gl_->readPixels(); }
    /// RGBA of the pixel at column x, row y from the top.
    static std::array<int, 4> pixel(const util::Image& image, int x, int y);
    /// Writes the picture to the test output folder as "<suite>.<test><suffix>.png" and returns
    /// the path.
    static std::string savePicture(const util::Image& image, const std::string& suffix = "");

    std::unique_ptr<host::HeadlessGl> gl_;
};

/// Per channel within `tolerance` of `expected` (0..255 each).
::testing::AssertionResult pixelNear(const std::array<int, 4>& actual,
                                     const std::array<int, 4>& expected, int tolerance);

/// 0..1 colour to 0..255.
std::array<int, 4> toBytes(float r, float g, float b, float a = 1);

}  // namespace kv::test
