/*
 * Checks how a camera builds its projection and view matrices and how a light finds its world
 * position. The projection cases call the setters on a lone camera and measure depth through
 * clipDepth. The view and light cases hang nodes below a translated parent in a Scenegraph; the
 * view is read after scene.update, while the light's position is asked for with no update call in
 * between.
 */
#include <gtest/gtest.h>

#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "support/Matchers.h"

namespace kv::viewer::scenegraph {
namespace {

using test::IsNear;
using util::Mat4;
using util::Vec3;
using util::Vec4;

Mat4 filled(float value) {
    Mat4 m;
    m.elements.fill(value);
    return m;
}

/// Depth in normalised device coordinates of a point `distance` in front of the eye.
float clipDepth(const Mat4& projection, float distance) {
    // The eye looks down -z, hence the minus sign.
    const Vec4 clip = projection * Vec4(0, 0, -distance, 1);
    return clip.z / clip.w;
}

TEST(Camera, PerspectiveReachesTwiceTheFarValue) {
    Camera camera("camera");
    EXPECT_EQ(camera.projection, filled(1));
    camera.setPerspective(60, 1.5f, 0.2f, 40);
    const Mat4& p = camera.projection;
    EXPECT_NEAR(p(0, 0), 1.1547f, 1e-4f);
    EXPECT_NEAR(p(1, 1), 1.7321f, 1e-4f);
    // With near 0.2 and far 40, -1.00503 is -40 / 39.8 and -0.40201 is -2 * 40 * 0.2 / 39.8. Depth
    // at distance d is then 1.00503 - 0.40201 / d, which is -1 at about 0.2005 and 1 at 80.
    EXPECT_NEAR(p(2, 2), -1.00503f, 1e-5f);
    EXPECT_NEAR(p(2, 3), -0.40201f, 1e-5f);
    EXPECT_EQ(p(3, 2), -1);
    EXPECT_EQ(p(3, 3), 0);
    EXPECT_NEAR(clipDepth(p, 0.2005f), -1, 1e-3f);
    EXPECT_NEAR(clipDepth(p, 80), 1, 1e-3f);
    EXPECT_FALSE(camera.orthographic);
}

TEST(Camera, OrthographicAndFrustumKeepWhatTheyDoNotSet) {
    Camera camera("camera");
    camera.setPerspective(60, 1.5f, 0.2f, 40);
    camera.setOrthographic(-2, 2, -1, 1, 1, 11);
    EXPECT_TRUE(camera.orthographic);
    EXPECT_EQ(camera.fov, 60);
    EXPECT_EQ(camera.aspect, 1.5f);
    EXPECT_EQ(camera.near, 1);
    EXPECT_EQ(camera.far, 11);
    // The box's corners land on the corners of the clip cube.
    EXPECT_THAT(camera.projection * Vec4(2, 1, -11, 1), IsNear(Vec4(1, 1, 1, 1)));
    EXPECT_THAT(camera.projection * Vec4(-2, -1, -1, 1), IsNear(Vec4(-1, -1, -1, 1)));

    camera.setFrustum(-1, 1, -1, 1, 1, 10);
    // setFrustum replaces the projection alone: the flag stays set and far still reads 11,
    // although 10 was passed.
    EXPECT_TRUE(camera.orthographic);
    EXPECT_EQ(camera.near, 1);
    EXPECT_EQ(camera.far, 11);
    EXPECT_NEAR(clipDepth(camera.projection, 1), -1, 1e-5f);
    EXPECT_NEAR(clipDepth(camera.projection, 10), 1, 1e-5f);

    camera.setPerspective(45, 1, 0.1f, 5);
    EXPECT_FALSE(camera.orthographic);
}

TEST(Camera, ViewFollowsTheWorldMatrixOnlyWhenItChanged) {
    Scenegraph scene;
    auto parent = std::make_shared<Node>("parent");
    auto camera = std::make_shared<Camera>("camera");
    EXPECT_EQ(camera->view, filled(1));
    scene.addNode(parent);
    scene.addNode(camera, parent);
    camera->translate({0, 0, 5});
    parent->translate({1, 0, 0});
    scene.update(0);
    EXPECT_THAT(camera->view, IsNear(Mat4::translation({-1, 0, -5})));

    // The sevens are a marker: an update that finds nothing dirty must leave them, and moving only
    // the parent must replace them.
    camera->view = filled(7);
    EXPECT_FALSE(scene.update(0));
    EXPECT_EQ(camera->view, filled(7));

    parent->translate({1, 0, 0});
    scene.update(0);
    EXPECT_THAT(camera->view, IsNear(Mat4::translation({-2, 0, -5})));
}

TEST(Light, WorldPositionAppliesTranslationOnlyToPoints) {
    Scenegraph scene;
    auto parent = std::make_shared<Node>("parent");
    parent->translate({1, 2, 3});
    auto point = std::make_shared<Light>("point", Vec4(0, 0, 0, 1), Vec4(1, 1, 1, 1));
    auto direction = std::make_shared<Light>("sun", Vec4(0, 1, 0, 0), Vec4(0.45f, 0.45f, 0.45f, 1));
    scene.addNode(parent);
    scene.addNode(point, parent);
    scene.addNode(direction, parent);
    // The fourth component decides: 1 is a point and takes the parent's translation, 0 is a
    // direction and ignores it.
    EXPECT_THAT(point->getWorldPosition(), IsNear(Vec4(1, 2, 3, 1)));
    EXPECT_THAT(direction->getWorldPosition(), IsNear(Vec4(0, 1, 0, 0)));
    EXPECT_TRUE(point->enabled);
    EXPECT_FALSE(point->castShadows);
    EXPECT_FALSE(point->viewShadowMap);
}

}  // namespace
}  // namespace kv::viewer::scenegraph
