#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kv::viewer::data {

/// The bookkeeping of "one download per URL": the results kept by URL, and the callbacks that wait
/// for a download in flight. It downloads and decodes nothing itself, and calls back with its lock
/// released, so that a callback may ask again, also for the URL that it is being given.
template <class Result>
class DownloadTable {
public:
    using Callback = std::function<void(const Result&)>;

    /// With `keepEvery`, every result is kept, also one that nobody waited for any more.
    explicit DownloadTable(bool keepEvery = false) : keepEvery_(keepEvery) {}

    /// Calls back at once with a kept result and returns false; otherwise the callback waits, and
    /// the result is true when the caller has to start the download because nothing is in flight.
    /// The result is kept when any of the waiting requests asks for it.
    bool request(const std::string& url, Callback callback, bool keep) {
        std::optional<Result> kept;
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = kept_.find(url); found != kept_.end()) {
                kept = found->second;
            } else {
                Waiting& waiting = waiting_[url];
                waiting.callbacks.push_back(std::move(callback));
                waiting.keep = waiting.keep || keep;
                return waiting.callbacks.size() == 1;
            }
        }
        callback(*kept);
        return false;
    }

    /// Ends the download of `url`: keeps the result if asked to, then calls every waiting callback
    /// in the order of the requests. `onDelivery` runs first, under the lock.
    template <class OnDelivery>
    void deliver(const std::string& url, const Result& result, OnDelivery&& onDelivery) {
        Waiting waiting;
        {
            const std::lock_guard lock(mutex_);
            if (const auto found = waiting_.find(url); found != waiting_.end()) {
                waiting = std::move(found->second);
                waiting_.erase(found);
            }
            if (waiting.keep || keepEvery_) kept_[url] = result;
            onDelivery();
        }
        for (const Callback& callback : waiting.callbacks) callback(result);
    }

    /// Forgets the kept results and, with `dropWaiting`, the waiting callbacks without calling
    /// them. Downloads in flight go on and deliver to nobody.
    void clear(bool dropWaiting) {
        std::map<std::string, Result> kept;
        std::map<std::string, Waiting> waiting;
        {
            const std::lock_guard lock(mutex_);
            kept.swap(kept_);
            if (dropWaiting) waiting.swap(waiting_);
        }
        // What the callbacks hold goes here, unlocked: its release may call back into us.
    }

private:
    struct Waiting {
        std::vector<Callback> callbacks;
        bool keep = false;
    };

    const bool keepEvery_;
    std::mutex mutex_;
    std::map<std::string, Result> kept_;
    std::map<std::string, Waiting> waiting_;
};

}  // namespace kv::viewer::data
