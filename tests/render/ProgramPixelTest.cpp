// Pixels of small scenes, held against values worked out from each program's formulas.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "render/gl/Framebuffer.h"
#include "render/programs/DepthShaderProgram.h"
#include "render/programs/MetallicRoughnessFactorShaderProgram.h"
#include "render/programs/MetallicRoughnessShaderProgram.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/NormalDepthShaderProgram.h"
#include "render/programs/NormalShaderProgram.h"
#include "scene/Light.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using scenegraph::Light;
using util::Vec3;
using util::Vec4;

// When the size is even, this pixel starts at the middle line, so its centre lies half a pixel
// right of and below the camera's axis.
constexpr int kCentre = test::GlTest::kSize / 2;
constexpr float kTolerance = 2;  // in 8-bit steps: mediump, and rounding of the target

/// The camera-space point of pixel (x, y from the top) on the plane 3 units in front of the
/// camera, for the scene's 60 degree square camera.
Vec3 pointOnPlane(int x, int y) {
    // The half pixel moves from the corner to the centre of the pixel, where a fragment is shaded.
    // Rows count from the top while y grows upwards, hence the turned sign. Half the visible
    // height at distance 3 is 3 * tan(30°), about 1.73, and the square picture lets x use the same
    // extent.
    const float size = test::GlTest::kSize;
    const float ndcX = (x + 0.5f) / size * 2 - 1;
    const float ndcY = 1 - (y + 0.5f) / size * 2;
    const float halfHeight = 3 * std::tan(static_cast<float>(util::kPi / 6));
    return {ndcX * halfHeight, ndcY * halfHeight, -3};
}

/// The window depth of a point at `distance` in front of the scene's camera.
float windowDepth(const scenegraph::Camera& camera, float distance) {
    // Dividing by w gives a depth from -1 at the near plane to 1 at the far plane. GL's default
    // depth range maps that to 0 to 1, so the result can be compared with what a shader sees as
    // its window depth.
    const Vec4 clip = camera.projection * Vec4(0, 0, -distance, 1);
    return (clip.z / clip.w + 1) / 2;
}

// Alpha carries the coarsest part of the depth and red the finest, each byte being worth 1/256 of
// the next. For example {0, 0, 128, 127} gives 127/255 + 128/255/256 = 0.5, and alpha 255 with the
// rest 0 gives 1.
float unpackDepth(const std::array<int, 4>& p) {
    return p[0] / 255.0f / (256.0f * 256 * 256) + p[1] / 255.0f / (256.0f * 256) +
           p[2] / 255.0f / 256 + p[3] / 255.0f;
}

// GoogleTest builds a new fixture object for each test, so a scene filled by one test never
// reaches another. The tests put squares into the scene, set up a program, call draw() and compare
// single pixels with numbers worked out on the CPU.
class ProgramPixels : public test::GlTest {
protected:
    /// Draws the queue with `program` on a transparent black target and keeps the picture.
    util::Image draw(const std::shared_ptr<ShaderProgram>& program, const std::string& name = "") {
        // A pixel that no fragment reaches keeps exactly {0, 0, 0, 0}, which is why the tests for
        // dropped fragments can use a tolerance of 0. Depth and stencil are cleared too, so that a
        // test drawing several times starts each picture from the same state.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        scene.queue->render(scene.camera, program, false, false);
        util::Image picture = readPixels();
        savePicture(picture, name);
        return picture;
    }

    // Adds the light to the scene graph and updates the scene before returning. Tests call it
    // inside the argument list of setLights(), so the update is finished when setLights() starts.
    // They pass a w of 0 with a unit vector that points from the surface towards the light.
    std::shared_ptr<Light> light(const Vec4& position, const Vec4& colour) {
        auto node = std::make_shared<Light>("light", position, colour);
        scene.graph.addNode(node);
        scene.update();
        return node;
    }

    test::RenderScene scene;
};

TEST_F(ProgramPixels, ModelShadesWithAmbientDiffuseAndSpecularLight) {
    auto material = test::commonMaterial({0.8f, 0.4f, 0.2f, 1});
    auto& common = *material->khrMaterialsCommon;
    common.specular = {0.2f, 0.3f, 0.4f, 1};
    common.shininess = 20;
    scene.add({test::meshOf({test::square(-2, -2, 2, 2, 0, material)})});
    const Vec3 direction = util::normalize(Vec3(0.3f, 0.2f, 1));
    const Vec3 colour(0.5f, 0.6f, 0.4f);
    const Vec3 ambient(0.3f, 0.2f, 0.1f);
    auto program = std::make_shared<ModelShaderProgram>();
    // GL writes uniforms to the program in use, so use() comes before the setters here and in the
    // tests below.
    program->use();
    program->setViewport(0, 0, kSize, kSize);
    program->setLights(scene.camera, ambient, {light({direction, 0}, {colour, 1})}, nullptr);
    const util::Image picture = draw(program);

    // The camera looks down -z unturned, so camera space is world space moved.
    for (const auto& [x, y] : {std::pair{kCentre, kCentre}, std::pair{10, 50}}) {
        // The inputs of the scene are repeated here by hand: m is the material's colour, and the
        // exponent 20 below is its shininess. Changing one side without the other breaks the
        // comparison.
        const Vec3 m(0.8f, 0.4f, 0.2f);
        const Vec3 n(0, 0, 1);
        // The light is directional, so this factor, about 0.94, is the same at both pixels. Just
        // the view vector, and with it the highlight, differs between them. A highlight computed
        // from one fixed view direction would therefore miss at (10, 50).
        const float lambda = util::dot(direction, n);
        // The camera sits at the origin of camera space, so the negated surface point is the
        // vector towards the viewer.
        const Vec3 h = util::normalize(direction + util::normalize(-pointOnPlane(x, y)));
        const float s = std::pow(util::dot(h, n), 20.0f);
        // The highlight is scaled by lambda as well as by its own power. Near the centre red comes
        // to about 0.224 ambient + 0.376 diffuse + 0.070 specular = 0.67, a byte value near 171.
        const Vec3 c = ambient * m * (14.0f / 15) + colour * m * lambda +
                       Vec3(0.2f, 0.3f, 0.4f) * colour * (lambda * s);
        EXPECT_TRUE(test::pixelNear(pixel(picture, x, y), test::toBytes(c.x, c.y, c.z), kTolerance))
            << x << ", " << y;
    }
}

/// A common material of colour (0.5, 1, 1) over a texture of two texels, sampled nearest: the left
/// half opaque orange, the right half fully transparent.
std::shared_ptr<gltf::Material> halvesMaterial() {
    // Four bytes make a texel, so index 7 is the alpha of the second one. Its colour stays orange,
    // and a program that ignored alpha would show it.
    util::Image halves(2, 1, Vec4(1, 0.5f, 0, 1));
    halves.pixels[7] = 0;
    auto texture = test::pictureTexture(halves.encodePng());
    texture->sampler = std::make_shared<gltf::Sampler>();
    texture->sampler->minFilter = texture->sampler->magFilter = GL_NEAREST;
    // Multiplied with orange (1, 0.5, 0) this gives (0.5, 0.5, 0): red is halved by the material
    // and green by the texture, so leaving out either factor changes the result.
    auto material = test::commonMaterial({0.5f, 1, 1, 1});
    material->khrMaterialsCommon->diffuseTexture.texture = texture;
    return material;
}

TEST_F(ProgramPixels, ModelMultipliesTheTextureAndDropsWhatIsAlmostClear) {
    auto material = halvesMaterial();
    // The square is wider than the view, which reaches about 1.73 units to each side at this
    // distance. The seam between the texels runs down the middle of the picture, with pixel 16 on
    // its left and pixel 48 on its right.
    scene.add({test::meshOf({test::square(-4, -4, 4, 4, 0, material)})});
    auto program = std::make_shared<ModelShaderProgram>();
    program->use();
    // With white ambient light and no other lights, the result is the surface colour times the
    // ambient factor: 0.5 * 14/15 = 0.467, or byte 119.
    program->setLights(scene.camera, {1, 1, 1}, {}, nullptr);
    const util::Image picture = draw(program);

    const float ambientFactor = 14.0f / 15;
    EXPECT_TRUE(test::pixelNear(pixel(picture, 16, kCentre),
                                test::toBytes(0.5f * ambientFactor, 0.5f * ambientFactor, 0),
                                kTolerance));
    EXPECT_TRUE(test::pixelNear(pixel(picture, 48, kCentre), {0, 0, 0, 0}, 0));
    // The texture has alpha, so the program marked the material for the transparent list.
    EXPECT_TRUE(material->khrMaterialsCommon->transparent);
}

// Positions and texture coordinates share one view, the normals have another: the coordinates
// must be read from their own buffer, through the link's texture transform.
TEST_F(ProgramPixels, ModelReadsInterleavedCoordinatesThroughTheTextureTransform) {
    auto material = halvesMaterial();
    // A u of 0.25 becomes 0.75, the clear texel. A u of 0.75 becomes 1.25, which glTF's default
    // repeat wrapping takes back to 0.25, the orange one.
    material->khrMaterialsCommon->diffuseTexture.offset = {0.5f, 0};  // swaps the halves

    // Each vertex is x, y, z, u, v: five floats, 20 bytes. The corners must stay in the order that
    // the indices of the square below expect, as the primitive keeps its indices and normals and
    // has just two attributes replaced.
    const std::vector<float> interleaved = {-4, -4, 0, 0, 0, 4,  -4, 0, 1, 0,
                                            4,  4,  0, 1, 1, -4, 4,  0, 0, 1};
    gltf::Primitive primitive = test::square(-4, -4, 4, 4, 0, material);
    const auto shared = test::floatAccessor(interleaved, 5);
    const auto view = shared->bufferView;
    view->byteStride = 20;
    for (const auto& [semantic, offset, type] :
         {std::tuple{"POSITION", 0, gltf::AccessorType::VEC3},
          std::tuple{"TEXCOORD_0", 12, gltf::AccessorType::VEC2}}) {
        // Both copies point into the one view and differ in offset and type. The coordinates start
        // after three floats, at byte 12, so those of vertex 2 are read at 2 * 20 + 12 = 52.
        // Reading them with the offset of the positions would give x and y instead.
        auto accessor = std::make_shared<gltf::Accessor>(*shared);
        accessor->byteOffset = offset;
        accessor->byteStride = 20;
        accessor->count = 4;
        accessor->type = type;
        primitive.attributes[semantic] = accessor;
    }
    scene.add({test::meshOf({primitive})});
    auto program = std::make_shared<ModelShaderProgram>();
    program->use();
    program->setLights(scene.camera, {1, 1, 1}, {}, nullptr);
    const util::Image picture = draw(program);

    const float ambientFactor = 14.0f / 15;
    // The halves have changed places compared with the test above: clear on the left, orange on
    // the right. Ignoring the offset would fail both checks.
    EXPECT_TRUE(test::pixelNear(pixel(picture, 16, kCentre), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(test::pixelNear(pixel(picture, 48, kCentre),
                                test::toBytes(0.5f * ambientFactor, 0.5f * ambientFactor, 0),
                                kTolerance));
}

/// The metallic-roughness formulas for one directional light, without environment or occlusion.
Vec3 metallicRoughnessColour(const Vec3& base, float metallic, float roughness, const Vec3& n,
                             const Vec3& v, const Vec3& l) {
    const auto saturate = [](float x) { return std::fmin(std::fmax(x, 0.0f), 1.0f); };
    const float inversePi = 0.31830988618f;
    // A metal has no diffuse part. Base 0.8 with metallic 0.3 leaves 0.56 here, and the specular
    // colour below becomes 0.04 * 0.7 + 0.8 * 0.3 = 0.268.
    const Vec3 diffuse = base * (1 - metallic);
    // The lower bound keeps alpha2 above zero. With roughness 0 and the half vector along the
    // normal, d would be 0 and the highlight 0 / 0.
    const float r = std::fmin(std::fmax(roughness, 0.04f), 1.0f);
    const Vec3 specular = Vec3(0.04f, 0.04f, 0.04f) * (1 - metallic) + base * metallic;
    const Vec3 h = util::normalize(l + v);
    const float nl = saturate(util::dot(n, l));
    const float nv = saturate(util::dot(n, v));
    const float nh = saturate(util::dot(n, h));
    const float lh = saturate(util::dot(l, h));
    const float alpha2 = r * r * r * r;
    const Vec3 one(1, 1, 1);
    const Vec3 fresnel = specular + (one - specular) * std::exp2((-5.55473f * lh - 6.98316f) * lh);
    // This is the Smith term already divided by 4 * nl * nv, so the sum below multiplies by g *
    // ggx without a further division. The floor matters when nl and nv are both 0, where the
    // divisor would vanish.
    const float g = 0.5f / std::fmax(nl * std::sqrt(alpha2 + (1 - alpha2) * nv * nv) +
                                         nv * std::sqrt(alpha2 + (1 - alpha2) * nl * nl),
                                     1e-6f);
    const float d = nh * nh * (alpha2 - 1) + 1;
    const float ggx = inversePi * alpha2 / (d * d);
    // The light's colour is not a parameter: the formula holds for a white light, which is what
    // the tests pass. The last term of the sum is a constant ambient share that does not depend on
    // the light and is present even with an empty ambient colour.
    const Vec3 irradiance = Vec3(2.5f, 2.5f, 2.5f) * nl;
    const Vec3 sum = irradiance * diffuse * inversePi + irradiance * fresnel * (g * ggx) +
                     Vec3(0.3f, 0.3f, 0.3f) * diffuse * inversePi;
    // The sum is linear light and the picture holds encoded values, so 0.5 becomes about 0.73. The
    // encoding stretches dark values, and small errors there grow with it.
    const auto gamma = [](float x) { return std::pow(x, 1 / 2.2f); };
    return {gamma(sum.x), gamma(sum.y), gamma(sum.z)};
}

TEST_F(ProgramPixels, MetallicRoughnessFollowsItsLightingModel) {
    // The common record is white while the block has its own colour, so a program that took its
    // colour from the common record would come out too bright.
    auto material = test::commonMaterial({1, 1, 1, 1});
    material->pbrMetallicRoughness.emplace();
    material->pbrMetallicRoughness->baseColorFactor = {0.8f, 0.4f, 0.2f, 1};
    material->pbrMetallicRoughness->metallicFactor = 0.3f;
    material->pbrMetallicRoughness->roughnessFactor = 0.6f;
    scene.add({test::meshOf({test::square(-2, -2, 2, 2, 0, material)})});
    const Vec3 direction = util::normalize(Vec3(-0.4f, 0.3f, 1));
    auto program = std::make_shared<MetallicRoughnessShaderProgram>();
    program->use();
    program->setViewport(0, 0, kSize, kSize);
    program->setLights(scene.camera, {}, {light({direction, 0}, {1, 1, 1, 1})}, nullptr, 0, true);
    const util::Image picture = draw(program);

    for (const auto& [x, y] : {std::pair{kCentre, kCentre}, std::pair{8, 20}}) {
        const Vec3 v = util::normalize(-pointOnPlane(x, y));
        const Vec3 c =
            metallicRoughnessColour({0.8f, 0.4f, 0.2f}, 0.3f, 0.6f, {0, 0, 1}, v, direction);
        EXPECT_TRUE(test::pixelNear(pixel(picture, x, y), test::toBytes(c.x, c.y, c.z), 3))
            << x << ", " << y;
    }
}

TEST_F(ProgramPixels, MetallicRoughnessMakesABlockFromTheCommonRecord) {
    auto material = test::commonMaterial({0.2f, 0.6f, 0.4f, 1});
    scene.add({test::meshOf({test::square(-2, -2, 2, 2, 0, material)})});
    auto program = std::make_shared<MetallicRoughnessShaderProgram>();
    program->use();
    program->setLights(scene.camera, {}, {light({0, 0, 1, 0}, {1, 1, 1, 1})}, nullptr, 0, true);
    const util::Image picture = draw(program);

    // The material started without a block, so drawing has to have filled it in. ASSERT stops the
    // test here if not, because the lines below read through the optional.
    ASSERT_TRUE(material->pbrMetallicRoughness);
    EXPECT_EQ(material->pbrMetallicRoughness->metallicFactor, 0);
    EXPECT_EQ(material->pbrMetallicRoughness->roughnessFactor, 1);
    const Vec3 c =
        metallicRoughnessColour({0.2f, 0.6f, 0.4f}, 0, 1, {0, 0, 1},
                                util::normalize(-pointOnPlane(kCentre, kCentre)), {0, 0, 1});
    EXPECT_TRUE(test::pixelNear(pixel(picture, kCentre, kCentre), test::toBytes(c.x, c.y, c.z), 3));
}

// COLOR_0 multiplies the material colour: as normalized bytes on the left square, as floats
// without alpha on the right one. A primitive without it keeps its own colour.
TEST_F(ProgramPixels, VertexColoursMultiplyTheMaterial) {
    // Blue is 0.5 so that multiplying can be told from replacing: the cyan square must show blue
    // at half strength, not full.
    const auto material = test::commonMaterial({1, 1, 0.5f, 1});
    gltf::Primitive bytes = test::square(-2, -1, 0, 1, 0, material);
    // Four floats take 16 bytes, the same as four vertices of four bytes. The accessor keeps its
    // four components while its component type, count and data are exchanged below.
    auto colours = test::floatAccessor({0, 0, 0, 0}, 4);
    colours->componentType = gltf::kUnsignedByte;
    // Normalized bytes reach the shader as 0 to 1, so 255 means 1.
    colours->normalized = true;
    colours->count = 4;
    colours->bufferView->buffer->data = {255, 0, 0, 255, 255, 0, 0, 255,
                                         255, 0, 0, 255, 255, 0, 0, 255};
    colours->bufferView->byteLength = 16;
    bytes.attributes["COLOR_0"] = colours;
    gltf::Primitive floats = test::square(0, -1, 2, 1, 0, material);
    // Three components per vertex: GL fills the missing fourth component of an attribute with 1,
    // which leaves the colour opaque.
    floats.attributes["COLOR_0"] = test::floatAccessor({0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}, 3);
    // The square without colours is listed after the two that have them, with the same material,
    // so a vertex colour left over from an earlier draw would tint it.
    scene.add({test::meshOf({bytes, floats, test::square(-1, -3, 1, -1.2f, 0, material)})});
    auto program = std::make_shared<ModelShaderProgram>();
    program->use();
    program->setLights(scene.camera, {1, 1, 1}, {}, nullptr);
    const util::Image picture = draw(program);
    const float a = 14.0f / 15;
    EXPECT_TRUE(test::pixelNear(pixel(picture, 24, kCentre), test::toBytes(a, 0, 0), kTolerance));
    EXPECT_TRUE(
        test::pixelNear(pixel(picture, 40, kCentre), test::toBytes(0, a, a * 0.5f), kTolerance));
    EXPECT_TRUE(
        test::pixelNear(pixel(picture, kCentre, 58), test::toBytes(a, a, a * 0.5f), kTolerance));
}

// A cut-out (alpha mode mask) with cutoff 0.7 over a texture whose left half has alpha 0.8 and
// right half 0.6: every program drops the right half, the depth programs included, and the
// shading ones draw the left half whole. Without the mask the inspection programs would keep both.
TEST_F(ProgramPixels, EveryProgramCutsOutBelowTheCutoff) {
    // As bytes the two alphas are 204 and 153, and the cutoff of 0.7 lies between them at 178.5.
    util::Image halves(2, 1, Vec4(1, 1, 1, 0.8f));
    halves.pixels[7] = static_cast<uint8_t>(0.6f * 255);
    auto texture = test::pictureTexture(halves.encodePng());
    texture->sampler = std::make_shared<gltf::Sampler>();
    texture->sampler->minFilter = texture->sampler->magFilter = GL_NEAREST;
    auto material = test::commonMaterial({1, 1, 1, 1});
    material->alphaMode = gltf::AlphaMode::MASK;
    material->alphaCutoff = 0.7f;
    material->khrMaterialsCommon->diffuseTexture.texture = texture;
    scene.add({test::meshOf({test::square(-4, -4, 4, 4, 0, material)})});

    const auto model = std::make_shared<ModelShaderProgram>();
    model->use();
    model->setLights(scene.camera, {1, 1, 1}, {}, nullptr);
    const auto metallicRoughness = std::make_shared<MetallicRoughnessShaderProgram>();
    metallicRoughness->use();
    metallicRoughness->setLights(scene.camera, {1, 1, 1}, {}, nullptr, 0, true);
    const std::pair<const char*, std::shared_ptr<ShaderProgram>> programs[] = {
        {"model", model},
        {"metallic-roughness", metallicRoughness},
        {"factor", std::make_shared<MetallicRoughnessFactorShaderProgram>()},
        {"normal", std::make_shared<NormalShaderProgram>(false)},
        {"depth", std::make_shared<DepthShaderProgram>()},
    };
    for (const auto& [name, program] : programs) {
        const util::Image picture = draw(program, std::string(".") + name);
        // The inspection programs need not write full alpha, as the depth program keeps the coarse
        // part of the depth there. Being above 0 is enough to show that the fragment was drawn.
        EXPECT_GT(pixel(picture, 16, kCentre)[3], 0) << name;
        if (program == model || program == metallicRoughness) {
            // Passing the texture's alpha through would give 204 here. What survives the cutoff
            // has to be fully opaque.
            EXPECT_EQ(pixel(picture, 16, kCentre)[3], 255) << name << " draws a cut-out whole";
        }
        EXPECT_TRUE(test::pixelNear(pixel(picture, 48, kCentre), {0, 0, 0, 0}, 0)) << name;
    }
}

TEST_F(ProgramPixels, FactorShowsRoughnessInGreenAndMetallicInBlue) {
    auto withBlock = test::commonMaterial({1, 1, 1, 1});
    withBlock->pbrMetallicRoughness.emplace();
    withBlock->pbrMetallicRoughness->metallicFactor = 0.8f;
    withBlock->pbrMetallicRoughness->roughnessFactor = 0.5f;
    auto withoutBlock = test::commonMaterial({1, 1, 1, 1});
    scene.add({test::meshOf(
        {test::square(-2, -2, 0, 2, 0, withBlock), test::square(0, -2, 2, 2, 0, withoutBlock)})});
    const util::Image picture = draw(std::make_shared<MetallicRoughnessFactorShaderProgram>());
    // Red stays 0. A material without a block must show roughness 1 and metallic 0, the same
    // values the metallic-roughness program writes into the block it makes.
    EXPECT_TRUE(test::pixelNear(pixel(picture, 16, kCentre), test::toBytes(0, 0.5f, 0.8f), 1));
    EXPECT_TRUE(test::pixelNear(pixel(picture, 48, kCentre), test::toBytes(0, 1, 0), 1));
}

TEST_F(ProgramPixels, NormalShowsCameraSpaceNormals) {
    // One square faces the camera, the other is tilted 45 degrees about y, towards +x.
    auto material = test::commonMaterial({1, 1, 1, 1});
    scene.add({test::meshOf({test::square(-2, -2, 0, 2, 0, material)})});
    // The turn belongs to the node, so the tilted square needs a node of its own. Its normal (0,
    // 0, 1) becomes (0.71, 0, 0.71), and n / 2 + 1/2 stores that as (0.85, 0.5, 0.85).
    scene.add({test::meshOf({test::square(0, -2, 2, 2, 0, material)})},
              util::Mat4::rotation(static_cast<float>(util::kPi / 4), {0, 1, 0}));
    // No normal map is set on the material, so both variants of the program must give the same
    // colours.
    for (const bool normalMaps : {false, true}) {
        const util::Image picture =
            draw(std::make_shared<NormalShaderProgram>(normalMaps), normalMaps ? ".mapped" : "");
        EXPECT_TRUE(test::pixelNear(pixel(picture, 16, kCentre), test::toBytes(0.5f, 0.5f, 1), 1));
        const float half = std::sqrt(0.5f);
        EXPECT_TRUE(test::pixelNear(pixel(picture, 48, kCentre),
                                    test::toBytes((half + 1) / 2, 0.5f, (half + 1) / 2), 1));
    }
}

TEST_F(ProgramPixels, DepthPacksTheWindowDepth) {
    auto material = test::commonMaterial({1, 1, 1, 1});
    scene.add({test::meshOf({test::square(-2, -2, 2, 2, 0, material)})});
    const util::Image picture = draw(std::make_shared<DepthShaderProgram>());
    // The tolerance is smaller than one step of the alpha byte, 1/255 or about 0.0039, so the
    // finer bytes have to contribute.
    EXPECT_NEAR(unpackDepth(pixel(picture, kCentre, kCentre)), windowDepth(*scene.camera, 3),
                0.003);
}

TEST_F(ProgramPixels, NormalDepthWritesNormalsAndInvertedDepth) {
    if (!isEs3()) GTEST_SKIP() << "the normal-depth program needs OpenGL ES 3.0";
    auto material = test::commonMaterial({1, 1, 1, 1});
    scene.add({test::meshOf({test::square(-2, -2, 2, 2, 0, material)})});
    gles20::Framebuffer framebuffer;
    framebuffer.bind();
    for (unsigned i = 0; i < 2; ++i) {
        framebuffer.attachColorTexture(
            std::make_shared<gles20::Texture>(kSize, kSize, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE,
                                              GL_NEAREST),
            i);
    }
    // Without a depth attachment the depth test of a framebuffer object passes for any fragment.
    framebuffer.attachDepthTexture(std::make_shared<gles20::Texture>(
        kSize, kSize, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST));
    ASSERT_TRUE(gles20::Framebuffer::checkStatus());
    const GLenum targets[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // A new framebuffer object draws to attachment 0 alone until told otherwise. This has to come
    // before draw(), so that its clear and its fragments reach both targets.
    gles20::glDrawBuffers(2, targets);
    draw(std::make_shared<NormalDepthShaderProgram>(), ".target0");
    const util::Image normals = readPixels();
    // Reading takes one attachment at a time, and the read buffer starts at attachment 0. The
    // normals are therefore fetched first, then the depths.
    gles20::glReadBuffer(GL_COLOR_ATTACHMENT1);
    const util::Image depths = readPixels();
    savePicture(depths, ".target1");
    // The cut-out drawn below is read back inside draw(), which would return the depths if the
    // read buffer stayed on attachment 1.
    gles20::glReadBuffer(GL_COLOR_ATTACHMENT0);

    // A cut-out leaves a hole in both targets where its alpha is below its cutoff: the texture's
    // left half has alpha 0.8, its right half 0.6, the cutoff is 0.7.
    util::Image halves(2, 1, Vec4(1, 1, 1, 0.8f));
    halves.pixels[7] = static_cast<uint8_t>(0.6f * 255);
    auto texture = test::pictureTexture(halves.encodePng());
    texture->sampler = std::make_shared<gltf::Sampler>();
    texture->sampler->minFilter = texture->sampler->magFilter = GL_NEAREST;
    material->alphaMode = gltf::AlphaMode::MASK;
    material->alphaCutoff = 0.7f;
    material->khrMaterialsCommon->diffuseTexture.texture = texture;
    const util::Image cutOut = draw(std::make_shared<NormalDepthShaderProgram>(), ".cut-out");
    // The pictures are already in memory, so the checks below no longer need this framebuffer
    // bound.
    gles20::Framebuffer::getDefault()->bind();

    EXPECT_TRUE(test::pixelNear(pixel(normals, kCentre, kCentre), test::toBytes(0.5f, 0.5f, 1), 1));
    // The stored depth is turned round: 1 at the near plane, 0 at the far plane. A pixel left at
    // the clear colour thus unpacks to 0, the farthest depth.
    EXPECT_NEAR(unpackDepth(pixel(depths, kCentre, kCentre)), 1 - windowDepth(*scene.camera, 3),
                0.003);
    // The seam of the texture is at the middle of the square, so four pixels to either side
    // already fall on different texels, and nearest sampling does not mix them.
    EXPECT_TRUE(
        test::pixelNear(pixel(cutOut, kCentre - 4, kCentre), test::toBytes(0.5f, 0.5f, 1), 1));
    EXPECT_TRUE(test::pixelNear(pixel(cutOut, kCentre + 4, kCentre), {0, 0, 0, 0}, 0));
}

}  // namespace
}  // namespace kv::viewer::rendering
