/*
 * Exercises the two pictures a FloorplanRenderer fetches by URL, the environment map and the
 * backplate, against a real GL context and an HTTP double that holds each request until the test
 * serves, answers or fails it. A typical test asks for a URL, settles its request, calls render()
 * so that the picture takes effect, then reads back either the frame or a texel of the environment
 * texture. Request counts show what is fetched anew and what is reused. The order of reply and
 * frame matters: an answer alone uploads nothing, so pixel checks follow a render().
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "foundation/Image.h"
#include "models/gltf/Material.h"
#include "passes/BackplateRenderer.h"
#include "render/gl/Gl.h"
#include "scene/Camera.h"
#include "scene/Scenegraph.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/ScriptedHttp.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

using test::ScriptedHttp;

const std::string kFirst = "https://pictures.test/first.png";
const std::string kSecond = "https://pictures.test/second.png";

// Each test gets its own GL context, HTTP double and renderer, so request counts start from
// nothing and no picture carries over from another test.
class BackgroundImagesTest : public test::GlTest {
protected:
    // The base class goes first because the surface callbacks need its GL context. The surface is
    // then created and sized, in that order, before a test may render.
    void SetUp() override {
        GlTest::SetUp();
        renderer = std::make_shared<FloorplanRenderer>(http);
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kSize, kSize);
    }

    /// The first texel of the environment map, read back through a framebuffer.
    std::array<int, 4> environmentTexel() {
        // Needs the GL context to be current on the calling thread. The texture is attached at
        // level 0, so the texel comes from the full-size picture and not from a smaller mipmap.
        // With texture 0 nothing is attached, the framebuffer is incomplete and the result stays
        // {0, 0, 0, 0}, which none of the expected opaque colours match.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               renderer->environmentTexture(), 0);
        std::array<uint8_t, 4> texel{};
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel.data());
        }
        // The default framebuffer is bound again so that a later render() or readPixels() does not
        // work on this temporary one.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return {texel[0], texel[1], texel[2], texel[3]};
    }

    // Shared with the renderer, so a test can still answer requests through it after the renderer
    // has been released.
    std::shared_ptr<ScriptedHttp> http = std::make_shared<ScriptedHttp>();
    std::shared_ptr<FloorplanRenderer> renderer;
};

TEST_F(BackgroundImagesTest, TheEnvironmentIsUploadedAtTheNextFrameOnTheGlThread) {
    renderer->loadEnvironment(kFirst);
    // Nothing was served for this URL beforehand, so the request stays held and the test decides
    // when and on which thread its reply arrives.
    ASSERT_EQ(http->heldFor(kFirst).size(), 1u);
    // The reply arrives on another thread, which must make no GL call.
    std::thread([&] {
        http->answer(http->heldFor(kFirst)[0],
                     ScriptedHttp::Reply::success(test::pngFile(3, 5, {0, 1, 0, 1})));
    }).join();
    // join() has returned, so the reply is fully handled, yet the texture name is still 0. The
    // reply may leave no more than a wish for a frame; the upload belongs to render() on this
    // thread.
    EXPECT_EQ(renderer->environmentTexture(), 0u);
    EXPECT_TRUE(renderer->needsRender());
    renderer->render();
    ASSERT_NE(renderer->environmentTexture(), 0u);
    EXPECT_TRUE(test::pixelNear(environmentTexel(), {0, 255, 0, 255}, 1));

    // The same URL again asks nothing; an empty one removes the map.
    renderer->loadEnvironment(kFirst);
    EXPECT_EQ(http->requestCount(), 1u);
    // Removal takes effect at once here: the texture name is 0 without another render(), unlike a
    // new picture, which has to wait for one.
    renderer->loadEnvironment("");
    EXPECT_EQ(renderer->environmentTexture(), 0u);
}

// A picture of sides that are no powers of two, which ES 2.0 cannot mipmap as it is.
TEST_F(BackgroundImagesTest, AMetalBoxReflectsTheEnvironment) {
    auto metal = std::make_shared<gltf::Material>();
    auto& pbr = metal->pbrMetallicRoughness.emplace();
    pbr.metallicFactor = 1;
    pbr.roughnessFactor = 0.3f;
    auto& common = metal->khrMaterialsCommon.emplace();
    common.diffuse = {1, 1, 1, 1};
    auto box = std::make_shared<scenegraph::Node>("box");
    // The box is 2 high and stands on the floor, so its middle is at height 1. The camera is moved
    // up by 1 and back by 5, which puts the front face under the centre pixel sampled below.
    box->setGltfNode(test::meshNode({test::boxMesh({-1, 0, -1}, {1, 2, 1}, metal)}));
    renderer->scenegraph()->addNode(box, renderer->floorplanNode());
    renderer->camera()->translate({0, 1, 5});
    renderer->setRenderStyle(RenderStyle::MetallicRoughness);
    renderer->render();
    // The same pixel without an environment is the baseline, because lighting alone already gives
    // the metal some colour.
    const auto plain = pixel(readPixels(), kSize / 2, kSize / 2);

    http->serve(kFirst, ScriptedHttp::Reply::success(test::pngFile(5, 3, {0, 1, 0, 1})));
    renderer->loadEnvironment(kFirst);
    renderer->render();
    const auto reflecting = pixel(readPixels(), kSize / 2, kSize / 2);
    // Green has to rise by more than 20 of 255 over the baseline and also exceed red by more than
    // 20. The second condition rules out a reflection that merely brightens the box evenly.
    EXPECT_GT(reflecting[1], plain[1] + 20) << "green from the environment";
    EXPECT_GT(reflecting[1], reflecting[0] + 20);
}

TEST_F(BackgroundImagesTest, TheEnvironmentSurvivesALostContext) {
    http->serve(kFirst, ScriptedHttp::Reply::success(test::pngFile(3, 5, {1, 0, 0, 1})));
    renderer->loadEnvironment(kFirst);
    renderer->render();
    ASSERT_NE(renderer->environmentTexture(), 0u);

    // The renderer hears of the loss before the context goes, then gets the same two callbacks as
    // in SetUp() for the new one. The old texture name means nothing in the new context, so the
    // map has to be uploaded again from data kept in memory.
    renderer->onSurfaceDestroyed();
    loseContext();
    renderer->onSurfaceCreated();
    renderer->onSurfaceChanged(kSize, kSize);
    renderer->render();
    ASSERT_NE(renderer->environmentTexture(), 0u);
    EXPECT_TRUE(test::pixelNear(environmentTexel(), {255, 0, 0, 255}, 1));
    EXPECT_EQ(http->requestCount(), 1u) << "the picture is not fetched again";
}

TEST_F(BackgroundImagesTest, RepliesThatAreNoLongerWantedOrUnreadableChangeNothing) {
    // Both requests stay held, so they can be answered in the reverse of the order they were made:
    // blue for the wanted second URL first, then red for the replaced first one. A renderer that
    // took whichever reply came last would show red.
    renderer->loadEnvironment(kFirst);
    renderer->loadEnvironment(kSecond);
    const auto first = http->heldFor(kFirst);
    const auto second = http->heldFor(kSecond);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    http->answer(second[0], ScriptedHttp::Reply::success(test::pngFile(2, 2, {0, 0, 1, 1})));
    http->answer(first[0], ScriptedHttp::Reply::success(test::pngFile(2, 2, {1, 0, 0, 1})));
    renderer->render();
    EXPECT_TRUE(test::pixelNear(environmentTexel(), {0, 0, 255, 255}, 1)) << "the later URL";

    // A reply that is no picture leaves the one before.
    http->serve("https://pictures.test/broken.png", ScriptedHttp::Reply::success("not a picture"));
    renderer->loadEnvironment("https://pictures.test/broken.png");
    renderer->render();
    EXPECT_TRUE(test::pixelNear(environmentTexel(), {0, 0, 255, 255}, 1));

    // A backplate reply after its URL was replaced is dropped without harm, as is one that
    // arrives when the renderer is gone.
    renderer->setBackplateImage(kFirst, rendering::BackplateType::Flat);
    renderer->setBackplateImage(kSecond, rendering::BackplateType::Panorama);
    renderer->loadEnvironment("https://pictures.test/late.png");
    // The requests still held outlive the renderer, so their callbacks run with no renderer to
    // report to. Nothing is asserted afterwards; the test passes if answering them does not crash.
    renderer.reset();
    for (const size_t ticket : http->held()) {
        http->answer(ticket, ScriptedHttp::Reply::success(test::pngFile(2, 2)));
    }
}

TEST_F(BackgroundImagesTest, BackplateRequestsByUrl) {
    renderer->render();
    // The result is dropped on purpose: reading the flag also clears it, so the check below speaks
    // of the empty URL alone.
    renderer->needsRender();
    renderer->setBackplateImage("", rendering::BackplateType::Flat);
    EXPECT_FALSE(renderer->needsRender()) << "nothing shown, nothing to hide";
    EXPECT_EQ(http->requestCount(), 0u);

    renderer->setBackplateImage(kFirst, rendering::BackplateType::Flat);
    EXPECT_TRUE(renderer->needsRender());
    // Neither another type nor hiding and showing again starts a second download while the first
    // is still held, so the count stays at 1 through these three calls.
    renderer->setBackplateImage(kFirst, rendering::BackplateType::Panorama);
    renderer->setBackplateImage("", rendering::BackplateType::Flat);
    renderer->setBackplateImage(kFirst, rendering::BackplateType::Flat);
    EXPECT_EQ(http->requestCount(), 1u) << "one download for one URL";
    EXPECT_EQ(renderer->backplateUrl(), kFirst);
}

TEST_F(BackgroundImagesTest, AFailedDownloadMayBeAskedForAgain) {
    // One row per kind of picture, so that both go through the same sequence of failures. The
    // lambdas capture nothing and so convert to the plain function pointer `ask`.
    struct Kind {
        const char* what;
        std::string url;
        std::string other;
        void (*ask)(FloorplanRenderer&, const std::string&);
    };
    const Kind kinds[] = {
        {"backplate", "https://pictures.test/plate.png", "https://pictures.test/plate2.png",
         [](FloorplanRenderer& r, const std::string& url) {
             r.setBackplateImage(url, rendering::BackplateType::Flat);
         }},
        {"environment", "https://pictures.test/room.png", "https://pictures.test/room2.png",
         [](FloorplanRenderer& r, const std::string& url) { r.loadEnvironment(url); }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // The HTTP double is shared by both rounds and its count keeps growing, so each round
        // counts from where it started.
        const size_t before = http->requestCount();
        const auto requests = [&] { return http->requestCount() - before; };
        kind.ask(*renderer, kind.url);
        kind.ask(*renderer, kind.url);
        ASSERT_EQ(http->heldFor(kind.url).size(), 1u) << "one download while it runs";
        http->fail(http->heldFor(kind.url)[0]);
        EXPECT_EQ(requests(), 1u) << "a failure is not repeated by itself";

        kind.ask(*renderer, kind.url);
        ASSERT_EQ(http->heldFor(kind.url).size(), 1u) << "asked again, fetched again";
        // The transfer succeeds but the body cannot be decoded, which has to free the URL for
        // another try just as a failed transfer does.
        http->answer(http->heldFor(kind.url)[0], ScriptedHttp::Reply::success("<html>"));
        kind.ask(*renderer, kind.url);
        ASSERT_EQ(http->heldFor(kind.url).size(), 1u) << "nor is a reply that is no picture";
        http->answer(http->heldFor(kind.url)[0],
                     ScriptedHttp::Reply::success(test::pngFile(2, 2, {0, 1, 0, 1})));
        renderer->render();
        kind.ask(*renderer, kind.url);
        // The three are the first request, the one after the failure and the one after the
        // unreadable reply. Asking again once the picture has arrived adds none.
        EXPECT_EQ(requests(), 3u) << "a picture that came is not fetched again";

        // A failure of a URL that is no longer the one asked for changes nothing.
        kind.ask(*renderer, kind.other);
        kind.ask(*renderer, kind.url);
        ASSERT_EQ(http->heldFor(kind.other).size(), 1u);
        http->fail(http->heldFor(kind.other)[0]);
        kind.ask(*renderer, kind.url);
        EXPECT_EQ(requests(), 5u);
        ASSERT_EQ(http->heldFor(kind.url).size(), 1u);
        http->answer(http->heldFor(kind.url)[0],
                     ScriptedHttp::Reply::success(test::pngFile(2, 2, {0, 1, 0, 1})));
    }
    // Both pictures came after their retries.
    EXPECT_TRUE(test::pixelNear(environmentTexel(), {0, 255, 0, 255}, 1));
    renderer->render();
    EXPECT_TRUE(test::pixelNear(pixel(readPixels(), kSize / 2, kSize / 2), {0, 255, 0, 255}, 2));
}

/// A PNG file of `columns` x `rows` pixels, each the colour that `colourAt` gives its place.
template <class ColourAt>
std::vector<uint8_t> pictureFile(int columns, int rows, ColourAt colourAt) {
    // Four channels of one byte, row by row from y = 0, the top of the picture. In a picture 4
    // wide, x = 1, y = 2 starts at byte (2 * 4 + 1) * 4 = 36.
    util::Image image(columns, rows, 4);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const std::array<uint8_t, 4> c = colourAt(x, y);
            std::copy(c.begin(), c.end(), &image.pixels[(y * columns + x) * 4]);
        }
    }
    return image.encodePng();
}

constexpr std::array<uint8_t, 4> kRed{255, 0, 0, 255};
constexpr std::array<uint8_t, 4> kBlue{0, 0, 255, 255};

TEST_F(BackgroundImagesTest, AFlatBackplateIsUpright) {
    // Red above blue.
    http->serve(kFirst, ScriptedHttp::Reply::success(
                            pictureFile(4, 4, [](int, int y) { return y < 2 ? kRed : kBlue; })));
    renderer->setBackplateImage(kFirst, rendering::BackplateType::Flat);
    renderer->render();
    const util::Image picture = readPixels();
    savePicture(picture);
    // Row 4 lies just inside the top edge and row kSize - 5 equally far from the bottom one, well
    // away from the seam between the colours. A picture drawn upside down would swap the two
    // results.
    EXPECT_TRUE(test::pixelNear(pixel(picture, kSize / 2, 4), {255, 0, 0, 255}, 2));
    EXPECT_TRUE(test::pixelNear(pixel(picture, kSize / 2, kSize - 5), {0, 0, 255, 255}, 2));

    // Hidden by an empty URL, shown again by the same one without a download.
    renderer->setBackplateImage("", rendering::BackplateType::Flat);
    renderer->render();
    EXPECT_FALSE(test::pixelNear(pixel(readPixels(), kSize / 2, 4), {255, 0, 0, 255}, 2));
    renderer->setBackplateImage(kFirst, rendering::BackplateType::Flat);
    renderer->render();
    EXPECT_TRUE(test::pixelNear(pixel(readPixels(), kSize / 2, 4), {255, 0, 0, 255}, 2));
    EXPECT_EQ(http->requestCount(), 1u);
}

TEST_F(BackgroundImagesTest, APanoramaTurnsWithTheCameraButDoesNotMoveWithIt) {
    // Eight bands of colour around the horizon.
    http->serve(kFirst, ScriptedHttp::Reply::success(pictureFile(64, 32, [](int x, int) {
                    // Integer division makes steps: columns 0 to 7 give 0, columns 8 to 15 give
                    // 32, and the last eight give 7 * 32 = 224. Green runs the other way, so
                    // neighbouring bands differ in two channels.
                    const uint8_t band = static_cast<uint8_t>(x / 8 * 32);
                    return std::array<uint8_t, 4>{band, static_cast<uint8_t>(255 - band), 128, 255};
                })));
    renderer->setBackplateImage(kFirst, rendering::BackplateType::Panorama);
    renderer->render();
    const util::Image ahead = readPixels();
    savePicture(ahead, ".ahead");

    {
        // The inner block releases the scene lock before render() is called.
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->camera()->translate({3, 1, -7});
    }
    renderer->render();
    const util::Image moved = readPixels();
    // Exact equality is meant: the camera's position must not enter the panorama's lookup at all,
    // so not even rounding may differ.
    EXPECT_TRUE(moved.pixels == ahead.pixels) << "as if infinitely far away";

    {
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->camera()->rotate(90, {0, 1, 0});
    }
    renderer->render();
    const util::Image turned = readPixels();
    savePicture(turned, ".turned");
    const auto before = pixel(ahead, kSize / 2, kSize / 2);
    const auto after = pixel(turned, kSize / 2, kSize / 2);
    // A quarter turn is 16 of the 64 columns, or two bands. Red then changes by 64, or by 192
    // where the bands wrap around, so the limit of 40 also rejects a turn of a single band, which
    // gives 32.
    EXPECT_GT(std::abs(before[0] - after[0]), 40) << "a quarter turn shows another band";
}

}  // namespace
}  // namespace kv::viewer
