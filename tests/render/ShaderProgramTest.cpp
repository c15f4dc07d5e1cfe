/*
 * Builds the renderer's shader programs on a live GL context and reads them back through their
 * source texts, GL names and uniform values. The fixture supplies a scene with a camera, and
 * lights that carry shadow maps. Programs taken without setLights only have to link, while the two
 * lit programs are driven through different light sets and checked after each call. The last test
 * needs no context and checks the texture matrix by itself.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "render/ShadowMap.h"
#include "render/programs/DepthShaderProgram.h"
#include "render/programs/MetallicRoughnessFactorShaderProgram.h"
#include "render/programs/MetallicRoughnessShaderProgram.h"
#include "render/programs/ModelShaderProgram.h"
#include "render/programs/NormalDepthShaderProgram.h"
#include "render/programs/NormalShaderProgram.h"
#include "render/programs/PrimitiveBinder.h"
#include "render/programs/ShadowShaderProgram.h"
#include "scene/Light.h"
#include "support/GlTest.h"
#include "support/LogCapture.h"
#include "support/Paths.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using scenegraph::Light;
using ::testing::HasSubstr;
using ::testing::Not;

class ShaderPrograms : public test::GlTest {
protected:
    /// A light with both shadow maps, as the viewer makes them before it draws.
    std::shared_ptr<Light> shadowLight() {
        // A position whose fourth component is 0 is a direction towards the light, not a point.
        auto light = std::make_shared<Light>("sun", util::Vec4(1, 4, 2, 0), util::Vec4(1, 1, 1, 1));
        light->castShadows = true;
        light->viewShadowMap = std::make_shared<ShadowMap>(light, 64, 64);
        light->sceneShadowMap = std::make_shared<ShadowMap>(light, 32, 32);
        // Whatever making the two maps left bound, the caller goes on with the default
        // framebuffer.
        gles20::Framebuffer::getDefault()->bind();
        return light;
    }

    /// Linked here, and accepted by the reference compiler, which holds to the letter of GLSL ES
    /// as phone drivers do where Mesa is lenient.
    void expectLinked(const gles20::Program& program, const std::string& variant) {
        EXPECT_TRUE(program.isLinked()) << variant;
        // On an ES 2 context, or where the validator is not installed, the link status above is
        // the whole check.
        if (!isEs3() || std::system("command -v glslangValidator > /dev/null 2>&1") != 0) return;
        // The validator takes the shader stage from the file's suffix.
        for (const auto& [stage, source] : {std::pair{".vert", &program.vertexSource()},
                                            std::pair{".frag", &program.fragmentSource()}}) {
            const std::string path = test::outputPath("glsl." + variant + stage);
            // The temporary stream closes at the end of this statement, so the file is complete
            // before the validator reads it.
            std::ofstream(path) << *source;
            const std::string command = "glslangValidator " + path + " > " + path + ".log 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << "see " << path << ".log";
        }
    }

    test::RenderScene scene;
};

// Every variant of every program, on the contexts it is meant for.
TEST_F(ShaderPrograms, EveryVariantCompilesAndLinks) {
    // Made before the first program, so that the check at the end covers the messages of every
    // build in between.
    const test::LogCapture log;
    expectLinked(ShadowShaderProgram(), "shadow");
    expectLinked(MetallicRoughnessFactorShaderProgram(), "factor");
    expectLinked(NormalShaderProgram(false), "normal");
    expectLinked(NormalShaderProgram(true), "normal-mapped");
    expectLinked(DepthShaderProgram(), "depth");
    if (isEs3()) expectLinked(NormalDepthShaderProgram(), "normal-depth");

    ModelShaderProgram model;
    expectLinked(model, "model-ambient");
    const auto plain =
        std::make_shared<Light>("lamp", util::Vec4(0, 1, 0, 0), util::Vec4(1, 1, 1, 1));
    const auto shadowing = shadowLight();
    model.use();
    // Records are numbered by place in the list, and a light given twice gets two: the shadowing
    // light is record 1, so record 0 has no shadow sampler and the second lamp is record 2.
    model.setLights(scene.camera, {0.2f, 0.2f, 0.2f}, {plain, shadowing, plain}, nullptr);
    expectLinked(model, "model-lights");
    EXPECT_TRUE(model.shadowsAllowed());
    EXPECT_THAT(model.fragmentSource(), HasSubstr("uniform sampler2D uShadowMap_1;"));
    EXPECT_THAT(model.fragmentSource(), HasSubstr("uniform vec4 uLightPosition_2;"));
    EXPECT_THAT(model.fragmentSource(), Not(HasSubstr("uShadowMap_0")));

    MetallicRoughnessShaderProgram metallicRoughness;
    const gles20::Texture panorama(4, 4, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
    GLuint cube = 0;
    glGenTextures(1, &cube);
    // glGenTextures only reserves a name; the first bind makes it a cube map. It needs no images,
    // as nothing is drawn with it.
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
    metallicRoughness.use();
    for (const bool shadows : {false, true}) {
        // With the shadow flag this gives six variants; name 0 stands for no environment map.
        for (const GLuint envMap : {0u, cube, panorama.name()}) {
            const bool equirectangular = envMap == panorama.name();
            metallicRoughness.setLights(scene.camera, {}, {shadows ? shadowing : plain}, nullptr,
                                        envMap, equirectangular);
            expectLinked(metallicRoughness,
                         std::string("metallic-roughness") + (shadows ? "-shadows" : "") +
                             (envMap ? (equirectangular ? "-panorama" : "-cube") : ""));
            EXPECT_EQ(metallicRoughness.hasShadowCode(), shadows);
            EXPECT_EQ(metallicRoughness.hasEnvironmentCode(), envMap != 0);
        }
    }
    glDeleteTextures(1, &cube);
    EXPECT_THAT(log.texts(), ::testing::IsEmpty());
}

TEST_F(ShaderPrograms, ModelProgramRebuildsOnlyWhenTheLightSetChanges) {
    ModelShaderProgram model;
    const auto a = std::make_shared<Light>("a", util::Vec4(0, 1, 0, 0), util::Vec4(1, 0, 0, 1));
    const auto off = std::make_shared<Light>("off", util::Vec4(1, 0, 0, 0), util::Vec4(0, 1, 0, 1));
    off->enabled = false;
    const auto b = std::make_shared<Light>("b", util::Vec4(0, 0, 1, 0), util::Vec4(0, 0, 1, 1));
    model.use();
    model.setLights(scene.camera, {}, {a, off, b}, nullptr);
    const GLuint first = model.name();
    EXPECT_THAT(model.fragmentSource(), HasSubstr("uLightColor_1"));
    EXPECT_THAT(model.fragmentSource(), Not(HasSubstr("uLightColor_2")));
    EXPECT_THAT(model.fragmentSource(), Not(HasSubstr("sampler2D uShadowMap")));
    // The second, disabled light is skipped: b is record 1.
    GLfloat colour[3] = {};
    glGetUniformfv(model.name(), model.uniformLocation("uLightColor_1"), colour);
    // Blue marks b: the red or the green light in record 1 would read 0 here.
    EXPECT_EQ(colour[2], 1.0f);

    model.setLights(scene.camera, {}, {a, off, b}, nullptr);
    EXPECT_EQ(model.name(), first);
    const auto withShadow = shadowLight();
    model.use();
    model.setLights(scene.camera, {}, {a, off, withShadow}, nullptr);
    // There are still two enabled lights, so a change in shadow casting alone is enough for a new
    // program.
    EXPECT_NE(model.name(), first);
    EXPECT_THAT(model.fragmentSource(), HasSubstr("uShadowMap_1"));

    // Two units for each shadowing light, from unit 2 on.
    model.setLights(scene.camera, {}, {withShadow, shadowLight()}, nullptr);
    // Asks for the program's name at each call, because a rebuild changes it. A sampler the
    // program lacks leaves -1, which matches no expected unit.
    const auto unit = [&model](const char* sampler) {
        GLint value = -1;
        glGetUniformiv(model.name(), model.uniformLocation(sampler), &value);
        return value;
    };
    // Record i has its own map on unit 2 + 2i and the global one on the next, so record 1 gets 4
    // and 5.
    EXPECT_EQ(unit("uShadowMap_0"), 2);
    EXPECT_EQ(unit("uGlobalShadowMap_0"), 3);
    EXPECT_EQ(unit("uShadowMap_1"), 4);
    EXPECT_EQ(unit("uGlobalShadowMap_1"), 5);
}

TEST(TextureMatrix, AppliesTheNodesMatrixThenRotationScaleAndOffset) {
    gltf::TextureLink link;
    link.offset = {0.25f, 0.5f};
    link.scale = {2, 3};
    link.rotation = static_cast<float>(util::kPi / 2);
    const util::Mat3 m = PrimitiveBinder::textureMatrix(link, util::Mat3());
    // Rotation comes first, then scale, then offset: (1, 0) turns to (0, -1), scales to (0, -3)
    // and moves to (0.25, -2.5). Scaling before turning would swap the 2 and the 3.
    const float expected[3][3] = {{0, 2, 0.25f}, {-3, 0, 0.5f}, {0, 0, 1}};
    for (int r = 0; r < 3; ++r) {
        // The tolerance is needed because the cosine of a float quarter turn is not exactly 0.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), expected[r][c], 1e-6) << r << c;
    }
}

}  // namespace
}  // namespace kv::viewer::rendering
