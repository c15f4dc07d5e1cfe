/*
 * Records requests and answers them from a script, or parks them until a test decides. `get` and
 * `post` both end in `receive`, which either delivers at once or puts the request into `held_`;
 * the answering methods take it out again and pass it to `deliver`. One mutex guards all state,
 * and it is not recursive, so rules, reply functions and callbacks run after it is released.
 */
#include "support/ScriptedHttp.h"

namespace kv::test {

void ScriptedHttp::serve(const std::string& url, Reply reply) {
    const std::lock_guard lock(mutex_);
    servedUrls_[url] = std::move(reply);
}

void ScriptedHttp::serveWhen(std::function<std::optional<Reply>(const Request&)> rule) {
    const std::lock_guard lock(mutex_);
    rules_.push_back(std::move(rule));
}

void ScriptedHttp::goOffline() {
    const std::lock_guard lock(mutex_);
    offline_ = true;
}

void ScriptedHttp::get(const std::string& url, const SuccessCallback& onSuccess,
                       const FailureCallback& onFailure) {
    receive({0, "GET", url, {}}, onSuccess, onFailure);
}

void ScriptedHttp::post(const std::string& url, const Bytes& body, const SuccessCallback& onSuccess,
                        const FailureCallback& onFailure) {
    receive({0, "POST", url, body}, onSuccess, onFailure);
}

void ScriptedHttp::receive(Request request, const SuccessCallback& onSuccess,
                           const FailureCallback& onFailure) {
    std::optional<Reply> now;
    std::vector<std::function<std::optional<Reply>(const Request&)>> rules;
    {
        const std::lock_guard lock(mutex_);
        // Numbering and recording share one lock, so the record keeps the order of the tickets.
        // Requests answered at once use up a number too, so the held tickets may have gaps.
        request.ticket = nextTicket_++;
        requests_.push_back(request);
        // Being offline outranks a served URL, and a served URL outranks the rules.
        if (offline_) {
            now = Reply::failure();
        } else if (const auto served = servedUrls_.find(request.url); served != servedUrls_.end()) {
            now = served->second;
        } else {
            // A copy, because a rule may be added while these run unlocked.
            rules = rules_;
        }
    }
    // Rules run unlocked: they belong to the test and may look at the client.
    for (size_t i = 0; !now && i < rules.size(); ++i) now = rules[i](request);
    if (now) {
        deliver({std::move(request), onSuccess, onFailure}, *now);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        // Read before the move below, since the order in which the arguments of a call are
        // evaluated is not fixed.
        const size_t ticket = request.ticket;
        held_.emplace(ticket, Held{std::move(request), onSuccess, onFailure});
    }
    heldChanged_.notify_all();
}

void ScriptedHttp::deliver(Held held, const Reply& reply) {
    if (reply.body) {
        held.onSuccess(*reply.body);
    } else {
        held.onFailure();
    }
    // `held` goes now, with both callbacks and whatever they hold.
}

std::vector<ScriptedHttp::Request> ScriptedHttp::requests() const {
    const std::lock_guard lock(mutex_);
    return requests_;
}

size_t ScriptedHttp::requestCount() const {
    const std::lock_guard lock(mutex_);
    return requests_.size();
}

void ScriptedHttp::forgetRequests() {
    const std::lock_guard lock(mutex_);
    requests_ = {};
}

std::vector<std::string> ScriptedHttp::urls() const {
    std::vector<std::string> result;
    // `requests()` takes the lock itself, so this method must not hold it.
    for (const Request& request : requests()) result.push_back(request.url);
    return result;
}

std::vector<size_t> ScriptedHttp::held() const {
    const std::lock_guard lock(mutex_);
    std::vector<size_t> tickets;
    // The map is sorted by ticket, which makes this the order of arrival even if threads stored
    // their requests in another order.
    for (const auto& entry : held_) tickets.push_back(entry.first);
    return tickets;
}

std::vector<size_t> ScriptedHttp::heldFor(const std::string& url) const {
    const std::lock_guard lock(mutex_);
    std::vector<size_t> tickets;
    for (const auto& [ticket, entry] : held_) {
        if (entry.request.url == url) tickets.push_back(ticket);
    }
    return tickets;
}

bool ScriptedHttp::answer(size_t ticket, Reply reply) {
    // Moving out of `reply` is fine because `answerWith` calls the function at most once, and
    // before it returns.
    return answerWith(ticket, [&reply](const Request&) { return std::move(reply); });
}

bool ScriptedHttp::answerWith(size_t ticket, const std::function<Reply(const Request&)>& reply) {
    std::optional<Held> held;
    {
        const std::lock_guard lock(mutex_);
        const auto found = held_.find(ticket);
        if (found == held_.end()) return false;
        // Taking the entry out under the lock decides which thread answers it: a second caller
        // with the same ticket finds nothing and gets false.
        held = std::move(found->second);
        held_.erase(found);
    }
    const Reply answer = reply(held->request);
    deliver(std::move(*held), answer);
    return true;
}

size_t ScriptedHttp::answerAll(const std::function<Reply(const Request&)>& reply) {
    size_t answered = 0;
    for (;;) {
        std::optional<Held> held;
        {
            const std::lock_guard lock(mutex_);
            if (held_.empty()) return answered;
            // Takes one request at a time instead of a list: with 0 and 1 held, and 2 caused by
            // the answer to 0, the order is 0, 1, 2.
            held = std::move(held_.begin()->second);
            held_.erase(held_.begin());
        }
        const Reply answer = reply(held->request);
        deliver(std::move(*held), answer);
        ++answered;
    }
}

bool ScriptedHttp::waitUntilHeld(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before the first wait, so requests already held count. It looks at
    // how many are held at that moment, not at how many ever arrived.
    return heldChanged_.wait_for(lock, timeout, [&] { return held_.size() >= count; });
}

}  // namespace kv::test
