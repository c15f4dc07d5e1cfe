/*
 * Registers contexts by their version text and checks the version read from it, the comparison of
 * versions and the generation number that tells one context from the next. All of this is static
 * state of GlContext, shared by the tests, so each test ends with contextDestroyed and leaves no
 * context registered for the next.
 */
#include "render/gl/GlContext.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace kv::viewer::rendering::gles20 {
namespace {

using ::testing::Contains;

// One registration that follows another: the previous text matters because its version must
// survive a text that cannot be read. After 3.2, for example, "WebGL 2" still expects 3.2.
struct VersionCase {
    const char* previous;
    const char* text;
    int major;
    int minor;
    bool fetches;
};

class GlContextVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(GlContextVersion, ReadsTheDigitsAfterTheFixedPrefix) {
    const VersionCase& c = GetParam();
    GlContext::contextCreated(c.previous);
    // Cleared after the first registration, which may have fetched it already, so a pointer found
    // later can only come from the second one.
    glReadBuffer = nullptr;
    const test::LogCapture log(util::LogLevel::Debug);
    GlContext::contextCreated(c.text);
    EXPECT_EQ(GlContext::majorVersion(), c.major);
    EXPECT_EQ(GlContext::minorVersion(), c.minor);
    // The entry point belongs to OpenGL ES 3.0, so a 2.0 context must leave it null.
    EXPECT_EQ(glReadBuffer != nullptr, c.fetches);
    EXPECT_THAT(log.texts(), Contains("contextCreated with OpenGL ES version " +
                                      std::to_string(c.major) + "." + std::to_string(c.minor)));
    GlContext::contextDestroyed();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GlContextVersion,
    ::testing::Values(VersionCase{"OpenGL ES 2.0", "OpenGL ES 3.1 Mesa 22", 3, 1, true},
                      VersionCase{"OpenGL ES 3.0", "OpenGL ES 2.0 Vendor", 2, 0, false},
                      // Unreadable texts keep the previous version, and 3.x still fetches.
                      VersionCase{"OpenGL ES 3.2", "WebGL 2", 3, 2, true},
                      VersionCase{"OpenGL ES 2.0", "OpenGL ES ", 2, 0, false},
                      VersionCase{"OpenGL ES 3.0", "OpenGL ES 3", 3, 0, true}));

TEST(GlContext, ComparesVersions) {
    GlContext::contextCreated("OpenGL ES 3.1 Mesa");
    EXPECT_TRUE(GlContext::isVersionAtLeast(3, 0));
    EXPECT_TRUE(GlContext::isVersionAtLeast(3, 1));
    // The major version decides first: 3.1 is at least 2.7 although its minor version is lower.
    EXPECT_TRUE(GlContext::isVersionAtLeast(2, 7));
    EXPECT_FALSE(GlContext::isVersionAtLeast(3, 2));
    EXPECT_FALSE(GlContext::isVersionAtLeast(4, 0));
    GlContext::contextDestroyed();
}

// Generations go up by one with each registration, even without a destruction in between.
// Destroying a context sets the current generation to 0 but does not restart the count, so an
// object that remembers an old generation can never match a newer context.
TEST(GlContext, NeverReusesAGeneration) {
    GlContext::contextCreated("OpenGL ES 2.0");
    const int first = GlContext::generation();
    GlContext::contextCreated("OpenGL ES 2.0");
    const int second = GlContext::generation();
    GlContext::contextDestroyed();
    EXPECT_EQ(GlContext::generation(), 0);
    EXPECT_FALSE(GlContext::isCurrent(second));
    GlContext::contextCreated("OpenGL ES 2.0");
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(GlContext::generation(), second + 1);
    EXPECT_TRUE(GlContext::isCurrent(second + 1));
    // Zero stands for no context and must not pass as current even while one is registered.
    EXPECT_FALSE(GlContext::isCurrent(0));
    GlContext::contextDestroyed();
}

}  // namespace
}  // namespace kv::viewer::rendering::gles20
