// The natives of com.korvandel.ziraravuverazev.util.OkHttpDownloader.

#include <vector>

#include "android/Jni.h"
#include "android/OkHttpDownloader.h"
#include "com_korvandel_ziraravuverazev_util_OkHttpDownloader.h"

using kv::jni::guarded;
using kv::util::Http;
using kv::util::OkHttpDownloader;

namespace {

// The handle holds the downloader as `Http`, the type with which `alloc` made it and `delete`
// releases it; all three must name the same one.
std::shared_ptr<OkHttpDownloader> downloader(jlong handle) {
    return kv::jni::fromHandleAs<OkHttpDownloader, Http>(handle);
}

// Copies the Java array, so the result does not depend on it after the call. An empty array gives
// an empty vector, while null throws.
std::vector<unsigned char> bytesOf(JNIEnv* env, jbyteArray array) {
    if (!array) throw kv::jni::BadArgument("The downloaded data is null");
    std::vector<unsigned char> bytes(static_cast<size_t>(env->GetArrayLength(array)));
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                            reinterpret_cast<jbyte*>(bytes.data()));
    return bytes;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL
Java_com_korvandel_ziraravuverazev_util_OkHttpDownloader_alloc(JNIEnv* env, jobject self) {
    // Unlike the other natives here, this one belongs to an instance: the Java object itself is
    // passed on to the new downloader.
    return guarded(env, [&] { return kv::jni::newHandle<OkHttpDownloader, Http>(env, self); });
}

JNIEXPORT void JNICALL
Java_com_korvandel_ziraravuverazev_util_OkHttpDownloader_delete(JNIEnv* env, jclass, jlong handle) {
    guarded(env, [&] { kv::jni::deleteHandle<Http>(handle); });
}

JNIEXPORT void JNICALL Java_com_korvandel_ziraravuverazev_util_OkHttpDownloader_destroy(
    JNIEnv* env, jclass, jlong handle) {
    // Acts on the downloader but leaves the handle in place, so it must come before `delete`,
    // which gives the handle up.
    guarded(env, [&] { downloader(handle)->destroy(env); });
}

JNIEXPORT void JNICALL Java_com_korvandel_ziraravuverazev_util_OkHttpDownloader_downloadFinished(
    JNIEnv* env, jclass, jlong handle, jstring url, jbyteArray data) {
    guarded(env, [&] {
        const auto client = downloader(handle);
        // Both arguments are converted before the call, so null data throws and the downloader is
        // not told of a finished download.
        client->downloadFinished(kv::jni::toUtf8(env, url), bytesOf(env, data));
    });
}

JNIEXPORT void JNICALL Java_com_korvandel_ziraravuverazev_util_OkHttpDownloader_downloadFailed(
    JNIEnv* env, jclass, jlong handle, jstring url) {
    guarded(env, [&] { downloader(handle)->downloadFailed(kv::jni::toUtf8(env, url)); });
}

}  // extern "C"
