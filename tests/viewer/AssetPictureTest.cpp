/*
 * Asks a `FloorplanRenderer` for pictures of single models and checks the size and the pixels of
 * the PNG that comes back. The models are mostly blocks built in memory, red above blue, so that
 * the colour at a pixel tells which part of the block is seen there. The fixture serves them by
 * URL and leaves other requests to the sample catalogue, so loading ends inside `renderAsset` and
 * one `render` then makes the picture. `ask` wraps these two steps and counts the callbacks, which
 * lets a test notice a missing or a second answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "assets/Endpoints.h"
#include "export/SceneExport.h"
#include "foundation/Image.h"
#include "models/gltf/Material.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "support/GlTest.h"
#include "support/GlbBuilder.h"
#include "support/GltfBuilder.h"
#include "support/SampleCatalogue.h"
#include "support/ScriptedHttp.h"
#include "viewer/AssetPicture.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

using Params = FloorplanRenderer::RenderAssetParams;

const std::string kModelUrl = "https://models.test/block.glb";

// Sets the colour in both the metallic-roughness and the common-materials block, so the two
// descriptions of the material agree.
std::shared_ptr<gltf::Material> plainMaterial(const std::string& name, const util::Vec4& colour) {
    auto material = std::make_shared<gltf::Material>();
    material->name = name;
    auto& pbr = material->pbrMetallicRoughness.emplace();
    pbr.baseColorFactor = {colour.x, colour.y, colour.z, colour.w};
    pbr.metallicFactor = 0;
    auto& common = material->khrMaterialsCommon.emplace();
    common.diffuse = colour;
    common.ambient = colour;
    return material;
}

/// A GLB of a block 1.5 wide (x, or `width`), 0.8 high (y, up, or `height`) and 0.5 deep (z, or
/// `depth`), standing on y = 0: a blue lower half "Base" and a red upper half "Top".
std::vector<uint8_t> blockModel(float width = 1.5f, float height = 0.8f, float depth = 0.5f) {
    // Both boxes are centred in x and z and meet at half the height: by default x runs from -0.75
    // to 0.75, "Base" from y = 0 to 0.4 and "Top" from 0.4 to 0.8.
    scenegraph::Scenegraph scene;
    auto node = std::make_shared<scenegraph::Node>("block");
    const float x = width / 2;
    const float y = height / 2;
    const float z = depth / 2;
    node->setGltfNode(test::meshNode(
        {test::boxMesh({-x, 0.0f, -z}, {x, y, z}, plainMaterial("Base", {0, 0, 1, 1})),
         test::boxMesh({-x, y, -z}, {x, height, z}, plainMaterial("Top", {1, 0, 0, 1}))},
        "block"));
    scene.addNode(node);
    return gltf::exportScene(scene, nullptr, nullptr, {});
}

/// Whether red or blue leads at a pixel; nothing where the picture is transparent.
std::optional<char> hue(const std::array<int, 4>& p) {
    // Transparency is tested first, since the colour of a clear pixel says nothing. The lead of 20
    // keeps greys from counting as a hue: (200, 50, 40) gives 'r', while white gives '?'. Green
    // plays no part.
    if (p[3] < 128) return std::nullopt;
    if (p[0] > p[2] + 20) return 'r';
    if (p[2] > p[0] + 20) return 'b';
    return '?';
}

class AssetPictureTest : public test::GlTest {
protected:
    // The catalogue's rule has a reply for whatever it is asked, a failure if need be, so this
    // client holds no request. Models that a test serves later still work, because a rule by URL
    // is looked up before it.
    void SetUp() override {
        GlTest::SetUp();
        http->serve(kModelUrl, test::ScriptedHttp::Reply::success(blockModel()));
        test::SampleCatalogue::serveAtOnce(*http);
        renderer = std::make_shared<FloorplanRenderer>(http);
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kSize, kSize);
    }

    /// Asks for the picture and draws the frame that makes it. The one answer of the call.
    struct Answer {
        // Counters instead of flags, so that a callback that runs twice shows.
        int images = 0;
        int errors = 0;
        util::Image picture;
        std::string error;
    };
    // The callbacks share ownership of the answer, so one that runs in a later frame, after `ask`
    // has returned, still writes to a live object that the test can see.
    std::shared_ptr<Answer> ask(const Params& params) {
        auto answer = std::make_shared<Answer>();
        renderer->renderAsset(
            params,
            [answer](FloorplanRenderer::Bytes png) {
                ++answer->images;
                answer->picture = util::Image(png);
            },
            [answer](std::string message) {
                ++answer->errors;
                answer->error = std::move(message);
            });
        renderer->render();
        return answer;
    }

    // View 0 looks from the top, 1 from the front and 2 in perspective. As the sizes below show,
    // scale 0 stands for a default: 3 in the orthographic views and 1 in perspective.
    static Params block(int view, int scale = 0, int border = 0) {
        Params params;
        params.modelUrl = kModelUrl;
        params.view = view;
        params.scale = scale;
        params.border = border;
        return params;
    }

    std::shared_ptr<test::ScriptedHttp> http = std::make_shared<test::ScriptedHttp>();
    std::shared_ptr<FloorplanRenderer> renderer;
};

// The front view at scale 2 with border 5 is 1.5 x 100 x 2 + 2 x 5 = 310 wide and 0.8 x 100 x 2 +
// 10 = 170 high. The top view at scale 0 with border 10 is 1.5 x 100 x 3 + 20 = 470 by 0.5 x 100 x
// 3 + 20 = 170. The perspective picture is a square of 270 x scale, and its border of 9 adds
// nothing.
TEST_F(AssetPictureTest, PicturesHaveTheSizeOfTheirViewAndScale) {
    struct Case {
        int view, scale, border, width, height;
    };
    // Orthographic: 100 x scale pixels a metre plus the border on each side; the front view is as
    // high as the block, the top view as deep.
    for (const Case& c :
         {Case{2, 0, 0, 270, 270}, Case{2, 2, 9, 540, 540}, Case{0, 0, 10, 470, 170},
          Case{1, 1, 0, 150, 80}, Case{1, 2, 5, 310, 170}}) {
        const auto answer = ask(block(c.view, c.scale, c.border));
        ASSERT_EQ(answer->images, 1) << answer->error;
        EXPECT_EQ(answer->errors, 0);
        EXPECT_EQ(answer->picture.width, c.width) << c.view << " " << c.scale;
        EXPECT_EQ(answer->picture.height, c.height) << c.view << " " << c.scale;
        EXPECT_EQ(answer->picture.channels, 4);
    }
}

TEST_F(AssetPictureTest, OrthographicSidesAreTheTruncatedMetresTimesHundredTimesScale) {
    // In single precision 0.21 x 100 x 3 is 63, while 0.21 x 300 is 62.999996.
    const std::string url = "https://models.test/narrow.glb";
    http->serve(url, test::ScriptedHttp::Reply::success(blockModel(0.21f)));
    Params params = block(1, 0, 4);
    params.modelUrl = url;
    const auto answer = ask(params);
    ASSERT_EQ(answer->images, 1) << answer->error;
    // Sides are truncated, not rounded, so multiplying by 300 in one step would lose a pixel and
    // give 62 + 8.
    EXPECT_EQ(answer->picture.width, 63 + 8);
    EXPECT_EQ(answer->picture.height, 240 + 8) << "the height has the standing turn in it";
}

TEST_F(AssetPictureTest, TheStandingTurnIsAnExactQuarter) {
    // 2 m x 100 x 3 is 600 pixels; a turn through the float nearest to pi / 2 gives 599.
    const std::string url = "https://models.test/tall.glb";
    http->serve(url, test::ScriptedHttp::Reply::success(blockModel(1.5f, 2.0f, 0.5f)));
    // Only the front view shows the 2 m height and so depends on the turn; the top view shows the
    // depth, 0.5 x 300 = 150.
    for (const int view : {1, 0}) {
        Params params = block(view);
        params.modelUrl = url;
        const auto answer = ask(params);
        ASSERT_EQ(answer->images, 1) << answer->error;
        EXPECT_EQ(answer->picture.width, 450);
        EXPECT_EQ(answer->picture.height, view == 1 ? 600 : 150) << view;
    }
}

TEST_F(AssetPictureTest, ALargeModelIsDrawnWhole) {
    // A sofa modelled in centimetres: the far plane must reach past it.
    const std::string sofa = "https://models.test/sofa.glb";
    http->serve(sofa, test::ScriptedHttp::Reply::success(blockModel(200, 90, 95)));
    Params params = block(2);
    params.modelUrl = sofa;
    const auto perspective = ask(params);
    ASSERT_EQ(perspective->images, 1) << perspective->error;
    savePicture(perspective->picture, ".sofa");
    std::string column;
    // Samples the middle column of the 270 pixel picture from the top down, one letter for every
    // tenth row, with '.' for clear. The first 'r' before the last 'b' then means red above blue,
    // and the string itself is printed when a check fails.
    for (int y = 0; y < perspective->picture.height; y += 10) {
        column += hue(pixel(perspective->picture, 135, y)).value_or('.');
    }
    EXPECT_NE(column.find('r'), std::string::npos) << column;
    EXPECT_NE(column.find('b'), std::string::npos) << column;
    EXPECT_LT(column.find('r'), column.rfind('b')) << column;

    // A column 40 m high seen from above, by an eye that would otherwise stand inside it.
    const std::string column40 = "https://models.test/column.glb";
    http->serve(column40, test::ScriptedHttp::Reply::success(blockModel(1, 40, 0.5f)));
    // Scale 1 gives 100 pixels a metre, so the 1 m by 0.5 m top becomes 100 x 50.
    params = block(0, 1);
    params.modelUrl = column40;
    const auto top = ask(params);
    ASSERT_EQ(top->images, 1) << top->error;
    EXPECT_EQ(top->picture.width, 100);
    EXPECT_EQ(top->picture.height, 50);
    EXPECT_EQ(hue(pixel(top->picture, 50, 25)), 'r');
}

TEST_F(AssetPictureTest, RenderToImageDrawsAPrivateSceneByItsStyle) {
    // A red square filling the middle half of a 32 x 16 picture, seen straight on.
    AssetRenderContext context;
    auto square = std::make_shared<scenegraph::Node>("square");
    square->setGltfNode(test::meshNode({test::boxMesh({-0.5f, -0.25f, -0.1f}, {0.5f, 0.25f, 0.1f},
                                                      plainMaterial("Red", {1, 0, 0, 1}))}));
    context.scenegraph->addNode(square);
    context.scenegraph->addNode(context.camera);
    auto light = std::make_shared<scenegraph::Light>("light", util::Vec4(0, 0, 1, 0),
                                                     util::Vec4(0.45f, 0.45f, 0.45f, 1));
    // The light is a child of the camera, so the camera has to be in the scene before it. It is
    // also entered in `lights`, the context's own list.
    context.scenegraph->addNode(light, context.camera);
    context.lights.push_back(light);
    // Two units across 32 pixels make 16 pixels a unit. The square of 1 x 0.5 therefore covers
    // columns 8 to 24 and rows 4 to 12, which has (16, 8) inside it and (2, 2) outside.
    context.camera->setOrthographic(-1, 1, -0.5f, 0.5f, 0.02f, 200);
    context.camera->translate({0, 0, 10});
    context.scenegraph->update(0);
    context.width = 32;
    context.height = 16;
    // The same scene is drawn twice with only the style changed. Style 0 shows the red square;
    // style 3 must still give a valid picture of the same size, but with its middle clear.
    for (const int style : {0, 3}) {
        context.renderStyle = style;
        std::string failure;
        const util::Image picture(renderToImage(*renderer, context, failure));
        ASSERT_TRUE(picture.valid) << failure;
        EXPECT_EQ(picture.width, 32);
        EXPECT_EQ(picture.height, 16);
        EXPECT_EQ(picture.channels, 4);
        EXPECT_EQ(hue(pixel(picture, 16, 8)), style == 0 ? std::optional<char>('r') : std::nullopt)
            << style;
        EXPECT_EQ(hue(pixel(picture, 2, 2)), std::nullopt) << "clear around it";
    }
}

TEST_F(AssetPictureTest, TheModelStandsUprightInEveryView) {
    // Front: red over blue, filling the picture to its border.
    auto front = ask(block(1, 1, 10));
    ASSERT_EQ(front->images, 1) << front->error;
    savePicture(front->picture, ".front");
    // The picture is 150 + 20 wide and 80 + 20 high, so the block fills rows 10 to 90 and changes
    // colour at row 50. Rows 20 and h - 20 = 80 are each 10 pixels inside it, and column 4 lies in
    // the border.
    const int w = front->picture.width;
    const int h = front->picture.height;
    EXPECT_EQ(hue(pixel(front->picture, w / 2, 20)), 'r');
    EXPECT_EQ(hue(pixel(front->picture, w / 2, h - 20)), 'b');
    EXPECT_EQ(hue(pixel(front->picture, 4, h / 2)), std::nullopt) << "the border stays clear";

    // Top: only the red top is seen.
    auto top = ask(block(0, 1, 0));
    ASSERT_EQ(top->images, 1) << top->error;
    savePicture(top->picture, ".top");
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{top->picture.width / 2, 25},
                               std::pair{top->picture.width - 10, top->picture.height - 10}}) {
        EXPECT_EQ(hue(pixel(top->picture, x, y)), 'r') << x << "," << y;
    }

    // Perspective, from above and the side: red above blue in the middle column.
    auto perspective = ask(block(2));
    ASSERT_EQ(perspective->images, 1) << perspective->error;
    savePicture(perspective->picture, ".perspective");
    // -1 means not seen. Both checks below are needed, since without any red a blue pixel in any
    // row would already be greater than -1.
    int firstRed = -1;
    int lastBlue = -1;
    for (int y = 0; y < perspective->picture.height; ++y) {
        const auto colour = hue(pixel(perspective->picture, 135, y));
        if (colour == 'r' && firstRed < 0) firstRed = y;
        if (colour == 'b') lastBlue = y;
    }
    EXPECT_GE(firstRed, 0);
    EXPECT_GT(lastBlue, firstRed);
    EXPECT_EQ(hue(pixel(perspective->picture, 2, 2)), std::nullopt);
}

// A glTF 1.0 file of two roots: an empty first one, and a second that holds a red square in the
// z-up floor plane, drawn by a technique of the file's own; and a glTF 2.0 square without a
// material. Both must be seen, the one in its technique's colour, the other white.
TEST_F(AssetPictureTest, RealShapedModelsOfOtherToolsAreDrawn) {
    // Two triangles that make up the unit square from (0, 0) to (1, 1): 6 corners of 3 floats of 4
    // bytes are the 72 bytes that both files declare.
    const float corners[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
    const auto* raw = reinterpret_cast<const uint8_t*>(corners);
    const std::vector<uint8_t> body(raw, raw + sizeof corners);
    // Version 1.0 keeps its objects in maps and refers to them by name, where version 2.0 below
    // uses arrays and indices. The empty "frame" comes first among the roots, so a reader that
    // took only the first would draw nothing.
    const std::string versionOne = R"({"asset": {"version": "1.0"},
        "buffers": {"binary_glTF": {"byteLength": 72}},
        "bufferViews": {"v": {"buffer": "binary_glTF", "byteLength": 72}},
        "accessors": {"p": {"bufferView": "v", "componentType": 5126, "count": 6, "type": "VEC3",
                            "min": [0, 0, 0], "max": [1, 1, 0]}},
        "materials": {"red": {"technique": "t0", "values": {"diffuse": [1, 0, 0, 1]}}},
        "meshes": {"m": {"primitives": [{"attributes": {"POSITION": "p"}, "material": "red"}]}},
        "nodes": {"frame": {}, "square": {"meshes": ["m"]}},
        "scenes": {"s": {"nodes": ["frame", "square"]}}, "scene": "s"})";
    const std::string versionTwo = R"({"asset": {"version": "2.0"},
        "buffers": [{"byteLength": 72}], "bufferViews": [{"buffer": 0, "byteLength": 72}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 6, "type": "VEC3",
                       "min": [0, 0, 0], "max": [1, 1, 0]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}],
        "nodes": [{"mesh": 0}], "scenes": [{"nodes": [0]}], "scene": 0})";
    for (const auto& [file, bytes] : {std::pair{"one", test::makeGlb(versionOne, body, 1)},
                                      {"two", test::makeGlb(versionTwo, body)}}) {
        const std::string url = std::string("https://models.test/") + file + ".glb";
        http->serve(url, test::ScriptedHttp::Reply::success(bytes));
        Params params;
        params.modelUrl = url;
        params.view = 2;
        auto answer = ask(params);
        ASSERT_EQ(answer->images, 1) << file << ": " << answer->error;
        savePicture(answer->picture, std::string(".") + file);
        int red = 0;
        int white = 0;
        double sumX = 0;
        double sumY = 0;
        for (int y = 0; y < answer->picture.height; ++y) {
            for (int x = 0; x < answer->picture.width; ++x) {
                const auto p = pixel(answer->picture, x, y);
                // Clear pixels must not enter the sums, or the mean would be pulled to the middle
                // of the picture whatever was drawn.
                if (p[3] < 128) continue;
                if (p[0] > 100 && p[1] < 30 && p[2] < 30) ++red;
                if (p[0] > 100 && p[1] > 100 && p[2] > 100) ++white;
                sumX += x;
                sumY += y;
            }
        }
        const int seen = std::string(file) == "one" ? red : white;
        EXPECT_GT(seen, 1000) << file;
        // The square does not stand on the origin; the camera looks at its middle all the same.
        const double side = answer->picture.width;
        // The mean position of the drawn pixels has to be within a twentieth of the side from the
        // middle. The sums take in every opaque pixel but are divided by those of the expected
        // colour, so many pixels of another colour also move the result. `std::max` avoids a
        // division by zero, because the failed check above does not end the test.
        EXPECT_NEAR(sumX / std::max(seen, 1), side / 2, side / 20) << file;
        EXPECT_NEAR(sumY / std::max(seen, 1), side / 2, side / 20) << file;
    }
}

TEST_F(AssetPictureTest, ASwapReplacesTheMaterialOfItsName) {
    Params params = block(1, 1);
    // The second swap names no material of the model and must neither fail the picture nor change
    // the other half.
    params.materialSwaps = {{"Top", "3102"}, {"Nothing of that name", "3101"}};
    const auto answer = ask(params);
    ASSERT_EQ(answer->images, 1) << answer->error;
    savePicture(answer->picture, ".swapped");
    // Velvet teal: green and blue well above red.
    const auto p = pixel(answer->picture, answer->picture.width / 2, 10);
    EXPECT_GT(p[1], p[0] + 20);
    EXPECT_GT(p[2], p[0] + 20);
    EXPECT_EQ(hue(pixel(answer->picture, answer->picture.width / 2, answer->picture.height - 10)),
              'b');
    EXPECT_TRUE(http->heldFor(engine::materialBaseUrl + "/gltf/2.0/3102.glb").empty());
}

TEST_F(AssetPictureTest, SwapIdsAreMadeSafeForTheirUrl) {
    Params params = block(1, 1);
    // The slashes of the first id must arrive as %2F, which keeps the whole id one segment of the
    // path. The catalogue refuses a URL with two dots and answers with a failure, so the test also
    // shows that a swap that cannot be loaded does not prevent the picture.
    params.materialSwaps = {{"Top", "../../private/key"}, {"Base", ".."}};
    const auto answer = ask(params);
    ASSERT_EQ(answer->images, 1) << answer->error;
    size_t swapRequests = 0;
    for (const std::string& url : http->urls()) {
        // Skips URLs that do not begin with the base of the materials.
        if (url.rfind(engine::materialBaseUrl, 0) != 0) continue;
        ++swapRequests;
        EXPECT_EQ(url, engine::materialBaseUrl + "/gltf/2.0/..%2F..%2Fprivate%2Fkey.glb");
    }
    EXPECT_EQ(swapRequests, 1u) << "an id of dots alone asks nothing";
}

TEST_F(AssetPictureTest, TheFrameThatDrawsThePictureIsUnharmed) {
    auto node = std::make_shared<scenegraph::Node>("block");
    node->setGltfNode(test::meshNode(
        {test::boxMesh({-1, 0, -1}, {1, 2, 1}, plainMaterial("Red", {1, 0, 0, 1}))}));
    // Gives the renderer's own scene something to show, so that a change to it or to its frame
    // would alter the pixels.
    renderer->scenegraph()->addNode(node, renderer->floorplanNode());
    renderer->camera()->translate({0.5f, 1, 5});
    renderer->render();
    const util::Image before = readPixels();
    const auto answer = ask(block(2));  // drawn at the start of this frame
    ASSERT_EQ(answer->images, 1);
    // Read after the frame in which `ask` had the picture made. The bytes must match exactly, so
    // state left behind by the picture, such as its size or camera, would show.
    const util::Image after = readPixels();
    EXPECT_TRUE(after.pixels == before.pixels);
}

TEST_F(AssetPictureTest, EveryCallEndsInExactlyOneAnswer) {
    // Two ways to have no model: a reply whose body is not a GLB, and a request that fails. Both
    // must give the same message.
    http->serve("https://models.test/broken.glb", test::ScriptedHttp::Reply::success("no model"));
    http->serve("https://models.test/missing.glb", test::ScriptedHttp::Reply::failure());
    struct Case {
        const char* what;
        Params params;
        // Null where the test fixes only that an error comes, not its wording.
        const char* error;
    };
    Params negativeScale = block(1, -1);
    Params negativeBorder = block(1, 1, -2);
    Params broken = block(1);
    broken.modelUrl = "https://models.test/broken.glb";
    Params missing = block(1);
    missing.modelUrl = "https://models.test/missing.glb";
    // 1.5 x 100 x 1000 would be 150000 pixels wide.
    Params huge = block(1, 1000);
    // 270 x this scale is 1004 beyond what an int holds.
    Params wrapping = block(2, 15907290);
    Params unknownId;
    unknownId.assetId = "nosuch";
    for (const Case& c :
         {Case{"negative scale", negativeScale, nullptr},
          Case{"negative border", negativeBorder, nullptr},
          Case{"broken model", broken, "Failed to load 3d model"},
          Case{"missing model", missing, "Failed to load 3d model"},
          Case{"too large", huge, nullptr}, Case{"too large to count", wrapping, nullptr},
          Case{"unknown id", unknownId, "Could not find asset information"}}) {
        const auto answer = ask(c.params);
        // A second frame, so that an answer given late or twice is counted before the checks.
        renderer->render();
        EXPECT_EQ(answer->images, 0) << c.what;
        EXPECT_EQ(answer->errors, 1) << c.what;
        if (c.error) {
            EXPECT_EQ(answer->error, c.error) << c.what;
        }
    }
}

TEST_F(AssetPictureTest, APictureOfTheCatalogueById) {
    Params params;
    // Gives an id instead of a URL, so the renderer must find the model through the catalogue. The
    // test states no size for it and asks only for a picture that is not empty.
    params.assetId = "0a653aa8ef55d5ca";
    params.view = 1;
    const auto answer = ask(params);
    ASSERT_EQ(answer->images, 1) << answer->error;
    EXPECT_GT(answer->picture.width, 0);
}

TEST_F(AssetPictureTest, ARendererGoneBeforeTheAnswerMakesNoPicture) {
    // Replaces the fixture's client by one without rules, so the model's request stays held and
    // the renderer can go while it is pending. The new client counts from 0, which makes this
    // request ticket 0.
    http = std::make_shared<test::ScriptedHttp>();
    renderer = std::make_shared<FloorplanRenderer>(http);
    int answers = 0;
    renderer->renderAsset(
        block(1), [&](FloorplanRenderer::Bytes) { ++answers; }, [&](std::string) { ++answers; });
    ASSERT_EQ(http->held().size(), 1u);
    renderer.reset();
    // Runs the callback that the loader left with the client, now that the renderer is gone. It
    // must neither touch the renderer nor call the test's callbacks, so this is the one case here
    // in which a call ends without an answer.
    http->answer(0, test::ScriptedHttp::Reply::success(blockModel()));
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace kv::viewer
