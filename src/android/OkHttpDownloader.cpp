#include "android/OkHttpDownloader.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "android/Jni.h"

namespace kv::util {

OkHttpDownloader::OkHttpDownloader(JNIEnv* env, jobject javaDownloader) {
    jni::initJavaVM(env);
    const jni::LocalRef<jclass> javaClass(env, env->GetObjectClass(javaDownloader));
    getMethod_ = env->GetMethodID(javaClass.get(), "get", "(Ljava/lang/String;)V");
    postMethod_ = env->GetMethodID(javaClass.get(), "post", "(Ljava/lang/String;[B)V");
    if (!getMethod_ || !postMethod_) {
        env->ExceptionClear();
        throw std::runtime_error(
            "The Java downloader has no methods get(String) and "
            "post(String, byte[])");
    }
    javaObject_ = env->NewGlobalRef(javaDownloader);
}

OkHttpDownloader::~OkHttpDownloader() {
    // Callbacks still waiting are dropped uncalled: whoever made them has let go of this client.
    if (!javaObject_) return;
    try {
        jni::getEnv()->DeleteGlobalRef(javaObject_);
    } catch (const std::exception&) {
        // No Java VM to give the reference back to.
    }
}

void OkHttpDownloader::destroy(JNIEnv* env) {
    jobject object = nullptr;
    std::vector<PendingRequest> waiting;
    {
        const std::lock_guard lock(mutex_);
        std::swap(object, javaObject_);
        for (auto entry = pending_.begin(); entry != pending_.end();) {
            Queue& queue = entry->second;
            const auto firstWaiting = std::find_if(queue.begin(), queue.end(),
                                                   [](const PendingRequest& r) { return !r.sent; });
            std::move(firstWaiting, queue.end(), std::back_inserter(waiting));
            queue.erase(firstWaiting, queue.end());
            entry = queue.empty() ? pending_.erase(entry) : std::next(entry);
        }
    }
    if (object) env->DeleteGlobalRef(object);
    for (const PendingRequest& request : waiting) {
        if (request.onFailure) request.onFailure();
    }
}

void OkHttpDownloader::get(const std::string& url, const SuccessCallback& onSuccess,
                           const FailureCallback& onFailure) {
    enqueue(url, PendingRequest{0, onSuccess, onFailure, std::nullopt, false});
}

void OkHttpDownloader::post(const std::string& url, const std::vector<unsigned char>& body,
                            const SuccessCallback& onSuccess, const FailureCallback& onFailure) {
    enqueue(url, PendingRequest{0, onSuccess, onFailure, body, false});
}

void OkHttpDownloader::enqueue(const std::string& url, PendingRequest request) {
    // Java hands the URL back in its own encoding; key the table the way it will come back.
    const std::string key = jni::javaRoundTrip(url);
    std::vector<PendingRequest> outgoing;
    bool accepted = false;
    {
        const std::lock_guard lock(mutex_);
        if (javaObject_) {
            request.id = nextId_++;
            pending_[key].push_back(request);
            outgoing = takeSendable(key);
            accepted = true;
        }
    }
    if (!accepted) {
        if (request.onFailure) request.onFailure();
        return;
    }
    send(key, outgoing);
}

std::vector<OkHttpDownloader::PendingRequest> OkHttpDownloader::takeSendable(
    const std::string& url) {
    std::vector<PendingRequest> outgoing;
    const auto entry = pending_.find(url);
    if (entry == pending_.end()) return outgoing;
    bool anySent = false;
    bool postSent = false;
    for (PendingRequest& request : entry->second) {
        if (request.sent) {
            anySent = true;
            postSent = postSent || request.postBody.has_value();
            continue;
        }
        const bool isPost = request.postBody.has_value();
        if (postSent || (isPost && anySent)) break;
        request.sent = true;
        // Only what the Java call needs; the callbacks stay in the table.
        outgoing.push_back(PendingRequest{request.id, {}, {}, request.postBody, true});
        if (isPost) break;
        anySent = true;
    }
    return outgoing;
}

void OkHttpDownloader::send(const std::string& url, const std::vector<PendingRequest>& requests) {
    // Every request here is marked as sent, and nothing else would send it: a failure callback
    // that throws must not keep the rest from going out.
    std::exception_ptr firstError;
    for (const PendingRequest& request : requests) {
        if (callJava(url, request)) continue;
        try {
            fail(url, request.id);
        } catch (...) {
            if (!firstError) firstError = std::current_exception();
        }
    }
    if (firstError) std::rethrow_exception(firstError);
}

void OkHttpDownloader::endThenSend(const std::function<void()>& callback, const std::string& url,
                                   const std::vector<PendingRequest>& outgoing) {
    try {
        callback();
    } catch (...) {
        send(url, outgoing);
        throw;
    }
    send(url, outgoing);
}

bool OkHttpDownloader::callJava(const std::string& url, const PendingRequest& request) {
    JNIEnv* env = nullptr;
    try {
        env = jni::getEnv();
        jobject target = nullptr;
        {
            const std::lock_guard lock(mutex_);
            if (javaObject_) target = env->NewLocalRef(javaObject_);
        }
        if (!target) return false;
        const jni::LocalRef<jobject> downloader(env, target);
        const jni::LocalRef<jstring> javaUrl(env, jni::toJava(env, url));
        if (request.postBody) {
            const auto& body = *request.postBody;
            const auto length = static_cast<jsize>(body.size());
            const jni::LocalRef<jbyteArray> bytes(env, env->NewByteArray(length));
            if (!bytes) throw std::runtime_error("Out of Java memory");
            env->SetByteArrayRegion(bytes.get(), 0, length,
                                    reinterpret_cast<const jbyte*>(body.data()));
            env->CallVoidMethod(downloader.get(), postMethod_, javaUrl.get(), bytes.get());
        } else {
            env->CallVoidMethod(downloader.get(), getMethod_, javaUrl.get());
        }
    } catch (const std::exception&) {
        if (env) env->ExceptionClear();
        return false;
    }
    // Java refused the request (a bad URL, a closed downloader): it fails here.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return true;
}

std::optional<OkHttpDownloader::PendingRequest> OkHttpDownloader::finishOldest(
    const std::string& url) {
    const auto entry = pending_.find(url);
    if (entry == pending_.end()) return std::nullopt;
    Queue& queue = entry->second;
    const auto oldest =
        std::find_if(queue.begin(), queue.end(), [](const PendingRequest& r) { return r.sent; });
    if (oldest == queue.end()) return std::nullopt;
    PendingRequest request = std::move(*oldest);
    queue.erase(oldest);
    if (queue.empty()) pending_.erase(entry);
    return request;
}

void OkHttpDownloader::fail(const std::string& url, uint64_t id) {
    std::optional<PendingRequest> failed;
    std::vector<PendingRequest> outgoing;
    {
        const std::lock_guard lock(mutex_);
        const auto entry = pending_.find(url);
        if (entry == pending_.end()) return;
        Queue& queue = entry->second;
        auto request = std::find_if(queue.begin(), queue.end(),
                                    [id](const PendingRequest& r) { return r.id == id; });
        if (request == queue.end()) {
            // An answer to another GET of this URL, sent at the same time, has ended this one:
            // now that one will never hear back, so it is the one to fail.
            request = std::find_if(queue.begin(), queue.end(),
                                   [](const PendingRequest& r) { return r.sent; });
        }
        if (request == queue.end()) return;
        failed = std::move(*request);
        queue.erase(request);
        if (queue.empty()) {
            pending_.erase(entry);
        } else {
            outgoing = takeSendable(url);
        }
    }
    endThenSend(
        [&] {
            if (failed->onFailure) failed->onFailure();
        },
        url, outgoing);
}

void OkHttpDownloader::downloadFinished(const std::string& url,
                                        const std::vector<unsigned char>& body) {
    std::optional<PendingRequest> finished;
    std::vector<PendingRequest> outgoing;
    {
        const std::lock_guard lock(mutex_);
        finished = finishOldest(url);
        outgoing = takeSendable(url);
    }
    endThenSend(
        [&] {
            if (finished && finished->onSuccess) finished->onSuccess(body);
        },
        url, outgoing);
}

void OkHttpDownloader::downloadFailed(const std::string& url) {
    std::optional<PendingRequest> failed;
    std::vector<PendingRequest> outgoing;
    {
        const std::lock_guard lock(mutex_);
        failed = finishOldest(url);
        outgoing = takeSendable(url);
    }
    endThenSend(
        [&] {
            if (failed && failed->onFailure) failed->onFailure();
        },
        url, outgoing);
}

}  // namespace kv::util
