// The natives of the demo's window-free GL surface.

#include <jni.h>

#include <memory>

#include "HeadlessGl.h"

namespace {

// Undoes the cast in `create`. The handle must be 0, which gives null, or a value from `create`
// that has not yet gone to `destroy`.
kv::host::HeadlessGl* surfaceOf(jlong handle) {
    // Java keeps the surface's address in a long.
    const auto address = static_cast<intptr_t>(handle);
    return reinterpret_cast<kv::host::HeadlessGl*>(address);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_demo_DemoSurface_create(JNIEnv*, jclass, jint width, jint height) {
    // When no context can be made, the pointer is null and Java gets 0. Otherwise `release` hands
    // ownership to the Java side, which must give the handle to `destroy` once.
    auto surface =
        kv::host::HeadlessGl::create(kv::host::HeadlessGl::versionFromEnvironment(), width, height);
    return static_cast<jlong>(reinterpret_cast<intptr_t>(surface.release()));
}

JNIEXPORT jbyteArray JNICALL Java_demo_DemoSurface_readPixels(JNIEnv* env, jclass, jlong handle,
                                                              jint width, jint height) {
    if (handle == 0) return nullptr;
    // The read goes to the context that is current on the calling thread; the handle only tells
    // whether there is a surface.
    const kv::util::Image image = kv::host::HeadlessGl::readPixels(0, 0, width, height);
    const auto size = static_cast<jsize>(image.pixels.size());
    jbyteArray bytes = env->NewByteArray(size);
    // Null here means that the JVM had no memory for the array; its exception is pending and null
    // goes back to Java.
    if (bytes) {
        env->SetByteArrayRegion(bytes, 0, size,
                                reinterpret_cast<const jbyte*>(image.pixels.data()));
    }
    return bytes;
}

JNIEXPORT void JNICALL Java_demo_DemoSurface_destroy(JNIEnv*, jclass, jlong handle) {
    // Takes ownership back, so the surface is destroyed on leaving the function. A handle of 0
    // destroys nothing.
    std::unique_ptr<kv::host::HeadlessGl> surface(surfaceOf(handle));
}

}  // extern "C"
