// The natives of com.korvandel.ziraravuverazev.Project.

#include "android/Jni.h"
#include "android/ProjectText.h"
#include "com_korvandel_ziraravuverazev_Project.h"

using kv::engine::Kvml;
using kv::engine::model::Design;
using kv::jni::guarded;
using kv::jni::LocalRef;

namespace {

constexpr const char* kFloorClass = "com/korvandel/ziraravuverazev/Floor";
constexpr const char* kDesignClass = "com/korvandel/ziraravuverazev/Design";
constexpr const char* kDesignHandleClass = "com/korvandel/ziraravuverazev/Project$Design";

/// A class and its constructor, looked up once per call.
struct JavaType {
    LocalRef<jclass> type;
    jmethodID constructor = nullptr;

    JavaType(JNIEnv* env, const char* name, const char* signature)
        : type(env, env->FindClass(name)) {
        if (type) constructor = env->GetMethodID(type.get(), "<init>", signature);
        if (!constructor) {
            env->ExceptionClear();
            throw std::runtime_error(std::string("Could not find constructor for ") + name);
        }
    }
};

jobjectArray designsOf(JNIEnv* env, const JavaType& designType, const kv::engine::Floor& floor) {
    jobjectArray designs = env->NewObjectArray(static_cast<jsize>(floor.designs.size()),
                                               designType.type.get(), nullptr);
    if (!designs) throw std::runtime_error("Out of Java memory");
    for (size_t i = 0; i < floor.designs.size(); ++i) {
        const Design& design = *floor.designs[i];
        const LocalRef<jstring> name(env, kv::jni::toJava(env, design.name));
        const LocalRef<jobject> object(env,
                                       env->NewObject(designType.type.get(), designType.constructor,
                                                      static_cast<jint>(design.id), name.get()));
        env->SetObjectArrayElement(designs, static_cast<jsize>(i), object.get());
    }
    return designs;
}

}  // namespace

extern "C" {

JNIEXPORT jlong JNICALL Java_com_korvandel_ziraravuverazev_Project_alloc(JNIEnv* env, jclass,
                                                                         jstring text) {
    return guarded(env, [&]() -> jlong {
        std::shared_ptr<Kvml> project = kv::jni::readProjectText(kv::jni::toUtf8(env, text));
        return project ? kv::jni::makeHandle(std::move(project)) : 0;
    });
}

JNIEXPORT void JNICALL Java_com_korvandel_ziraravuverazev_Project_delete(JNIEnv* env, jclass,
                                                                         jlong handle) {
    guarded(env, [&] { kv::jni::deleteHandle<Kvml>(handle); });
}

JNIEXPORT jobjectArray JNICALL Java_com_korvandel_ziraravuverazev_Project_getFloors(JNIEnv* env,
                                                                                    jclass,
                                                                                    jlong handle) {
    return guarded(env, [&] {
        const std::vector<kv::engine::Floor> floors = kv::jni::fromHandle<Kvml>(handle)->floors;
        const JavaType floorType(env, kFloorClass,
                                 "(ILjava/lang/String;[Lcom/korvandel/ziraravuverazev/Design;)V");
        const JavaType designType(env, kDesignClass, "(ILjava/lang/String;)V");
        jobjectArray result =
            env->NewObjectArray(static_cast<jsize>(floors.size()), floorType.type.get(), nullptr);
        if (!result) throw std::runtime_error("Out of Java memory");
        for (size_t i = 0; i < floors.size(); ++i) {
            const LocalRef<jstring> name(env, kv::jni::toJava(env, floors[i].name));
            const LocalRef<jobjectArray> designs(env, designsOf(env, designType, floors[i]));
            const LocalRef<jobject> floor(
                env, env->NewObject(floorType.type.get(), floorType.constructor,
                                    static_cast<jint>(floors[i].id), name.get(), designs.get()));
            env->SetObjectArrayElement(result, static_cast<jsize>(i), floor.get());
        }
        return result;
    });
}

JNIEXPORT jobject JNICALL Java_com_korvandel_ziraravuverazev_Project_findDesign(JNIEnv* env, jclass,
                                                                                jlong handle,
                                                                                jint designId) {
    return guarded(env, [&]() -> jobject {
        std::shared_ptr<Design> design = kv::jni::fromHandle<Kvml>(handle)->findDesign(designId);
        if (!design) return nullptr;
        const jlong designHandle = kv::jni::makeHandle(std::move(design));
        try {
            return kv::jni::wrap(env, designHandle, kDesignHandleClass);
        } catch (...) {
            kv::jni::deleteHandle<Design>(designHandle);
            throw;
        }
    });
}

JNIEXPORT void JNICALL Java_com_korvandel_ziraravuverazev_Project_deleteDesign(JNIEnv* env, jclass,
                                                                               jlong designHandle) {
    guarded(env, [&] { kv::jni::deleteHandle<Design>(designHandle); });
}

}  // extern "C"
