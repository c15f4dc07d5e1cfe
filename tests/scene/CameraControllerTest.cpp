/*
 * Drives the overview and walkthrough camera controllers without a GL context. The tests set a
 * controller's state, call apply with a camera, and read the resulting matrix, planes and field of
 * view from the camera. The overview controller works in plan coordinates, which are turned half
 * around the vertical axis on the way to the world: plan point (x, y) at height h lands at (-x, h,
 * -y). Its fit to the floor plan is only requested by reset and is carried out by a later apply,
 * once bounds are set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Camera.h"
#include "scene/OverviewCameraController.h"
#include "scene/WalkthroughCameraController.h"
#include "support/Matchers.h"

namespace kv::viewer::scenegraph {
namespace {

using test::IsNear;
using util::BoundingBox;
using util::Mat4;
using util::Vec3;
using util::Vec4;

std::shared_ptr<Camera> makeCamera(float aspect = 1) {
    auto camera = std::make_shared<Camera>("camera");
    // Several expectations rest on these values: half of the 60 degrees gives the tanDegrees(30)
    // of the fit, and the planes at 0.2 and 40 show what apply keeps or replaces.
    camera->setPerspective(60, aspect, 0.2f, 40);
    return camera;
}

BoundingBox box(const Vec3& min, const Vec3& max) {
    // Extending by both corners sorts the coordinates, so the arguments may come in any order.
    return BoundingBox().extend(min).extend(max);
}

float tanDegrees(float degrees) {
    return std::tan(degrees * static_cast<float>(util::kPi) / 180);
}

TEST(OverviewCameraController, StartsDirtyLookingStraightDownFromAbove) {
    OverviewCameraController controller;
    // A matrix no perspective setup would give shows that apply hands this very projection to the
    // camera.
    controller.projection = Mat4::scaling({2, 3, 4});
    auto camera = makeCamera();
    EXPECT_TRUE(controller.isDirty());

    controller.apply(camera, 0);
    EXPECT_EQ(camera->projection, controller.projection);
    // The start distance of 15 is added to the orbit point's height of 1.65.
    EXPECT_THAT(camera->localMatrix.origin(), IsNear(Vec3(0, 16.65f, 0)));
    EXPECT_THAT(camera->localMatrix.column(0).xyz(), IsNear(Vec3(-1, 0, 0)));
    EXPECT_THAT(camera->localMatrix.column(1).xyz(), IsNear(Vec3(0, 0, 1)));
    // A camera looks along its negative third column, so this one looks along -y, straight down.
    EXPECT_THAT(camera->localMatrix.column(2).xyz(), IsNear(Vec3(0, 1, 0)));
    EXPECT_TRUE(camera->isOwnDirty());
    EXPECT_FALSE(controller.isDirty());
}

TEST(OverviewCameraController, LimitsDistanceAndTilt) {
    // Comparisons with NaN are false, so a plain clamp would let it through; the setters must turn
    // it into 0.
    const float nan = std::nanf("");
    const std::pair<float, float> distances[] = {{250, 100}, {-3, 0}, {nan, 0}, {42, 42}};
    const std::pair<float, float> tilts[] = {{120, 90}, {-10, 0}, {nan, 0}, {33, 33}};
    OverviewCameraController controller;
    for (const auto& [given, kept] : distances) {
        controller.setViewDistance(given);
        EXPECT_EQ(controller.getViewDistance(), kept) << given;
    }
    for (const auto& [given, kept] : tilts) {
        controller.setViewTilt(given);
        EXPECT_EQ(controller.getViewTilt(), kept) << given;
    }
}

TEST(OverviewCameraController, TranslatesOffsetInTheTurnedView) {
    OverviewCameraController controller;
    controller.translateOffset(1, 0);
    // The orbit point moves against the given step, so the picture moves with it, as when
    // dragging.
    EXPECT_NEAR(controller.getViewOffsetX(), -1, 1e-6f);
    EXPECT_NEAR(controller.getViewOffsetY(), 0, 1e-6f);

    controller.setViewOffsetX(0);
    // After a quarter turn the same step on the screen changes the plan's other axis.
    controller.setViewRotation(90);
    controller.translateOffset(1, 0);
    EXPECT_NEAR(controller.getViewOffsetX(), 0, 1e-6f);
    EXPECT_NEAR(controller.getViewOffsetY(), -1, 1e-6f);
}

TEST(OverviewCameraController, FitsThePlanAfterReset) {
    OverviewCameraController controller;
    controller.setFloorplanBounds(box({0, 0, 0}, {10, 3, 8}));
    controller.reset();
    auto camera = makeCamera();
    controller.apply(camera, 0);
    EXPECT_FLOAT_EQ(controller.getViewOffsetX(), 5);
    EXPECT_FLOAT_EQ(controller.getViewOffsetY(), 4);
    // The plan's height of 3 plus the distance at which half its longer side, 5, fills half the
    // field of view: 3 + 8.66 = 11.66.
    EXPECT_NEAR(controller.getViewDistance(), 3 + 5 / tanDegrees(30), 1e-4f);
    // The orbit point is the centre turned half around the vertical axis.
    EXPECT_THAT(camera->localMatrix.origin(),
                IsNear(Vec3(-5, 1.65f + controller.getViewDistance(), -4)));

    // Only once: a later change of the orbit stays.
    controller.setViewOffsetX(1);
    controller.apply(camera, 0);
    EXPECT_FLOAT_EQ(controller.getViewOffsetX(), 1);

    // The fit would need about 869 here, so the limit on the distance applies to it too.
    controller.setFloorplanBounds(box({0, 0, 0}, {1000, 3, 8}));
    controller.reset();
    controller.apply(camera, 0);
    EXPECT_EQ(controller.getViewDistance(), 100);
}

TEST(OverviewCameraController, WaitsWithTheFitUntilThereIsABox) {
    OverviewCameraController controller;
    controller.reset();
    auto camera = makeCamera();
    // Without bounds this apply must leave the request pending; the later one then fits with no
    // second reset.
    controller.apply(camera, 0);
    EXPECT_EQ(controller.getViewOffsetX(), 0);

    controller.setFloorplanBounds(box({0, 0, 0}, {10, 3, 8}));
    controller.apply(camera, 0);
    EXPECT_FLOAT_EQ(controller.getViewOffsetX(), 5);
}

TEST(OverviewCameraController, FarPlaneHoldsThePlanWhereverItStands) {
    // Large enough that the plan reaches well beyond the shortest far plane.
    const BoundingBox plans[] = {box({200, 0, 150}, {280, 3, 210}),
                                 box({-300, 0, 40}, {-240, 3, 100}), box({0, 0, 0}, {60, 3, 40})};
    for (const BoundingBox& plan : plans) {
        OverviewCameraController controller;
        controller.setFloorplanBounds(plan);
        controller.reset();
        auto camera = makeCamera();
        controller.apply(camera, 0);
        // A low view reaches far across the plan, so its distant corners lie much deeper than when
        // seen from above.
        controller.setViewTilt(20);
        for (float rotation : {0.f, 90.f, 180.f, 270.f}) {
            controller.setViewRotation(rotation);
            controller.apply(camera, 0);
            // The camera has no parent here, so the inverse of its local matrix is the view
            // matrix.
            const Mat4 view = Mat4::inverse(camera->localMatrix);
            for (const Vec3& corner : plan.corners()) {
                const Vec3 inWorld(-corner.x, corner.y, -corner.z);
                // View space looks along -z, hence the sign. A corner behind the camera gets a
                // negative depth and passes.
                const float depth = -view.transformPoint(inWorld).z;
                EXPECT_LE(depth, camera->far) << plan << " turned " << rotation;
            }
        }
    }
}

TEST(OverviewCameraController, FarPlaneStaysAtLeast25) {
    OverviewCameraController controller;
    controller.setFloorplanBounds(box({-0.5f, 0, -0.5f}, {0.5f, 0.5f, 0.5f}));
    controller.reset();
    auto camera = makeCamera();
    controller.apply(camera, 0);
    // The camera came with 40, so apply also shortens the far plane, but not below 25.
    EXPECT_EQ(camera->far, 25);
    EXPECT_EQ(camera->near, 0.2f);
}

TEST(OverviewCameraController, SafeAreaWidensTheFieldOfView) {
    struct Case {
        float offsetY;
        Vec4 rect;
        float fov;
    };
    // The rectangle is x, y, width and height of a centred square in the 200 by 100 viewport.
    // Margins of 25 above and below leave 50 of the 100 rows, so the tangent of the half angle
    // doubles.
    const Case cases[] = {
        {0, {50, 0, 100, 100}, 60},
        {25, {75, 25, 50, 50}, 2 * util::toDegrees(std::atan(2 * tanDegrees(30)))},
    };
    for (const Case& c : cases) {
        OverviewCameraController controller;
        controller.setFloorplanBounds(box({0, 0, 0}, {10, 3, 8}));
        controller.setViewport(200, 100);
        controller.setSafeArea(1, 0, c.offsetY);
        EXPECT_THAT(controller.getSafeRect(), IsNear(c.rect));
        auto camera = makeCamera(2);
        controller.apply(camera, 0);
        EXPECT_NEAR(camera->fov, c.fov, 1e-3f);
        controller.clearSafeArea();
        EXPECT_TRUE(controller.isDirty());
        // The camera still has the widened angle from the first apply; the controller must return
        // to the angle as set, not widen or narrow from there.
        controller.apply(camera, 0);
        EXPECT_NEAR(camera->fov, 60, 1e-4f) << "without the safe area the view is as set";
    }
    EXPECT_NEAR(cases[1].fov, 98.21f, 0.01f);

    // Before the viewport is known, or with margins that leave nothing, the view stays as set.
    for (float margin : {0.f, 60.f}) {
        OverviewCameraController controller;
        controller.setFloorplanBounds(box({0, 0, 0}, {10, 3, 8}));
        // Margin 0 stands for the unknown viewport. Two margins of 60 exceed the height of 100 and
        // leave no rectangle.
        if (margin > 0) controller.setViewport(200, 100);
        controller.setSafeArea(1, 0, margin);
        auto camera = makeCamera(2);
        controller.apply(camera, 0);
        EXPECT_EQ(camera->fov, 60) << margin;
    }
}

TEST(OverviewCameraController, LooksAlongAPlanDirection) {
    OverviewCameraController controller;
    // Looking straight down has no heading of its own, so the second argument decides the
    // rotation. At rotation 0 the screen's top points to plan -y, so 180 brings +y to the top.
    controller.lookAlong({0, 0, -1}, {0, 1});
    EXPECT_NEAR(controller.getViewRotation(), 180, 1e-4f);
    EXPECT_NEAR(controller.getViewTilt(), 90, 1e-4f);
    EXPECT_THAT(controller.getUp(), IsNear(Vec3(0, 1, 0)));

    // Unit vectors, as getForward returns one, and none points upwards, since the tilt runs only
    // from 0, level, to 90, straight down.
    const Vec3 directions[] = {{1, 0, 0}, {0, -1, 0}, {0.6f, 0.8f, 0}, {0, -0.6f, -0.8f}};
    for (const Vec3& direction : directions) {
        controller.lookAlong(direction, {0, 1});
        EXPECT_THAT(controller.getForward(), IsNear(direction)) << direction;
    }
}

TEST(OverviewCameraController, PutsTheEyeAtAPlanPointAndCancelsTheFit) {
    OverviewCameraController controller;
    controller.setFloorplanBounds(box({0, 0, 0}, {10, 3, 8}));
    controller.reset();
    controller.setEyePosition({2, 3, 1.2f});
    EXPECT_THAT(controller.getEyePosition(), IsNear(Vec3(2, 3, 1.2f)));
    auto camera = makeCamera();
    controller.apply(camera, 0);
    // A fit still pending would have moved this to the plan's centre, 5.
    EXPECT_EQ(controller.getViewOffsetX(), 2);
    EXPECT_THAT(camera->localMatrix.origin(), IsNear(Vec3(-2, 1.2f, -3)));

    // Placing the eye left the orbit point there at distance 0, so backing off by 10 while looking
    // down raises the eye from 1.2 to 11.2.
    controller.setViewDistance(10);
    const Vec3 eye = controller.getEyePosition();
    EXPECT_THAT(eye, IsNear(Vec3(2, 3, 11.2f)));
}

Mat4 rotationAbout(float degrees, const Vec3& axis) {
    return Mat4::rotation(util::toRadians(degrees), axis);
}

TEST(WalkthroughCameraController, StartsCleanAtEyeHeight) {
    WalkthroughCameraController controller;
    EXPECT_FALSE(controller.isDirty());
    auto camera = makeCamera();
    // Apply writes the matrix even when the controller is clean; the flag does not gate it.
    controller.apply(camera, 0);
    EXPECT_THAT(camera->localMatrix, IsNear(Mat4::translation({0, 1.65f, 0})));
    EXPECT_TRUE(camera->isOwnDirty());

    controller.reset();
    EXPECT_TRUE(controller.isDirty());
    controller.apply(camera, 0);
    EXPECT_FALSE(controller.isDirty());
}

TEST(WalkthroughCameraController, PositionWaitsForTheNextFrame) {
    WalkthroughCameraController controller;
    controller.setPosition(2, 3);
    // Setting the position does not raise the flag, so it cannot be used to tell whether the
    // position changed.
    EXPECT_FALSE(controller.isDirty());
    auto camera = makeCamera();
    controller.apply(camera, 0);
    // Unlike the overview's plan points, these ground coordinates reach the world without a change
    // of sign.
    EXPECT_THAT(camera->localMatrix.origin(), IsNear(Vec3(2, 1.65f, 3)));
}

TEST(WalkthroughCameraController, TurnsWithTheDeviceAndTheDisplay) {
    WalkthroughCameraController controller;
    controller.setOrientationMatrix(Mat4().elements);
    EXPECT_TRUE(controller.isDirty());
    // Lying flat, the device looks straight down with the screen's top away from the user.
    EXPECT_THAT(controller.getOrientation().column(2).xyz(), IsNear(Vec3(0, 1, 0)));
    EXPECT_THAT(controller.getOrientation().column(1).xyz(), IsNear(Vec3(0, 0, -1)));

    controller.setDeviceRotation(90);
    // The display's rotation is only stored; it enters the orientation with the next device
    // matrix.
    EXPECT_THAT(controller.getOrientation().column(1).xyz(), IsNear(Vec3(0, 0, -1)));
    controller.setOrientationMatrix(Mat4().elements);
    EXPECT_THAT(controller.getOrientation(),
                IsNear(rotationAbout(-90, {1, 0, 0}) * rotationAbout(-90, {0, 0, 1})));
}

TEST(WalkthroughCameraController, WalksAlongTheGroundDirectionOfTheView) {
    WalkthroughCameraController controller;
    controller.movePlanar(0, -1);
    controller.movePlanar(1, 0);
    EXPECT_THAT(controller.getPosition(), IsNear(Vec3(1, 1.65f, -1)));
    EXPECT_TRUE(controller.isDirty());

    // A device whose view looks along -x: forward goes to -x, right to -z.
    controller.reset();
    // The controller takes the transpose of this matrix and turns it by -90 about x. The transpose
    // is 90 about x times 90 about y, so the x turns cancel and 90 about y remains, with (1, 0, 0)
    // as its third column.
    const Mat4 device = rotationAbout(-90, {0, 1, 0}) * rotationAbout(-90, {1, 0, 0});
    controller.setOrientationMatrix(device.elements);
    EXPECT_THAT(controller.getOrientation().column(2).xyz(), IsNear(Vec3(1, 0, 0)));
    controller.movePlanar(0, -1);
    // Reset has also put the position back to the start, otherwise the earlier steps would still
    // show in x and z.
    EXPECT_THAT(controller.getPosition(), IsNear(Vec3(-1, 1.65f, 0)));
    controller.movePlanar(2, 0);
    EXPECT_THAT(controller.getPosition(), IsNear(Vec3(-1, 1.65f, -2)));
}

}  // namespace
}  // namespace kv::viewer::scenegraph
