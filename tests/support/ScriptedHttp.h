#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Http.h"

namespace kv::test {

using Bytes = std::vector<unsigned char>;

inline Bytes bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

/// A scripted stand-in for the application's HTTP client.
///
/// Every request is recorded. A request that a rule matches is answered at once, inside `get` or
/// `post`; every other one is held until the test answers it, in any order and from any thread,
/// by its ticket (the number of the request, from 0, in the order of arrival). After `goOffline`
/// every request fails inside the call, like a client that was shut down.
///
/// Callbacks run without the client's lock held and are released right after they ran, so a
/// callback may make requests of its own. Any thread.
class ScriptedHttp : public util::Http {
public:
    struct Request {
        size_t ticket = 0;
        std::string method;  ///< "GET" or "POST".
        std::string url;
        Bytes body;
    };

    /// An answer: a body, or a failure.
    struct Reply {
        std::optional<Bytes> body;
        static Reply success(Bytes bytes) { return {std::move(bytes)}; }
        static Reply success(const std::string& text) { return {test::bytes(text)}; }
        static Reply failure() { return {}; }
    };

    /// Answers later requests for `url` at once with `reply`. A later rule for one URL replaces an
    /// earlier one.
    void serve(const std::string& url, Reply reply);
    /// Answers later requests at once when `rule` gives an answer; rules by URL come first.
    void serveWhen(std::function<std::optional<Reply>(const Request&)> rule);
    /// Every later request fails inside the call.
    void goOffline();

    void get(const std::string& url, const SuccessCallback& onSuccess,
             const FailureCallback& onFailure) override;
    void post(const std::string& url, const Bytes& body, const SuccessCallback& onSuccess,
              const FailureCallback& onFailure) override;

    /// Every request so far, in the order of arrival.
    std::vector<Request> requests() const;
    /// Forgets the record of the requests so far, so that a long run does not grow by it: they
    /// are missing from `requests` and `urls` from now on. Held requests stay held, and tickets
    /// go on counting.
    void forgetRequests();
    size_t requestCount() const;
    /// The URLs of every request so far, in the order of arrival.
    std::vector<std::string> urls() const;
    /// The tickets of the requests still held, in the order of arrival.
    std::vector<size_t> held() const;
    /// The held requests for `url`.
    std::vector<size_t> heldFor(const std::string& url) const;

    /// Answers the held request `ticket`. False when no such request is held.
    bool answer(size_t ticket, Reply reply);
    bool succeed(size_t ticket, const std::string& text) {
        return answer(ticket, Reply::success(text));
    }
    bool fail(size_t ticket) { return answer(ticket, Reply::failure()); }
    /// Answers the held request `ticket` with what `reply` gives for it. False when no such
    /// request is held, also when another thread took it first.
    bool answerWith(size_t ticket, const std::function<Reply(const Request&)>& reply);
    /// Answers every held request, oldest first, also those that the answers themselves cause,
    /// until none is held. Returns how many were answered.
    size_t answerAll(const std::function<Reply(const Request&)>& reply);

    /// Waits until at least `count` requests are held. False on time-out.
    bool waitUntilHeld(size_t count,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    struct Held {
        Request request;
        SuccessCallback onSuccess;
        FailureCallback onFailure;
    };

    void receive(Request request, const SuccessCallback& onSuccess,
                 const FailureCallback& onFailure);
    static void deliver(Held held, const Reply& reply);

    mutable std::mutex mutex_;
    mutable std::condition_variable heldChanged_;
    std::vector<Request> requests_;
    size_t nextTicket_ = 0;
    std::map<size_t, Held> held_;
    std::map<std::string, Reply> servedUrls_;
    std::vector<std::function<std::optional<Reply>(const Request&)>> rules_;
    bool offline_ = false;
};

}  // namespace kv::test
