// The sample flat, furnished from the sample catalogue, on real GL: how it looks in every style
// and view, and that the picture does not depend on how and when the answers come.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "assets/Item.h"
#include "documents/JsonProjectReader.h"
#include "documents/Kvml.h"
#include "export/ExternalChecks.h"
#include "export/SceneExport.h"
#include "foundation/File.h"
#include "models/gltf/AccessorData.h"
#include "models/gltf/GlTFParser.h"
#include "models/gltf/PictureDecoding.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/OffscreenTarget.h"
#include "scene/Camera.h"
#include "scene/OverviewCameraController.h"
#include "scene/Scenegraph.h"
#include "support/GlTest.h"
#include "support/Matchers.h"
#include "support/Paths.h"
#include "support/ProgressRecord.h"
#include "support/SampleCatalogue.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

using test::ProgressRecord;
using test::SampleCatalogue;
using test::ScriptedHttp;

constexpr int kWidth = 480;
constexpr int kHeight = 360;
constexpr int kGroundFloor = 101;

/// How the catalogue's answers come.
enum class Timing { AtOnce, Late, Reversed, OtherThreads, Offline, AllFailLate };

const char* name(Timing timing) {
    switch (timing) {
    case Timing::AtOnce: return "at once";
    case Timing::Late: return "late";
    case Timing::Reversed: return "reversed";
    case Timing::OtherThreads: return "from other threads";
    case Timing::Offline: return "offline";
    case Timing::AllFailLate: return "every answer a failure, late";
    }
    return "";
}

/// Shares of pixels that differ by more than a little in any channel.
double differingShare(const util::Image& a, const util::Image& b) {
    size_t differing = 0;
    for (size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > 8) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) / (a.pixels.size() / 4.0);
}

/// `a` with the pixels that differ from `b` by more than a little painted red.
util::Image differences(const util::Image& a, const util::Image& b) {
    util::Image marked = a;
    for (size_t i = 0; i + 3 < a.pixels.size(); i += 4) {
        for (size_t c = 0; c < 4; ++c) {
            if (std::abs(a.pixels[i + c] - b.pixels[i + c]) > 8) {
                marked.pixels[i] = 255;
                marked.pixels[i + 1] = marked.pixels[i + 2] = 0;
                break;
            }
        }
    }
    return marked;
}

class SampleFlatTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        project = engine::projectFromJsonFile(test::sourcePath("samples/flat.json"));
        ASSERT_TRUE(project);
        ASSERT_TRUE(project->findDesign(kGroundFloor));
        makeSurface();
    }

    void TearDown() override {
        rendering::gles20::Framebuffer::setDefaultName(0);
        surface.reset();
        GlTest::TearDown();
    }

    /// The window stands in as a target of the picture's size.
    void makeSurface() {
        surface = std::make_unique<rendering::gles20::OffscreenTarget>(kWidth, kHeight);
        ASSERT_TRUE(surface->isComplete());
        rendering::gles20::Framebuffer::setDefaultName(surface->framebuffer().name());
    }

    /// A renderer on a live surface showing the ground floor, its answers come as `timing` says;
    /// when this returns every answer has come.
    std::shared_ptr<FloorplanRenderer> show(Timing timing) {
        http = std::make_shared<ScriptedHttp>();
        if (timing == Timing::AtOnce) SampleCatalogue::serveAtOnce(*http);
        if (timing == Timing::Offline) http->goOffline();
        auto renderer = std::make_shared<FloorplanRenderer>(http);
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kWidth, kHeight);
        progress = std::make_shared<ProgressRecord>();
        renderer->setDesign(*project->findDesign(kGroundFloor), true, false,
                            ProgressRecord::into(progress));
        settle(timing);
        return renderer;
    }

    void settle(Timing timing) {
        switch (timing) {
        case Timing::Late:
            SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Arrival);
            break;
        case Timing::Reversed:
            SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Reversed);
            break;
        case Timing::OtherThreads: SampleCatalogue::answerHeldFromThreads(*http, 4); break;
        case Timing::AllFailLate:
            SampleCatalogue::answerHeld(*http, SampleCatalogue::Order::Arrival, true);
            break;
        default: break;
        }
    }

    /// Frames until the renderer asks for none, as the application draws; at most a few.
    void drawUntilQuiet(FloorplanRenderer& renderer) {
        for (int frame = 0; frame < 8 && renderer.needsRender(); ++frame) renderer.render();
        ASSERT_FALSE(renderer.needsRender()) << "still asks for frames";
    }

    util::Image picture(FloorplanRenderer& renderer) {
        drawUntilQuiet(renderer);
        surface->bind();
        return host::HeadlessGl::readPixels(0, 0, kWidth, kHeight);
    }

    /// Looks down on the plan from above its middle, fitted to it, at `tilt` degrees.
    static void overview(FloorplanRenderer& renderer, float tilt, float rotation) {
        auto controller = std::make_shared<scenegraph::OverviewCameraController>();
        controller->setFloorplanBounds(renderer.bounds());
        controller->setViewport(kWidth, kHeight);
        controller->reset();
        controller->setViewTilt(tilt);
        controller->setViewRotation(rotation);
        renderer.setCameraController(controller);
    }

    /// Stands in the living room at eye height by the kitchen door, looking across to the bay
    /// window, as the design's own living-room camera does.
    static void inside(FloorplanRenderer& renderer) {
        auto controller = std::make_shared<scenegraph::OverviewCameraController>();
        controller->setViewport(kWidth, kHeight);
        controller->setEyePosition({4.3f, 3.3f, 1.6f});
        controller->lookAlong({-0.6537f, -0.7505f, -0.0968f}, {0, -1});
        renderer.setCameraController(controller);
    }

    /// Where a world point lands on the last frame's picture: column, row from the top.
    static std::array<int, 2> onScreen(FloorplanRenderer& renderer, const util::Vec3& world) {
        const util::Vec4 clip = renderer.camera()->projection * renderer.camera()->view *
                                util::Vec4{world.x, world.y, world.z, 1};
        const float x = (clip.x / clip.w * 0.5f + 0.5f) * kWidth;
        const float y = (clip.y / clip.w * 0.5f + 0.5f) * kHeight;
        return {static_cast<int>(x), kHeight - 1 - static_cast<int>(y)};
    }

    std::array<int, 4> pixelAt(const util::Image& image, FloorplanRenderer& renderer,
                               const util::Vec3& world) {
        const auto [x, y] = onScreen(renderer, world);
        EXPECT_TRUE(x >= 0 && x < kWidth && y >= 0 && y < kHeight) << x << ", " << y;
        return pixel(image, std::clamp(x, 0, kWidth - 1), std::clamp(y, 0, kHeight - 1));
    }

    void expectBalancedProgress() {
        EXPECT_TRUE(progress->balanced(2)) << progress->done << "/" << progress->total;
    }

    std::unique_ptr<engine::Kvml> project;
    std::unique_ptr<rendering::gles20::OffscreenTarget> surface;
    std::shared_ptr<ScriptedHttp> http;
    std::shared_ptr<ProgressRecord> progress;
};

// World points of the plan: plan (x, y) metres at height h lies at (-x, h, -y).
/// On the centre line of the outer west wall, at the cut.
constexpr util::Vec3 kWestWallAtCut{0, 1.2f, -2.0f};
/// The hall's floor, where nothing stands.
constexpr util::Vec3 kHallFloor{-4.9f, 0, -6.3f};
/// The living room's oak floor by the bay, where nothing stands.
constexpr util::Vec3 kLivingRoomFloor{-2.2f, 0, -0.9f};
/// In the arched window at the middle of the bay (the curve's midpoint), and on the wall beside
/// above it, just under the ceiling.
constexpr util::Vec3 kArchedWindow{-2.8f, 1.4f, 0.8f};
constexpr util::Vec3 kBesideArchedWindow{-2.8f, 2.55f, 0.8f};

TEST_F(SampleFlatTest, EveryStyleFromAbove) {
    const auto renderer = show(Timing::AtOnce);
    expectBalancedProgress();
    overview(*renderer, 55, 20);
    // No style at all: the background alone.
    renderer->setRenderStyle(static_cast<RenderStyle>(6));
    const util::Image background = picture(*renderer);
    for (int style = 0; style < 6; ++style) {
        renderer->setRenderStyle(static_cast<RenderStyle>(style));
        renderer->markDirty();
        const util::Image image = picture(*renderer);
        savePicture(image, ".style" + std::to_string(style));
        const auto floor = pixelAt(image, *renderer, kHallFloor);
        SCOPED_TRACE(style);
        if (style == static_cast<int>(RenderStyle::AmbientOcclusion)) {
            // The occlusion alone, grey to white; below 3.0 there is none, and the background
            // shows.
            if (isEs3()) {
                EXPECT_EQ(floor[0], floor[1]);
                EXPECT_NE(image.pixels, background.pixels);
            } else {
                EXPECT_EQ(image.pixels, background.pixels);
            }
            continue;
        }
        EXPECT_EQ(floor[3], 255);
        if (style == static_cast<int>(RenderStyle::Normal)) {
            // The floor's normal is straight up, seen from above at 55 degrees: y and z of it in
            // the camera's frame are sin and cos of the tilt's complement.
            const float up = std::cos(55.0f * 3.14159265f / 180);
            const float towards = std::sin(55.0f * 3.14159265f / 180);
            EXPECT_TRUE(
                test::pixelNear(floor, test::toBytes(0.5f, (up + 1) / 2, (towards + 1) / 2), 6));
        }
    }
}

TEST_F(SampleFlatTest, CutAtWaistHeightWithXRayWalls) {
    const auto renderer = show(Timing::AtOnce);
    renderer->setCutSection(1.2f);
    renderer->setXRayWallsEnabled(true);
    overview(*renderer, 90, 0);
    util::Image image = picture(*renderer);
    savePicture(image, ".top");
    // The cap of a cut wall in the colour of the cut section: black.
    EXPECT_TRUE(test::pixelNear(pixelAt(image, *renderer, kWestWallAtCut), {0, 0, 0, 255}, 30));
    // The oak floor: a warm brown, lit.
    const auto oak = pixelAt(image, *renderer, kLivingRoomFloor);
    EXPECT_GT(oak[0], oak[1]);
    EXPECT_GT(oak[1], oak[2]);
    EXPECT_GT(oak[0], 100);
    // Straight down on the hall's floor: its normal points at the camera.
    renderer->setRenderStyle(RenderStyle::Normal);
    renderer->markDirty();
    image = picture(*renderer);
    EXPECT_TRUE(test::pixelNear(pixelAt(image, *renderer, kHallFloor), {128, 128, 255, 255}, 4));

    overview(*renderer, 40, 200);
    renderer->setRenderStyle(RenderStyle::Model);
    savePicture(picture(*renderer), ".cut");
    renderer->setCutSection(0);
    savePicture(picture(*renderer), ".xray");
}

TEST_F(SampleFlatTest, FromInside) {
    const auto renderer = show(Timing::AtOnce);
    inside(*renderer);
    renderer->setRenderStyle(static_cast<RenderStyle>(6));
    const util::Image background = picture(*renderer);
    renderer->setRenderStyle(RenderStyle::Model);
    renderer->markDirty();
    const util::Image image = picture(*renderer);
    savePicture(image, ".inside");
    // Through the arched window in the middle of the bay the background shows; above it, the
    // wall.
    EXPECT_EQ(pixelAt(image, *renderer, kArchedWindow),
              pixelAt(background, *renderer, kArchedWindow));
    EXPECT_NE(pixelAt(image, *renderer, kBesideArchedWindow),
              pixelAt(background, *renderer, kBesideArchedWindow));
}

TEST_F(SampleFlatTest, SamePictureHoweverTheAnswersCome) {
    util::Image reference;
    {
        const auto renderer = show(Timing::AtOnce);
        overview(*renderer, 50, 30);
        reference = picture(*renderer);
    }
    for (const Timing timing : {Timing::Late, Timing::Reversed, Timing::OtherThreads}) {
        SCOPED_TRACE(name(timing));
        const auto renderer = show(timing);
        expectBalancedProgress();
        overview(*renderer, 50, 30);
        const util::Image image = picture(*renderer);
        EXPECT_LT(differingShare(reference, image), 0.002);
        if (timing == Timing::OtherThreads) savePicture(image, ".threads");
    }
}

TEST_F(SampleFlatTest, EveryRequestFailing) {
    for (const Timing timing : {Timing::Offline, Timing::AllFailLate}) {
        SCOPED_TRACE(name(timing));
        const auto renderer = show(timing);
        expectBalancedProgress();
        overview(*renderer, 50, 30);
        const util::Image image = picture(*renderer);
        savePicture(image, timing == Timing::Offline ? ".offline" : ".late");
        // Walls and floors whose materials never came are still drawn, plain.
        EXPECT_EQ(pixelAt(image, *renderer, kHallFloor)[3], 255);
    }
}

TEST_F(SampleFlatTest, DrawnOnlyWhenAskedWhileAnswersArrive) {
    util::Image reference;
    {
        const auto renderer = show(Timing::AtOnce);
        overview(*renderer, 50, 30);
        reference = picture(*renderer);
    }
    http = std::make_shared<ScriptedHttp>();
    const auto renderer = std::make_shared<FloorplanRenderer>(http);
    renderer->onSurfaceCreated();
    renderer->onSurfaceChanged(kWidth, kHeight);
    renderer->setDesign(*project->findDesign(kGroundFloor), true, false, {});
    overview(*renderer, 50, 30);
    std::atomic<bool> answered{false};
    std::thread answering([&] {
        SampleCatalogue::answerHeldFromThreads(*http, 3);
        answered = true;
    });
    // The application's loop: a frame whenever one is asked for.
    while (!answered) {
        if (renderer->needsRender()) renderer->render();
        std::this_thread::yield();
    }
    answering.join();
    const util::Image image = picture(*renderer);
    EXPECT_LT(differingShare(reference, image), 0.002);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(renderer->needsRender());
}

TEST_F(SampleFlatTest, SamePictureAfterALostContext) {
    const auto renderer = show(Timing::AtOnce);
    overview(*renderer, 50, 30);
    const util::Image before = picture(*renderer);
    for (const bool destroyedFirst : {false, true}) {
        SCOPED_TRACE(destroyedFirst ? "destroyed, then created" : "created again");
        if (destroyedFirst) renderer->onSurfaceDestroyed();
        surface.reset();
        loseContext();
        makeSurface();
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kWidth, kHeight);
        EXPECT_LT(differingShare(before, picture(*renderer)), 0.001);
    }
}

}  // namespace
}  // namespace kv::viewer

namespace kv::viewer {
namespace {

/// The furniture item with the largest footprint: the bed.
std::shared_ptr<data::Item> largestFurniture(FloorplanRenderer& renderer) {
    const auto lock = renderer.scenegraph()->lockScene();
    std::shared_ptr<data::Item> largest;
    for (const auto& item : renderer.items()) {
        if (item->objectType != "furniture") continue;
        if (!largest || item->size.x * item->size.y > largest->size.x * largest->size.y) {
            largest = item;
        }
    }
    return largest;
}

TEST_F(SampleFlatTest, SelectionOutlinedInEveryStyle) {
    const auto renderer = show(Timing::AtOnce);
    overview(*renderer, 60, 10);
    const auto bed = largestFurniture(*renderer);
    ASSERT_TRUE(bed);
    for (const RenderStyle style : {RenderStyle::Model, RenderStyle::AmbientOcclusion}) {
        SCOPED_TRACE(static_cast<int>(style));
        renderer->setRenderStyle(style);
        renderer->selectItem(nullptr);
        renderer->markDirty();
        const util::Image plain = picture(*renderer);
        renderer->selectItem(bed);
        const util::Image selected = picture(*renderer);
        savePicture(selected, ".style" + std::to_string(static_cast<int>(style)));
        // The outline and the handle around the bed, and nothing else changed: a corner far from
        // it stays as it was.
        EXPECT_GT(differingShare(plain, selected), 0.002);
        EXPECT_LT(differingShare(plain, selected), 0.1);
        EXPECT_EQ(pixel(plain, 2, 2), pixel(selected, 2, 2));
    }
}

}  // namespace
}  // namespace kv::viewer

namespace kv::viewer {
namespace {

/// The furnished flat as a GLB container, with and without its furniture: a valid file that
/// another reader takes, the furniture adding what it draws.
/// What an export of the scene must hold: the triangles of every mesh where it is shown and the
/// world box of them all, as the scene has them.
struct ExportedGeometry {
    int triangles = 0;
    util::BoundingBox box;

    /// Walks `node` as the export does: the left-out layers and cut-section nodes are skipped.
    void add(const scenegraph::Node& node, const std::vector<const scenegraph::Node*>& leftOut) {
        if (std::find(leftOut.begin(), leftOut.end(), &node) != leftOut.end()) return;
        if (node.cutSectionRole != scenegraph::CutSectionRole::None) return;
        if (const auto& content = node.getGltfNode()) {
            for (const auto& mesh : content->meshes) {
                if (mesh) addMesh(*mesh, node.worldMatrix);
            }
        }
        for (const auto& child : node.getChildren()) add(*child, leftOut);
    }

    void addMesh(const gltf::Mesh& mesh, const util::Mat4& world) {
        for (const gltf::Primitive& primitive : mesh.primitives) {
            const auto position = primitive.attributes.find("POSITION");
            if (position == primitive.attributes.end() || !position->second) continue;
            const gltf::AccessorData positions(*position->second);
            for (int i = 0; i < positions.count(); ++i) {
                const util::Vec3 p = positions.vec3(i);
                box.extend(world.transformPoint(p));
            }
            if (primitive.mode != gltf::kTriangles) continue;
            triangles += (primitive.indices ? gltf::AccessorData(*primitive.indices).count()
                                            : positions.count()) /
                         3;
        }
    }
};

TEST_F(SampleFlatTest, ExportsTheSceneWithAndWithoutFurnitureAndDownscaling) {
    const auto renderer = show(Timing::AtOnce);
    renderer->scenegraph()->update(0);
    int triangles[2] = {0, 0};
    for (const bool furniture : {true, false}) {
        for (const bool downscale : {true, false}) {
            SCOPED_TRACE(std::string(furniture ? "furnished" : "bare") +
                         (downscale ? ", downscaled" : ""));
            SceneExportOptions options;
            options.includeFurniture = furniture;
            options.downscaleImages = downscale;
            options.writeSpecular = true;
            const FloorplanRenderer::Bytes glb = renderer->exportScene(options);
            ASSERT_GT(glb.size(), 1000u);
            // One file for each process: the two versions of GL run at once.
            const std::string path = test::outputPath(
                std::string("SampleFlat") + (furniture ? ".furnished" : ".bare") +
                (downscale ? ".small" : "") + (isEs3() ? ".es3" : ".es2") + ".glb");
            ASSERT_TRUE(util::writeFile(
                path, std::string_view(reinterpret_cast<const char*>(glb.data()), glb.size())));

            const auto report = test::validateGltf(path);
            KV_SKIP_UNLESS_INSTALLED(report, "The glTF validator");
            EXPECT_EQ(report->errors, 0) << report->text;

            ExportedGeometry expected;
            std::vector<const scenegraph::Node*> leftOut;
            if (!furniture) leftOut.push_back(renderer->furnitureNode().get());
            if (!renderer->ceilingsNode()->isVisible(false))
                leftOut.push_back(renderer->ceilingsNode().get());
            for (const auto& root : renderer->scenegraph()->root->getChildren()) {
                expected.add(*root, leftOut);
            }
            const auto read = test::readWithAssimp(path);
            KV_SKIP_UNLESS_INSTALLED(read, "assimp");
            ASSERT_TRUE(read->read) << read->text;
            EXPECT_EQ(read->triangles, expected.triangles);
            // assimp prints the corners with a few digits only.
            EXPECT_THAT(read->box.min, test::IsNear(expected.box.min, 1e-3f));
            EXPECT_THAT(read->box.max, test::IsNear(expected.box.max, 1e-3f));
            triangles[furniture] = read->triangles;
        }
    }
    // The furniture is most of the triangles.
    EXPECT_GT(triangles[1], triangles[0] + 1000);
}

/// Takes from every material below `node` the highlights, which glTF's metallic-roughness
/// description has no place for: the export writes the diffuse colour, texture and opacity only.
void dropHighlights(const scenegraph::Node& node) {
    if (const auto& content = node.getGltfNode()) {
        for (const auto& mesh : content->meshes) {
            for (const gltf::Primitive& primitive : mesh->primitives) {
                if (!primitive.material || !primitive.material->khrMaterialsCommon) continue;
                primitive.material->khrMaterialsCommon->specular = {0, 0, 0, 1};
                primitive.material->khrMaterialsCommon->shininess = 0;
            }
        }
    }
    for (const auto& child : node.getChildren()) dropHighlights(*child);
}

// Read back by our own reader, the export draws the scene's picture, but for what the file does
// not carry: the highlights of the materials (their specular colour and shininess), the cut (its
// height and the caps that close it), x-ray walls, a node's texture matrix, double-sided faces
// and texture wrap modes. The scene is drawn without highlights, cut or x-ray walls, and the
// rest must match.
TEST_F(SampleFlatTest, TheExportReadBackDrawsTheSamePicture) {
    const auto renderer = show(Timing::AtOnce);
    overview(*renderer, 55, 20);
    {
        const auto lock = renderer->scenegraph()->lockScene();
        dropHighlights(*renderer->scenegraph()->root);
    }
    renderer->markDirty();
    const util::Image original = picture(*renderer);
    savePicture(original, ".beforeExport");

    SceneExportOptions options;
    options.writeSpecular = true;
    util::BoundingBox bounds;
    const auto document = gltf::GlTFParser().parseBinary(renderer->exportScene(options), &bounds);
    ASSERT_TRUE(document && document->scene);
    gltf::decodePictures(*document, "the export");  // as the asset manager does
    {
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->floorplanNode()->ownVisible = false;
        renderer->floorplanNode()->markDirty();
        auto readBack = std::make_shared<scenegraph::Node>("readBack");
        renderer->scenegraph()->addNode(readBack);
        for (const auto& content : document->scene->nodes) {
            auto node = std::make_shared<scenegraph::Node>(content->name);
            node->localMatrix = content->matrix;
            node->ownMirrored = util::determinant(content->matrix.linear()) < 0;
            renderer->scenegraph()->addNode(node, readBack);
            node->setGltfNode(content);
        }
    }
    renderer->markDirty();
    const util::Image drawn = picture(*renderer);
    const std::string saved = savePicture(drawn, ".readBack");
    const double share = differingShare(original, drawn);
    EXPECT_LT(share, 0.01) << saved;
    if (share >= 0.01) savePicture(differences(original, drawn), ".readBackDifferences");
}

}  // namespace
}  // namespace kv::viewer
