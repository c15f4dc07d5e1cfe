/*
 * Starts a Java VM inside the test process and wraps the JNI calls that tests need. javaEnv
 * supplies the environment that the other functions take, and is to be called on the thread that
 * will use it. Java exceptions pass through check, which turns them into C++ ones.
 */
#include "support/JavaVm.h"

#include <stdexcept>

#include "android/Jni.h"

namespace kv::test {
namespace {

JavaVM* startVm() {
    std::string classPath = std::string("-Djava.class.path=") + KV_TEST_CLASS_PATH;
    std::string checks = "-Xcheck:jni";
    // The options keep bare pointers into the two strings, which must therefore live until the VM
    // is created.
    JavaVMOption options[] = {{classPath.data(), nullptr}, {checks.data(), nullptr}};
    JavaVMInitArgs arguments{};
    arguments.version = JNI_VERSION_1_8;
    arguments.nOptions = 2;
    arguments.options = options;
    JavaVM* vm = nullptr;
    void* env = nullptr;
    if (JNI_CreateJavaVM(&vm, &env, &arguments) != JNI_OK) {
        throw std::runtime_error("The Java VM does not start");
    }
    return vm;
}

void check(JNIEnv* env, const char* what) {
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        // Cleared before the throw, since few JNI calls are allowed while a Java exception is
        // pending.
        env->ExceptionClear();
        throw std::runtime_error(std::string("Java failed: ") + what);
    }
}

}  // namespace

JNIEnv* javaEnv() {
    // Initialised once even when threads race here; if startVm throws, the next call tries again.
    static JavaVM* vm = startVm();
    void* env = nullptr;
    // Succeeds on the thread that started the VM and on those already attached; another thread is
    // attached below.
    if (vm->GetEnv(&env, JNI_VERSION_1_8) == JNI_OK) return static_cast<JNIEnv*>(env);
    vm->AttachCurrentThread(&env, nullptr);
    return static_cast<JNIEnv*>(env);
}

jobject newJavaObject(JNIEnv* env, const char* className) {
    jclass type = env->FindClass(className);
    // A failed lookup has to stop here, before the null class reaches GetMethodID.
    check(env, className);
    jobject object = env->NewObject(type, env->GetMethodID(type, "<init>", "()V"));
    check(env, className);
    env->DeleteLocalRef(type);
    return object;
}

std::vector<std::string> callStrings(JNIEnv* env, jobject object, const char* method) {
    jclass type = env->GetObjectClass(object);
    auto array = static_cast<jobjectArray>(
        env->CallObjectMethod(object, env->GetMethodID(type, method, "()[Ljava/lang/String;")));
    check(env, method);
    std::vector<std::string> result;
    for (jsize i = 0; i < env->GetArrayLength(array); ++i) {
        const jni::LocalRef<jstring> text(
            env, static_cast<jstring>(env->GetObjectArrayElement(array, i)));
        result.push_back(jni::toUtf8(env, text.get()));
    }
    env->DeleteLocalRef(array);
    env->DeleteLocalRef(type);
    return result;
}

void setStringField(JNIEnv* env, jobject object, const char* field, const std::string& value) {
    jclass type = env->GetObjectClass(object);
    // Reads up to the first zero byte and expects Java's modified UTF-8, so plain ASCII values are
    // the simplest choice.
    jstring text = env->NewStringUTF(value.c_str());
    env->SetObjectField(object, env->GetFieldID(type, field, "Ljava/lang/String;"), text);
    check(env, field);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(type);
}

}  // namespace kv::test
