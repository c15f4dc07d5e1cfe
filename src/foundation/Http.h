#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kv::util {

/// The engine's only way to the network; the application supplies the transport.
///
/// A request ends in at most one call of one of its own two callbacks, also when several requests
/// go to one URL; a request that the transport never answers ends in none. That call can come on
/// any thread, and it can come before `get` or `post` returns (an implementation that can no
/// longer send fails the request at once). Requests may be made from any thread, also from inside
/// a callback. Which answers count as failures is the transport's decision.
class Http {
public:
    /// The body is valid for the duration of the call.
    using SuccessCallback = std::function<void(const std::vector<unsigned char>& body)>;
    using FailureCallback = std::function<void()>;

    virtual ~Http() = default;

    virtual void get(const std::string& url, const SuccessCallback& onSuccess,
                     const FailureCallback& onFailure) = 0;
    virtual void post(const std::string& url, const std::vector<unsigned char>& body,
                      const SuccessCallback& onSuccess, const FailureCallback& onFailure) = 0;
};

}  // namespace kv::util
