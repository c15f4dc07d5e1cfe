// The natives of com.korvandel.ziraravuverazev.renderer.OverviewCameraController and
// WalkthroughCameraController. Their handles hold the controllers as `CameraController`, the
// type through which the renderer reads them.

#include <array>

#include "android/Jni.h"
#include "com_korvandel_ziraravuverazev_renderer_OverviewCameraController.h"
#include "com_korvandel_ziraravuverazev_renderer_WalkthroughCameraController.h"
#include "scene/OverviewCameraController.h"
#include "scene/WalkthroughCameraController.h"
#include "viewer/FloorplanRenderer.h"

using kv::jni::guarded;
using kv::viewer::scenegraph::CameraController;
using kv::viewer::scenegraph::OverviewCameraController;
using kv::viewer::scenegraph::WalkthroughCameraController;

namespace {

/// Floats of a 4x4 matrix as the Java side passes it.
constexpr jsize kMatrixSize = 16;

// Names two types: the one that the handle holds and the one that is wanted. The second must stay
// `CameraController`, as `newController` made the handle. The shared pointer that comes back keeps
// the controller alive for the length of the call.
std::shared_ptr<OverviewCameraController> overview(jlong handle) {
    return kv::jni::fromHandleAs<OverviewCameraController, CameraController>(handle);
}

// The counterpart of `overview` for handles from the walkthrough `alloc`; the two kinds of handle
// are not interchangeable.
std::shared_ptr<WalkthroughCameraController> walkthrough(jlong handle) {
    return kv::jni::fromHandleAs<WalkthroughCameraController, CameraController>(handle);
}

/// A new handle to a new controller, held as `CameraController`.
template <class Controller>
jlong newController() {
    // The held type named here must agree with the one in both `delete` natives and in the two
    // lookups above. Change it in all of them together.
    return kv::jni::newHandle<Controller, CameraController>();
}

// Copies the first 16 floats out of the Java array, so nothing refers to the array afterwards. A
// longer array is accepted and its rest ignored; a null or shorter one throws, so call this inside
// `guarded`.
std::array<float, kMatrixSize> matrixOf(JNIEnv* env, jfloatArray array) {
    // Null is tested first, since GetArrayLength needs a real array.
    if (!array || env->GetArrayLength(array) < kMatrixSize) {
        throw kv::jni::BadArgument("An orientation matrix needs 16 floats");
    }
    std::array<float, kMatrixSize> matrix{};
    env->GetFloatArrayRegion(array, 0, kMatrixSize, matrix.data());
    return matrix;
}

}  // namespace

// Pastes a method's name onto the prefix that JNI derives from the Java package and class. The JVM
// finds natives by this exact name, so renaming the class or its package means changing the prefix
// too.
#define KV_OVERVIEW(name) \
    Java_com_korvandel_ziraravuverazev_renderer_OverviewCameraController_##name
#define KV_WALKTHROUGH(name) \
    Java_com_korvandel_ziraravuverazev_renderer_WalkthroughCameraController_##name

/// The getter and the setter of a float property `Property` of the overview controller.
#define KV_OVERVIEW_FLOAT_PROPERTY(Property)                                                  \
    JNIEXPORT jfloat JNICALL KV_OVERVIEW(get##Property)(JNIEnv * env, jclass, jlong handle) { \
        return guarded(env, [&] { return overview(handle)->get##Property(); });               \
    }                                                                                         \
    JNIEXPORT void JNICALL KV_OVERVIEW(set##Property)(JNIEnv * env, jclass, jlong handle,     \
                                                      jfloat value) {                         \
        guarded(env, [&] { overview(handle)->set##Property(value); });                        \
    }

extern "C" {

JNIEXPORT jlong JNICALL KV_OVERVIEW(alloc)(JNIEnv* env, jclass) {
    return guarded(env, newController<OverviewCameraController>);
}

// `delete` is a keyword, but here it is only pasted into a longer identifier, which makes it a
// valid function name.
JNIEXPORT void JNICALL KV_OVERVIEW(delete)(JNIEnv* env, jclass, jlong handle) {
    guarded(env, [&] { kv::jni::deleteHandle<CameraController>(handle); });
}

// Each line defines two natives. ViewTilt, for example, gives `getViewTilt` and `setViewTilt`,
// which call the controller's methods of the same names. A new property therefore needs both
// methods in the controller and both natives in the Java class.
KV_OVERVIEW_FLOAT_PROPERTY(ViewDistance)
KV_OVERVIEW_FLOAT_PROPERTY(ViewTilt)
KV_OVERVIEW_FLOAT_PROPERTY(ViewRotation)
KV_OVERVIEW_FLOAT_PROPERTY(ViewOffsetX)
KV_OVERVIEW_FLOAT_PROPERTY(ViewOffsetY)

JNIEXPORT void JNICALL KV_OVERVIEW(translateOffset)(JNIEnv* env, jclass, jlong handle, jfloat dx,
                                                    jfloat dy) {
    guarded(env, [&] { overview(handle)->translateOffset(dx, dy); });
}

JNIEXPORT void JNICALL KV_OVERVIEW(fitFloorplan)(JNIEnv* env, jclass, jlong handle,
                                                 jobject renderer) {
    guarded(env, [&] {
        // Both objects are looked up before anything changes, so a failed lookup that throws
        // leaves the controller as it was.
        const auto shown = kv::jni::unwrap<kv::viewer::FloorplanRenderer>(env, renderer);
        const auto controller = overview(handle);
        // The bounds go in before the reset, so that the reset runs with this renderer's floorplan
        // already set.
        controller->setFloorplanBounds(shown->bounds());
        controller->reset();
    });
}

JNIEXPORT jlong JNICALL KV_WALKTHROUGH(alloc)(JNIEnv* env, jclass) {
    return guarded(env, newController<WalkthroughCameraController>);
}

JNIEXPORT void JNICALL KV_WALKTHROUGH(delete)(JNIEnv* env, jclass, jlong handle) {
    guarded(env, [&] { kv::jni::deleteHandle<CameraController>(handle); });
}

JNIEXPORT void JNICALL KV_WALKTHROUGH(movePlanar)(JNIEnv* env, jclass, jlong handle, jfloat dx,
                                                  jfloat dz) {
    guarded(env, [&] { walkthrough(handle)->movePlanar(dx, dz); });
}

JNIEXPORT void JNICALL KV_WALKTHROUGH(setOrientationMatrix)(JNIEnv* env, jclass, jlong handle,
                                                            jfloatArray matrix) {
    guarded(env, [&] {
        // The matrix is checked and copied before the controller is touched, so a bad array leaves
        // the orientation unchanged.
        const std::array<float, kMatrixSize> elements = matrixOf(env, matrix);
        walkthrough(handle)->setOrientationMatrix(elements);
    });
}

JNIEXPORT void JNICALL KV_WALKTHROUGH(setDeviceRotation)(JNIEnv* env, jclass, jlong handle,
                                                         jint degrees) {
    guarded(env, [&] { walkthrough(handle)->setDeviceRotation(degrees); });
}

JNIEXPORT void JNICALL KV_WALKTHROUGH(setPosition)(JNIEnv* env, jclass, jlong handle, jfloat x,
                                                   jfloat z) {
    guarded(env, [&] { walkthrough(handle)->setPosition(x, z); });
}

}  // extern "C"
