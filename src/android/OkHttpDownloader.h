#pragma once

#include <jni.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Http.h"

namespace kv::util {

/// The engine's HTTP client on Android: every request goes to the Java downloader, whose
/// `downloadFinished` and `downloadFailed` natives bring the outcome back on a Java thread.
///
/// Java reports an outcome by URL only, so requests to one URL wait in a queue and each outcome
/// ends the oldest request that has gone out. GETs to one URL go out together, since they all
/// get the same answer; a POST goes out alone, after the outcome of everything before it, so
/// that no search gets the reply to another's body.
///
/// Any thread. The lock is innermost: neither Java nor a callback runs while it is held.
class OkHttpDownloader final : public Http {
public:
    /// Keeps a global reference to the Java downloader and learns the Java VM.
    OkHttpDownloader(JNIEnv* env, jobject javaDownloader);
    ~OkHttpDownloader() override;
    OkHttpDownloader(const OkHttpDownloader&) = delete;
    OkHttpDownloader& operator=(const OkHttpDownloader&) = delete;

    /// Lets go of the Java downloader: later requests fail at once, and so do those still
    /// waiting for their turn; answers to those already sent are still delivered.
    void destroy(JNIEnv* env);

    void get(const std::string& url, const SuccessCallback& onSuccess,
             const FailureCallback& onFailure) override;
    void post(const std::string& url, const std::vector<unsigned char>& body,
              const SuccessCallback& onSuccess, const FailureCallback& onFailure) override;

    /// The body is valid for the duration of the call.
    void downloadFinished(const std::string& url, const std::vector<unsigned char>& body);
    void downloadFailed(const std::string& url);

private:
    struct PendingRequest {
        uint64_t id = 0;
        SuccessCallback onSuccess;
        FailureCallback onFailure;
        std::optional<std::vector<unsigned char>> postBody;  ///< Empty for a GET.
        bool sent = false;
    };
    /// The requests of one URL, oldest first; those sent come before those that wait.
    using Queue = std::deque<PendingRequest>;

    void enqueue(const std::string& url, PendingRequest request);
    /// With the lock held: marks the requests of `url` that may go out now and returns copies.
    std::vector<PendingRequest> takeSendable(const std::string& url);
    void send(const std::string& url, const std::vector<PendingRequest>& requests);
    /// Runs the callback of a request that has ended, then sends `outgoing`, even when the
    /// callback throws; the exception goes on to the caller afterwards.
    void endThenSend(const std::function<void()>& callback, const std::string& url,
                     const std::vector<PendingRequest>& outgoing);
    /// Calls Java; false if Java refused the request.
    bool callJava(const std::string& url, const PendingRequest& request);
    /// Ends the oldest request of `url` that went out.
    std::optional<PendingRequest> finishOldest(const std::string& url);
    /// Fails request `id`, whose call Java refused, or a request of `url` still out in its
    /// place when an answer to another call has ended it already.
    void fail(const std::string& url, uint64_t id);

    std::mutex mutex_;
    jobject javaObject_ = nullptr;  ///< Global reference; null after `destroy`.
    jmethodID getMethod_ = nullptr;
    jmethodID postMethod_ = nullptr;
    std::map<std::string, Queue> pending_;  ///< Keyed by the URL as Java gives it back.
    uint64_t nextId_ = 1;
};

}  // namespace kv::util
