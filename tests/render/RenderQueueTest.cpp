#include "render/RenderQueue.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>
#include <utility>

#include "models/gltf/ViewBuilding.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/PrimitiveBinder.h"
#include "scene/Light.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/LogCapture.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using scenegraph::CutSectionRole;
using scenegraph::Node;
using util::Vec3;
using util::Vec4;

constexpr int kCentre = test::GlTest::kSize / 2;
constexpr float kAmbient = 14.0f / 15;  // the Model program's ambient factor, facing the camera

std::shared_ptr<gltf::Mesh> facingSquare(const Vec4& colour, float z = 0, float half = 1) {
    return test::meshOf({test::square(-half, -half, half, half, z, test::commonMaterial(colour))});
}

/// What the Model program shows of an unlit surface facing the camera under white ambient light.
std::array<int, 4> ambientColour(const Vec4& colour) {
    return test::toBytes(colour.x * kAmbient, colour.y * kAmbient, colour.z * kAmbient, colour.w);
}

TEST(RenderQueueFiling, SortsPrimitivesIntoTheirLists) {
    test::RenderScene scene;
    auto& queue = *scene.queue;
    scene.graph.addNode(std::make_shared<Node>("empty"));

    gltf::Primitive bare = test::square(0, 0, 1, 1, 0, nullptr);
    auto withoutRecord = std::make_shared<gltf::Material>();
    auto half = test::commonMaterial({1, 1, 1, 1});
    half->khrMaterialsCommon->transparency = 0.5f;
    auto shadowOnly = test::commonMaterial({1, 1, 1, 1});
    shadowOnly->khrMaterialsCommon->shadowOnly = true;
    scene.add(
        {test::meshOf({bare, test::square(0, 0, 1, 1, 0, withoutRecord),
                       test::square(0, 0, 1, 1, 0, half), test::square(0, 0, 1, 1, 0, shadowOnly),
                       test::square(0, 0, 1, 1, 0, test::commonMaterial({1, 1, 1, 1}))})});
    // A primitive without a material is drawn with the default one, opaque.
    EXPECT_EQ(queue.opaqueCount(), 2u);
    EXPECT_EQ(queue.transparentCount(), 2u);
    EXPECT_EQ(queue.cutSectionCount(), 0u);

    // Cut-section nodes are filed whatever their material.
    auto solid = std::make_shared<Node>("cutSection_");
    solid->cutSectionRole = CutSectionRole::Solid;
    solid->setGltfNode(test::meshNode({test::meshOf({bare, bare})}));
    scene.graph.addNode(solid);
    EXPECT_EQ(queue.cutSectionCount(), 2u);

    // The debug listing shows the opaque and transparent entries in their order, not the cut.
    {
        test::LogCapture log(util::LogLevel::Debug);
        queue.dump();
        EXPECT_THAT(log.texts(),
                    ::testing::ElementsAre(
                        "RenderQueue: size=4", "    opaque:", "        node primitive=0",
                        "        node primitive=4", "    transparant:", "        node primitive=2",
                        "        node primitive=3"));
    }

    scene.graph.removeNode(solid);
    EXPECT_EQ(queue.cutSectionCount(), 0u);
    EXPECT_EQ(queue.opaqueCount(), 2u);

    // A cut-out is drawn whole or not at all, so it stays opaque even when it is see-through.
    auto cutOut = test::commonMaterial({1, 1, 1, 0.5f});
    cutOut->alphaMode = gltf::AlphaMode::MASK;
    scene.add({test::meshOf({test::square(0, 0, 1, 1, 0, cutOut)})});
    EXPECT_EQ(queue.opaqueCount(), 3u);
    EXPECT_EQ(queue.transparentCount(), 2u);
}

class RenderQueueDrawing : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        program = std::make_shared<ModelShaderProgram>();
        program->use();
        program->setLights(scene.camera, {1, 1, 1}, {}, nullptr);
    }

    void frame() {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene.update();
        scene.queue->render(scene.camera, program, false, false);
    }

    util::Image draw(const std::string& name = "") {
        frame();
        util::Image picture = readPixels();
        savePicture(picture, name);
        return picture;
    }

    test::RenderScene scene;
    std::shared_ptr<ModelShaderProgram> program;
};

TEST_F(RenderQueueDrawing, BindsABufferForTheUseMadeOfIt) {
    // One view holds the four positions and then the six indices; its target says vertices.
    const float positions[] = {-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    std::vector<uint8_t> bytes(sizeof positions + sizeof indices);
    std::memcpy(bytes.data(), positions, sizeof positions);
    std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
    const auto view = gltf::viewOfValues(bytes, gltf::kArrayBuffer);
    const auto accessor = [&view](int offset, int componentType, int count,
                                  gltf::AccessorType type) {
        return gltf::makeAccessor(view, {componentType, type, count, offset});
    };
    gltf::Primitive primitive;
    primitive.attributes["POSITION"] = accessor(0, gltf::kFloat, 4, gltf::AccessorType::VEC3);
    primitive.indices =
        accessor(sizeof positions, gltf::kUnsignedShort, 6, gltf::AccessorType::SCALAR);
    primitive.material = test::commonMaterial({0, 1, 0, 1});
    scene.add({test::meshOf({primitive})});

    const util::Image picture = draw();
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), ambientColour({0, 1, 0, 1}), 2));
}

// Pictures upload within the budget of a frame: an entry whose pictures do not fit waits, undrawn,
// for a later frame, which the queue asks for; the first upload of a frame goes whatever its size.
// A texture without a decoded picture leaves its material in its plain colour.
TEST_F(RenderQueueDrawing, UploadsPicturesWithinTheBudgetOfAFrame) {
    constexpr size_t kPicture = 16 * 16 * 4;
    const float lefts[] = {-1.6f, -0.8f, 0.1f, 0.9f};
    const int columns[] = {9, 24, 40, 55};  // the middles of the four squares
    const Vec4 colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    const auto addSquare = [&](int i, const std::shared_ptr<gltf::Texture>& texture,
                               const Vec4& diffuse) {
        auto material = test::commonMaterial(diffuse);
        material->khrMaterialsCommon->diffuseTexture.texture = texture;
        scene.add(
            {test::meshOf({test::square(lefts[i], -0.3f, lefts[i] + 0.7f, 0.3f, 0, material)})});
    };
    for (int i = 0; i < 3; ++i) {
        addSquare(i, test::pictureTexture(test::pngFile(16, 16, colours[i])), {1, 1, 1, 1});
    }
    addSquare(3, test::pictureTexture({1, 2, 3}), {1, 1, 0, 1});
    const auto textured = [&](const util::Image& picture) {
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            if (!test::pixelNear(pixel(picture, columns[i], kCentre), {0, 0, 0, 0}, 0)) ++count;
        }
        return count;
    };

    scene.queue->beginFrame(2 * kPicture);
    const util::Image first = draw("first");
    EXPECT_EQ(textured(first), 2);
    EXPECT_TRUE(scene.queue->wantsAnotherFrame());
    EXPECT_TRUE(test::pixelNear(pixel(first, columns[3], kCentre), ambientColour({1, 1, 0, 1}), 2));

    scene.queue->beginFrame(kPicture / 2);
    EXPECT_EQ(textured(draw("second")), 3);
    EXPECT_TRUE(scene.queue->wantsAnotherFrame());  // for the shadows of what came in
    scene.queue->beginFrame(2 * kPicture);
    draw();
    EXPECT_FALSE(scene.queue->wantsAnotherFrame());
}

// A material read from a metallic-roughness block shows its picture through the derived common
// record as well: the frame counts that picture once, and takes two such materials within a
// budget of two pictures.
TEST_F(RenderQueueDrawing, APictureShownTwiceByAMaterialCountsOnce) {
    constexpr size_t kPicture = 16 * 16 * 4;
    for (const float left : {-1.6f, 0.1f}) {
        auto material = test::commonMaterial({1, 1, 1, 1});
        const auto texture = test::pictureTexture(test::pngFile(16, 16, {0, 1, 0, 1}));
        material->khrMaterialsCommon->diffuseTexture.texture = texture;
        material->pbrMetallicRoughness.emplace().baseColorTexture.texture = texture;
        scene.add({test::meshOf({test::square(left, -0.3f, left + 0.7f, 0.3f, 0, material)})});
    }
    scene.queue->beginFrame(2 * kPicture);
    const util::Image picture = draw();
    for (const int column : {9, 40}) {
        EXPECT_FALSE(test::pixelNear(pixel(picture, column, kCentre), {0, 0, 0, 0}, 0)) << column;
    }
}

TEST_F(RenderQueueDrawing, SkipsWhatCannotBeDrawnAndWhatIsHidden) {
    gltf::Primitive noPosition = test::square(-1, -1, 1, 1, 0, test::commonMaterial({1, 0, 0, 1}));
    noPosition.attributes.erase("POSITION");
    scene.add({test::meshOf({noPosition})});
    auto hidden = scene.add({facingSquare({0, 0, 1, 1})});
    hidden->ownVisible = false;
    hidden->markDirty();
    const util::Image picture = draw();
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), {0, 0, 0, 0}, 0));
}

// A program that did not link has no vertex inputs: the queue draws nothing with it, and no GL
// call of the draw is refused.
TEST_F(RenderQueueDrawing, AProgramThatDidNotLinkDrawsNothing) {
    class Unlinked : public ShaderProgram {
    public:
        Unlinked() : ShaderProgram("#version 100\nvoid main() {}", "not a shader") {}
        void setCamera(const std::shared_ptr<scenegraph::Camera>&) override {}
        bool bindPrimitive(RenderEntry& entry, SharedTextureCache&,
                           SharedBufferCache& buffers) override {
            return PrimitiveBinder::bindAttributes(entry, *entry.primitive(), buffers, inputs);
        }
        VertexInputs inputs;
    };
    scene.add({facingSquare({0, 0, 1, 1})});
    const auto unlinked = std::make_shared<Unlinked>();
    ASSERT_FALSE(unlinked->isLinked());
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.update();
    scene.queue->render(scene.camera, unlinked, false, false);
    EXPECT_TRUE(test::pixelNear(pixel(readPixels(), kCentre, kCentre), {0, 0, 0, 0}, 0));
}

// Seen through a mirror, the winding turns: the outside must still face the camera.
TEST_F(RenderQueueDrawing, AMirroredNodeShowsItsOutside) {
    auto red = test::commonMaterial({1, 0, 0, 1});
    auto blue = test::commonMaterial({0, 0, 1, 1});
    // The near square faces the camera, the far one away from it: a box seen from outside.
    auto box = test::meshOf(
        {test::square(-1, -1, 1, 1, 0.5f, red), test::square(-1, -1, 1, 1, -0.5f, blue, true)});
    scene.add({box}, util::Mat4::scaling({-1, 1, 1}));
    const util::Image picture = draw();
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), ambientColour({1, 0, 0, 1}), 2));
    GLint frontFace = 0;
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(frontFace, GL_CCW);
}

TEST_F(RenderQueueDrawing, APrimitiveWithoutMaterialIsPlainWhite) {
    scene.add({test::meshOf({test::square(-1, -1, 1, 1, 0, nullptr)})});
    const util::Image picture = draw();
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), ambientColour({1, 1, 1, 1}), 2));
}

// Coplanar faces cover each other by the order of drawing, so that order must not depend on
// where the allocator put the materials. A material ranks by its first entry: the second
// material's one square is drawn after both squares of the first and shows. The first material
// has the higher address, so that an order by address would show it.
TEST_F(RenderQueueDrawing, CoplanarFacesCoverEachOtherInTheOrderOfFiling) {
    Vec4 firstColour(1, 0, 0, 1);
    Vec4 secondColour(0, 0, 1, 1);
    auto first = test::commonMaterial(firstColour);
    auto second = test::commonMaterial(secondColour);
    if (first.get() < second.get()) {
        std::swap(first, second);
        std::swap(firstColour, secondColour);
    }
    for (const auto& material : {first, second, first}) {
        scene.add({test::meshOf({test::square(-1, -1, 1, 1, 0, material)})});
    }
    const util::Image picture = draw();
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), ambientColour(secondColour), 2));
}

// The first draw of a texture with alpha marks its material transparent: every entry of that
// material, the one filed before as well as those filed after, is then drawn blended alike.
TEST_F(RenderQueueDrawing, EntriesFollowTheirMaterialIntoTheTransparentList) {
    const Vec4 texel(1, 0, 0, 0.5f);
    auto material = test::commonMaterial({1, 1, 1, 1});
    material->khrMaterialsCommon->diffuseTexture.texture =
        test::pictureTexture(test::pngFile(2, 2, texel));
    scene.add({test::meshOf({test::square(-1, -1, 0, 1, 0, material)})});
    draw(".first");
    EXPECT_TRUE(material->khrMaterialsCommon->transparent);
    scene.add({test::meshOf({test::square(0, -1, 1, 1, 0, material)})});
    const util::Image picture = draw();
    EXPECT_EQ(scene.queue->opaqueCount(), 0u);
    EXPECT_EQ(scene.queue->transparentCount(), 2u);
    const auto blended = test::toBytes(kAmbient * 0.5f, 0, 0, 0.25f);
    const auto left = pixel(picture, kCentre - 8, kCentre);
    const auto right = pixel(picture, kCentre + 8, kCentre);
    EXPECT_TRUE(test::pixelNear({left[0], left[1], left[2], 0}, {blended[0], 0, 0, 0}, 2));
    EXPECT_EQ(left, right);
}

// A part hidden by a cut-out of alpha 0 (the swap that hides a part) writes no depth: what lies
// behind it shows, also when the hidden part is drawn first. Opaque entries come by material
// address, so both materials live in one array, the hidden one first.
TEST_F(RenderQueueDrawing, AHiddenCutOutLeavesWhatIsBehindItVisible) {
    const Vec4 red(1, 0, 0, 1);
    for (const bool hidden : {false, true}) {
        auto materials = std::make_shared<std::array<gltf::Material, 2>>();
        const std::shared_ptr<gltf::Material> near(materials, &(*materials)[0]);
        const std::shared_ptr<gltf::Material> far(materials, &(*materials)[1]);
        near->khrMaterialsCommon.emplace().diffuse = {0, 1, 0, 1};
        if (hidden) {
            near->alphaMode = gltf::AlphaMode::MASK;
            near->khrMaterialsCommon->diffuse = {1, 1, 1, 0};
            near->khrMaterialsCommon->transparent = true;
        }
        far->khrMaterialsCommon.emplace().diffuse = red;
        test::RenderScene parts;
        parts.add({test::meshOf(
            {test::square(-1, -1, 1, 1, 0.5f, near), test::square(-1, -1, 1, 1, 0, far)})});
        EXPECT_EQ(parts.queue->opaqueCount(), 2u);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        parts.update();
        parts.queue->render(parts.camera, program, false, false);
        const auto p = pixel(readPixels(), kCentre, kCentre);
        EXPECT_TRUE(
            test::pixelNear(p, hidden ? ambientColour(red) : ambientColour({0, 1, 0, 1}), 2))
            << hidden;
    }
}

// Glass that arrives while the camera rests must still be blended far to near.
TEST_F(RenderQueueDrawing, GlassBlendsFarToNearAlsoWhenItArrivesLater) {
    const Vec4 nearGlass(1, 0, 0, 0.5f);
    const Vec4 farGlass(0, 0, 1, 0.5f);
    // The queue sorts by node position.
    scene.add({facingSquare(nearGlass)}, util::Mat4::translation({0, 0, 0.5f}));
    draw(".first");
    scene.add({facingSquare(farGlass)}, util::Mat4::translation({0, 0, -0.5f}));
    const util::Image picture = draw();

    const auto over = [](const Vec3& top, float alpha, const Vec3& below) {
        return top * alpha + below * (1 - alpha);
    };
    const Vec3 far = over(Vec3(farGlass.x, farGlass.y, farGlass.z) * kAmbient, 0.5f, {});
    const Vec3 both = over(Vec3(nearGlass.x, nearGlass.y, nearGlass.z) * kAmbient, 0.5f, far);
    const auto p = pixel(picture, kCentre, kCentre);
    EXPECT_TRUE(
        test::pixelNear({p[0], p[1], p[2], 0}, test::toBytes(both.x, both.y, both.z, 0), 2));
}

// The cap is drawn only inside the solid, where the cut opens it.
TEST_F(RenderQueueDrawing, ACutSolidIsCapped) {
    const float cut = 0.5f;
    scene.look({0, 4, 0.01f}, {0, 0, 0});
    const Vec4 wallColour(0.8f, 0.8f, 0.8f, 1);
    const Vec4 capColour(1, 0, 0, 1);
    const Vec4 floorColour(0, 0.5f, 0, 1);
    scene.add(
        {test::meshOf({test::floorSquare(-3, -3, 3, 3, 0, test::commonMaterial(floorColour))})});
    auto wall =
        scene.add({test::boxMesh({-1, 0.01f, -1}, {1, 1, 1}, test::commonMaterial(wallColour))});
    wall->setCutHeight(cut);
    auto solid = std::make_shared<Node>("cutSection_wall");
    solid->cutSectionRole = CutSectionRole::Solid;
    solid->setGltfNode(test::meshNode(
        {test::boxMesh({-1, 0.01f, -1}, {1, 1, 1}, test::commonMaterial({1, 1, 1, 1}))}));
    auto cap = std::make_shared<Node>("cap");
    cap->cutSectionRole = CutSectionRole::Cap;
    cap->setGltfNode(test::meshNode(
        {test::meshOf({test::floorSquare(-3, -3, 3, 3, cut, test::commonMaterial(capColour))})}));
    scene.graph.addNode(solid);
    scene.graph.addNode(cap);
    scene.graph.root->setCutHeight(cut);

    const util::Image picture = draw();
    // Looking down, the floor and the cap face the camera: normal (0, 0, 1) in camera space.
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), ambientColour(capColour), 2));
    EXPECT_TRUE(test::pixelNear(pixel(picture, 4, kCentre), ambientColour(floorColour), 2));
    GLboolean stencil = GL_TRUE;
    glGetBooleanv(GL_STENCIL_TEST, &stencil);
    EXPECT_FALSE(stencil);

    scene.queue->cutSectionEnabled = false;
    const util::Image open = draw(".open");
    EXPECT_TRUE(test::pixelNear(pixel(open, kCentre, kCentre), ambientColour(floorColour), 2));
}

/// The names of the live GL buffers, found by probing the low names.
std::set<GLuint> liveBuffers() {
    std::set<GLuint> names;
    for (GLuint name = 1; name < 256; ++name) {
        if (glIsBuffer(name)) names.insert(name);
    }
    return names;
}

TEST_F(RenderQueueDrawing, ReleasesTheObjectsOfRemovedNodesAtTheNextDraw) {
    const std::set<GLuint> before = liveBuffers();
    auto node = scene.add({facingSquare({1, 1, 1, 1})});
    draw();
    const std::set<GLuint> drawn = liveBuffers();
    EXPECT_EQ(drawn.size(), before.size() + 4);  // one for each view: three attributes, indices

    scene.graph.removeNode(node);
    EXPECT_EQ(scene.queue->opaqueCount(), 0u);
    EXPECT_EQ(liveBuffers(), drawn);
    draw();
    EXPECT_EQ(liveBuffers(), before);

    // Back before the next draw, it finds its old buffers again.
    scene.graph.addNode(node);
    draw();
    const std::set<GLuint> again = liveBuffers();
    scene.graph.removeNode(node);
    scene.graph.addNode(node);
    draw();
    EXPECT_EQ(liveBuffers(), again);

    // A release with no draw since the removal lets the node go too: a design set again and
    // again while no frame is drawn must not keep every earlier scene.
    scene.graph.removeNode(node);
    const std::weak_ptr<Node> removed = node;
    node.reset();
    scene.queue->releaseBuffers();
    EXPECT_TRUE(removed.expired());
    EXPECT_EQ(liveBuffers(), before);
}

// Downloads attach and drop models under the scene lock while the GL thread draws under it.
TEST_F(RenderQueueDrawing, TakesNodesFromAnotherThreadBetweenFrames) {
    auto layer = std::make_shared<Node>("furniture");
    scene.graph.addNode(layer);
    const auto model = test::meshNode({facingSquare({1, 0, 0, 1})});
    std::atomic<bool> done{false};
    std::thread downloads([&] {
        std::vector<std::shared_ptr<Node>> items;
        for (int i = 0; i < 200; ++i) {
            auto item = std::make_shared<Node>("item");
            scene.graph.addNode(item, layer);
            const auto lock = item->lockScene();
            item->setGltfNode(model);
            items.push_back(item);
            if (i % 3 == 0) scene.graph.removeNode(items[items.size() / 2]);
        }
        done = true;
    });
    int frames = 0;
    while (!done || frames < 5) {
        {
            const auto lock = scene.graph.lockScene();
            frame();
            ++frames;
        }
        // The time between frames, in which the downloads get the lock.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    downloads.join();
    const util::Image picture = draw();
    EXPECT_EQ(scene.queue->opaqueCount(), 200u - 67u);
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), ambientColour({1, 0, 0, 1}), 2));
}

TEST_F(RenderQueueDrawing, ANewContextGivesTheSamePicture) {
    auto texture = test::pictureTexture(test::pngFile(4, 4, {0.2f, 0.6f, 1, 1}));
    auto textured = test::commonMaterial({1, 1, 1, 1});
    textured->khrMaterialsCommon->diffuseTexture.texture = texture;
    scene.add({test::meshOf({test::square(-1, -1, 0, 1, 0, textured)})});
    scene.add({facingSquare({1, 0.5f, 0, 1}, 0.1f, 0.5f)});
    scene.add({facingSquare({0, 1, 0, 0.5f}, 0.3f, 0.4f)});
    const util::Image before = draw(".before");

    // The surface goes: the context is retired first, then the queue lets go of its objects.
    auto oldProgram = program;
    loseContext();
    scene.queue->releaseBuffers();
    program = std::make_shared<ModelShaderProgram>();
    program->use();
    program->setLights(scene.camera, {1, 1, 1}, {}, nullptr);
    const util::Image after = draw(".after");
    oldProgram.reset();  // dies in the new context: must delete nothing there
    EXPECT_TRUE(glIsProgram(program->name()));
    EXPECT_EQ(after.pixels, before.pixels);
    const util::Image again = draw(".again");
    EXPECT_EQ(again.pixels, before.pixels);
}

}  // namespace
}  // namespace kv::viewer::rendering
