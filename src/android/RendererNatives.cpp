// The natives of com.korvandel.ziraravuverazev.renderer.FloorplanRenderer.

#include <array>
#include <vector>

#include "android/Jni.h"
#include "com_korvandel_ziraravuverazev_renderer_FloorplanRenderer.h"
#include "documents/Design.h"
#include "foundation/Http.h"
#include "scene/CameraController.h"
#include "viewer/FloorplanRenderer.h"

using kv::jni::guarded;
using kv::viewer::FloorplanRenderer;
using kv::viewer::RenderStyle;

namespace {

/// The application numbers the styles in its own order.
constexpr std::array<RenderStyle, 6> kStyleOfJava = {
    RenderStyle::Model,
    RenderStyle::AmbientOcclusion,
    RenderStyle::MetallicRoughness,
    RenderStyle::MetallicRoughnessFactor,
    RenderStyle::Normal,
    RenderStyle::NormalMap,
};

// Returns by value, so the caller's own shared pointer lasts at least through the call it makes on
// the renderer.
std::shared_ptr<FloorplanRenderer> renderer(jlong handle) {
    return kv::jni::fromHandle<FloorplanRenderer>(handle);
}

// The inverse of kStyleOfJava, found by search: RenderStyle::Normal sits at position 4 and gives
// 4. A style that is not in the table gives 0, the number of RenderStyle::Model.
jint javaStyleOf(RenderStyle style) {
    for (size_t i = 0; i < kStyleOfJava.size(); ++i) {
        if (kStyleOfJava[i] == style) return static_cast<jint>(i);
    }
    return 0;
}

/// Colours packed as 0xAARRGGBB, each channel divided by 255.
std::vector<kv::util::Vec4> coloursOf(JNIEnv* env, jintArray packed) {
    // Checked before GetArrayLength, which must not be given a null array.
    if (!packed) throw kv::jni::BadArgument("The gradient colours are null");
    std::vector<jint> values(static_cast<size_t>(env->GetArrayLength(packed)));
    // Copies the elements out of the Java heap, so there is no pinned array to release, even if a
    // later step throws. An empty array gives an empty list.
    env->GetIntArrayRegion(packed, 0, static_cast<jsize>(values.size()), values.data());
    std::vector<kv::util::Vec4> colours;
    colours.reserve(values.size());
    for (const jint value : values) {
        // A jint with an alpha of 0x80 or more is negative; as an unsigned value it shifts right
        // with zeros coming in.
        const auto bits = static_cast<uint32_t>(value);
        const auto channel = [bits](int shift) {
            return static_cast<float>((bits >> shift) & 0xFFu) / 255.0f;
        };
        // Alpha moves from the top byte to the last component: 0xFF336699 becomes (0.2, 0.4, 0.6,
        // 1), from 51, 102, 153 and 255 over 255.
        colours.emplace_back(channel(16), channel(8), channel(0), channel(24));
    }
    return colours;
}

}  // namespace

// Builds the exported symbol by which the Java runtime finds a native, so package, class and
// method must match the Java side letter for letter. The name is only pasted on, which is why even
// the keyword `delete` works as an argument.
#define KV_RENDERER(name) Java_com_korvandel_ziraravuverazev_renderer_FloorplanRenderer_##name

extern "C" {

// The returned number is the `handle` that the other natives take, until `delete` receives it.
JNIEXPORT jlong JNICALL KV_RENDERER(alloc)(JNIEnv* env, jclass, jobject downloader) {
    return guarded(env, [&] {
        // Unwrapped first, so if this throws, no renderer has been made.
        auto http = kv::jni::unwrap<kv::util::Http>(env, downloader);
        return kv::jni::newHandle<FloorplanRenderer>(std::move(http));
    });
}

JNIEXPORT void JNICALL KV_RENDERER(delete)(JNIEnv* env, jclass, jlong handle) {
    guarded(env, [&] { kv::jni::deleteHandle<FloorplanRenderer>(handle); });
}

JNIEXPORT void JNICALL KV_RENDERER(onSurfaceCreated)(JNIEnv* env, jclass, jlong handle) {
    guarded(env, [&] { renderer(handle)->onSurfaceCreated(); });
}

JNIEXPORT void JNICALL KV_RENDERER(onSurfaceChanged)(JNIEnv* env, jclass, jlong handle, jint width,
                                                     jint height) {
    guarded(env, [&] { renderer(handle)->onSurfaceChanged(width, height); });
}

JNIEXPORT void JNICALL KV_RENDERER(onSurfaceDestroyed)(JNIEnv* env, jclass, jlong handle) {
    guarded(env, [&] { renderer(handle)->onSurfaceDestroyed(); });
}

JNIEXPORT jboolean JNICALL KV_RENDERER(needsRender)(JNIEnv* env, jclass, jlong handle) {
    // The stated return type fixes the lambda's result as jboolean instead of whatever type
    // needsRender has.
    return guarded(env, [&]() -> jboolean { return renderer(handle)->needsRender(); });
}

JNIEXPORT void JNICALL KV_RENDERER(render)(JNIEnv* env, jclass, jlong handle) {
    guarded(env, [&] { renderer(handle)->render(); });
}

JNIEXPORT void JNICALL KV_RENDERER(setCutSection)(JNIEnv* env, jclass, jlong handle,
                                                  jfloat height) {
    guarded(env, [&] { renderer(handle)->setCutSection(height); });
}

JNIEXPORT void JNICALL KV_RENDERER(setXRayWallsEnabled)(JNIEnv* env, jclass, jlong handle,
                                                        jboolean enabled) {
    // jboolean is an unsigned byte, so the comparison turns every value other than 0 into true.
    guarded(env, [&] { renderer(handle)->setXRayWallsEnabled(enabled != JNI_FALSE); });
}

JNIEXPORT void JNICALL KV_RENDERER(setCameraController)(JNIEnv* env, jclass, jlong handle,
                                                        jobject controller) {
    guarded(env, [&] {
        // One shared pointer holds the renderer across both steps, and the handle is resolved
        // before the controller is unwrapped.
        const auto target = renderer(handle);
        auto cameraController =
            kv::jni::unwrap<kv::viewer::scenegraph::CameraController>(env, controller);
        target->setCameraController(std::move(cameraController));
    });
}

JNIEXPORT void JNICALL KV_RENDERER(setDesign)(JNIEnv* env, jclass, jlong handle, jobject design) {
    guarded(env, [&] {
        const auto target = renderer(handle);
        // Keeps the design alive until both calls below are through, since setDesign is given the
        // object and not the pointer.
        const auto shown = kv::jni::unwrap<kv::engine::model::Design>(env, design);
        target->setDesign(*shown, true, false, {});
        // The ceiling flag is part of the design but not among the arguments of setDesign, so it
        // is sent separately with each design.
        target->setCeilingsVisible(shown->showCeilings3D);
    });
}

JNIEXPORT void JNICALL KV_RENDERER(setFPSLoggingEnabled)(JNIEnv* env, jclass, jlong handle,
                                                         jboolean enabled) {
    guarded(env, [&] { renderer(handle)->setFPSLoggingEnabled(enabled != JNI_FALSE); });
}

JNIEXPORT void JNICALL KV_RENDERER(setDebugPicking)(JNIEnv*, jclass, jlong, jboolean) {}

JNIEXPORT jint JNICALL KV_RENDERER(getRenderStyle)(JNIEnv* env, jclass, jlong handle) {
    // Uses the same numbering as setRenderStyle, so a style set as 3 is also reported as 3.
    return guarded(env, [&] { return javaStyleOf(renderer(handle)->renderStyle()); });
}

JNIEXPORT void JNICALL KV_RENDERER(setRenderStyle)(JNIEnv* env, jclass, jlong handle, jint style) {
    guarded(env, [&] {
        const auto target = renderer(handle);
        // Negative values are huge when unsigned, so they change nothing either.
        const auto index = static_cast<uint32_t>(style);
        // Accepts 0 to 5. For example, 6 is past the end and -1 has become 4294967295; both leave
        // the current style as it is.
        if (index >= kStyleOfJava.size()) return;
        target->setRenderStyle(kStyleOfJava[index]);
    });
}

JNIEXPORT void JNICALL KV_RENDERER(setBackgroundGradient)(JNIEnv* env, jclass, jlong handle,
                                                          jintArray colours, jboolean horizontal) {
    guarded(env, [&] {
        // Read before the handle is used, so a null array ends the call with the renderer's
        // gradient untouched.
        const std::vector<kv::util::Vec4> stops = coloursOf(env, colours);
        renderer(handle)->setBackgroundGradient(stops, horizontal != JNI_FALSE);
    });
}

JNIEXPORT void JNICALL KV_RENDERER(pick)(JNIEnv*, jclass, jlong, jfloat, jfloat) {}

JNIEXPORT jfloatArray JNICALL KV_RENDERER(getCenter)(JNIEnv* env, jclass, jlong handle) {
    return guarded(env, [&] {
        // A local copy, so both corners in the next line come from the same reading of the bounds.
        const kv::util::BoundingBox bounds = renderer(handle)->bounds();
        // The midpoint of the box, not the mean of its vertices: corners (-2, 0, 0) and (4, 2, 3)
        // give (1, 1, 1.5).
        const kv::util::Vec3 centre = (bounds.min + bounds.max) * 0.5f;
        const std::array<jfloat, 3> values = {centre.x, centre.y, centre.z};
        jfloatArray result = env->NewFloatArray(3);
        // NewFloatArray returns null when it fails; leaving here keeps that null away from
        // SetFloatArrayRegion.
        if (!result) throw std::runtime_error("Out of Java memory");
        // Copies the three floats into the Java array, so the local `values` may end with the
        // lambda.
        env->SetFloatArrayRegion(result, 0, 3, values.data());
        return result;
    });
}

}  // extern "C"
