#pragma once

#include <jni.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

/// What every native shares: handles, the Java environment of a thread, text, local references
/// and the one exception barrier.
///
/// A handle is the address of a heap-allocated `std::shared_ptr`, the Java object's one share in
/// the native object; 0 is no handle. A handle is stored as the type through which it is read:
/// a downloader as `kv::util::Http`, a camera controller as `CameraController`.
namespace kv::jni {

/// A native's argument that the Java side should not have passed (a handle of 0, a null object,
/// a short array). It reaches Java as an `IllegalArgumentException`.
class BadArgument : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

/// The share that a handle is the address of; Java keeps that address in a `long`.
template <class Held>
std::shared_ptr<Held>* shareAt(jlong handle) {
    const auto address = static_cast<intptr_t>(handle);
    return reinterpret_cast<std::shared_ptr<Held>*>(address);  // NOLINT(performance-no-int-to-ptr)
}

/// Gives Java a new handle to `object`.
template <class Held>
jlong makeHandle(std::shared_ptr<Held> object) {
    auto holder = std::make_unique<std::shared_ptr<Held>>(std::move(object));
    return static_cast<jlong>(reinterpret_cast<intptr_t>(holder.release()));
}

/// A new handle to a new `T` made from `args`, held as `Held`. The object is allocated on its
/// own, apart from the shared pointer's control block, so that its memory goes when it dies even
/// while weak references (those of its downloads' callbacks) keep the control block.
template <class T, class Held = T, class... Args>
jlong newHandle(Args&&... args) {
    std::shared_ptr<Held> object(std::make_unique<T>(std::forward<Args>(args)...));
    return makeHandle(std::move(object));
}

/// A share of the handle's object, for the duration of a call.
template <class Held>
std::shared_ptr<Held> fromHandle(jlong handle) {
    if (handle == 0) throw BadArgument("The native handle is 0: the object has been closed");
    return *shareAt<Held>(handle);
}

/// The object behind a handle stored as its base `Held`.
template <class T, class Held>
std::shared_ptr<T> fromHandleAs(jlong handle) {
    return std::static_pointer_cast<T>(fromHandle<Held>(handle));
}

/// Drops the handle's share; 0 is ignored.
template <class Held>
void deleteHandle(jlong handle) {
    delete shareAt<Held>(handle);
}

/// The handle in the `long` field "ptr" of a Java object.
jlong handleOf(JNIEnv* env, jobject object);

/// A share of the object behind the handle in the "ptr" field of `object`.
template <class Held>
std::shared_ptr<Held> unwrap(JNIEnv* env, jobject object) {
    return fromHandle<Held>(handleOf(env, object));
}

/// A new Java object of `className` (slash-separated), made by its constructor from a `long`.
jobject wrap(JNIEnv* env, jlong handle, const char* className);

/// Remembers the Java VM of `env` for the threads that call into Java later.
void initJavaVM(JNIEnv* env);

/// The calling thread's Java environment. A thread that is not yet known to the VM is attached,
/// and detached again when it ends.
JNIEnv* getEnv();

/// Text from Java as standard UTF-8; characters beyond the 16-bit plane come out whole. An
/// unpaired surrogate becomes U+FFFD.
std::string toUtf8(JNIEnv* env, jstring text);

/// Text for Java from UTF-8; bytes that are not UTF-8 become U+FFFD.
jstring toJava(JNIEnv* env, const std::string& utf8);

/// `utf8` as it comes back from a trip through Java: the same for valid UTF-8.
std::string javaRoundTrip(const std::string& utf8);

/// Owns one local reference, so that a native that makes many of them in a loop stays within
/// the VM's table.
template <class T = jobject>
class LocalRef {
public:
    LocalRef(JNIEnv* env, T object) : env_(env), object_(object) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    ~LocalRef() {
        if (object_) env_->DeleteLocalRef(object_);
    }

    T get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    JNIEnv* env_;
    T object_;
};

/// Makes the Java exception for an error raised in native code pending.
void throwJavaException(JNIEnv* env, const std::exception* error);

/// Runs a native's body: a C++ exception becomes a pending Java exception with the same message,
/// and the native returns a zero result.
template <class Body>
auto guarded(JNIEnv* env, Body&& body) noexcept -> decltype(body()) {
    using Result = decltype(body());
    try {
        return body();
    } catch (const std::exception& error) {
        throwJavaException(env, &error);
    } catch (...) {
        throwJavaException(env, nullptr);
    }
    if constexpr (!std::is_void_v<Result>) return Result{};
}

}  // namespace kv::jni
