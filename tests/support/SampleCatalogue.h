#pragma once

#include <optional>
#include <string>

#include "support/ScriptedHttp.h"

namespace kv::test {

/// The sample flat's catalogue (samples/catalogue/) as the services that the engine's base URLs
/// name would serve it: a GET is answered by the file at the request's path below the folder of
/// its service, query included, a POST by the file of its path whatever the body. The project's
/// placeholder origin stands for the catalogue folder itself.
///
/// It answers the requests of a `ScriptedHttp`: at once, or those held, late in the order of
/// arrival, reversed, or from threads of its own. Any thread.
class SampleCatalogue {
public:
    /// The file that answers `url`; none for URLs outside the catalogue or files it lacks.
    static std::optional<Bytes> fileFor(const std::string& url);
    /// The reply that the catalogue gives: the file, or a failure.
    static ScriptedHttp::Reply replyFor(const ScriptedHttp::Request& request);

    /// From now on every request is answered inside the call.
    static void serveAtOnce(ScriptedHttp& http);

    enum class Order { Arrival, Reversed };
    /// Answers every held request, also those that the answers cause, until none is held; each
    /// round in `order`. With `fail` every request fails. Returns how many were answered.
    static size_t answerHeld(ScriptedHttp& http, Order order, bool fail = false);
    /// The same, each round's requests answered on `threads` threads at once, this one waiting.
    static size_t answerHeldFromThreads(ScriptedHttp& http, int threads);
};

}  // namespace kv::test
