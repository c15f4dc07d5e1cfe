#include "android/Jni.h"

#include <atomic>
#include <vector>

namespace kv::jni {
namespace {

std::atomic<JavaVM*> processVM{nullptr};

/// What stands in for a sequence that is not well-formed UTF-8.
constexpr char32_t kReplacement = 0xFFFD;

/// The environment of one thread, and whether this library attached it.
struct ThreadEnv {
    JNIEnv* env = nullptr;
    bool attached = false;

    ThreadEnv() = default;
    ThreadEnv(const ThreadEnv&) = delete;
    ThreadEnv& operator=(const ThreadEnv&) = delete;
    ~ThreadEnv() {
        JavaVM* vm = processVM.load();
        if (attached && vm) vm->DetachCurrentThread();
    }
};

thread_local ThreadEnv threadEnv;

/// One code point from `text` at `i`, which moves past it; U+FFFD for bytes that are not UTF-8.
char32_t decodeUtf8(const std::string& text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    size_t k = 1;
    for (; k < static_cast<size_t>(length); ++k) {
        if (i + k >= text.size() || (byte(i + k) & 0xC0) != 0x80) break;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (k < static_cast<size_t>(length)) {
        i += k;
        return kReplacement;
    }
    i += k;
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < least || code > 0x10FFFF || surrogate ? kReplacement : code;
}

std::u16string toUtf16(const std::string& utf8) {
    std::u16string result;
    result.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t code = decodeUtf8(utf8, i);
        if (code < 0x10000) {
            result.push_back(static_cast<char16_t>(code));
        } else {
            result.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        }
    }
    return result;
}

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string fromUtf16(const char16_t* units, size_t count) {
    std::string result;
    result.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const char16_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (high && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            appendUtf8(result, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUtf8(result, high || low ? kReplacement : unit);
        }
    }
    return result;
}

/// A C++ exception that carries a Java exception already pending.
class PendingJavaException : public std::runtime_error {
public:
    PendingJavaException() : std::runtime_error("A Java exception is pending") {}
};

void throwNew(JNIEnv* env, const std::exception* error) {
    const bool badArgument = dynamic_cast<const BadArgument*>(error) != nullptr;
    const char* className =
        badArgument ? "java/lang/IllegalArgumentException" : "java/lang/RuntimeException";
    const LocalRef<jclass> exceptionClass(env, env->FindClass(className));
    if (!exceptionClass) return;
    const jmethodID constructor =
        env->GetMethodID(exceptionClass.get(), "<init>", "(Ljava/lang/String;)V");
    if (!constructor) return;
    const LocalRef<jstring> message(
        env, toJava(env, error ? error->what() : "Unknown error in native code"));
    const LocalRef<jobject> exception(
        env, env->NewObject(exceptionClass.get(), constructor, message.get()));
    if (exception) env->Throw(static_cast<jthrowable>(exception.get()));
}

}  // namespace

jlong handleOf(JNIEnv* env, jobject object) {
    if (!object) throw BadArgument("A Java object argument is null");
    const LocalRef<jclass> objectClass(env, env->GetObjectClass(object));
    const jfieldID field = env->GetFieldID(objectClass.get(), "ptr", "J");
    if (!field) {
        env->ExceptionClear();
        throw std::runtime_error(
            "Java object does not contain 'long ptr' member field required for unwrapping");
    }
    return env->GetLongField(object, field);
}

jobject wrap(JNIEnv* env, jlong handle, const char* className) {
    const LocalRef<jclass> wrapperClass(env, env->FindClass(className));
    if (!wrapperClass) {
        env->ExceptionClear();
        throw std::runtime_error(std::string("Could not find class ") + className);
    }
    const jmethodID constructor = env->GetMethodID(wrapperClass.get(), "<init>", "(J)V");
    if (!constructor) {
        env->ExceptionClear();
        throw std::runtime_error(std::string("Could not find constructor for ") + className);
    }
    jobject object = env->NewObject(wrapperClass.get(), constructor, handle);
    if (env->ExceptionCheck()) throw PendingJavaException();
    return object;
}

void initJavaVM(JNIEnv* env) {
    JavaVM* vm = nullptr;
    if (env->GetJavaVM(&vm) == JNI_OK) processVM.store(vm);
}

JNIEnv* getEnv() {
    if (threadEnv.env) return threadEnv.env;
    JavaVM* vm = processVM.load();
    if (!vm) throw std::runtime_error("Trying to get JNIEnv without initialized JavaVM");

    void* known = nullptr;
    if (vm->GetEnv(&known, JNI_VERSION_1_6) == JNI_OK) {
        threadEnv.env = static_cast<JNIEnv*>(known);
        return threadEnv.env;
    }
    JNIEnv* attached = nullptr;
#ifdef __ANDROID__
    const jint status = vm->AttachCurrentThread(&attached, nullptr);
#else
    const jint status = vm->AttachCurrentThread(reinterpret_cast<void**>(&attached), nullptr);
#endif
    if (status != JNI_OK || !attached) {
        throw std::runtime_error("Could not attach the thread to the Java VM");
    }
    threadEnv.env = attached;
    threadEnv.attached = true;
    return attached;
}

std::string toUtf8(JNIEnv* env, jstring text) {
    if (!text) throw BadArgument("A string argument is null");
    const jsize length = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(length));
    env->GetStringRegion(text, 0, length, units.data());
    static_assert(sizeof(jchar) == sizeof(char16_t));
    return fromUtf16(reinterpret_cast<const char16_t*>(units.data()), units.size());
}

jstring toJava(JNIEnv* env, const std::string& utf8) {
    const std::u16string units = toUtf16(utf8);
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()),
                                    static_cast<jsize>(units.size()));
    if (!result) throw PendingJavaException();
    return result;
}

std::string javaRoundTrip(const std::string& utf8) {
    const std::u16string units = toUtf16(utf8);
    return fromUtf16(units.data(), units.size());
}

void throwJavaException(JNIEnv* env, const std::exception* error) {
    // An exception that Java raised first is the one to report.
    if (env->ExceptionCheck()) return;
    try {
        throwNew(env, error);
    } catch (...) {
        // Java could not even make the exception; its own error is pending now.
    }
}

}  // namespace kv::jni
