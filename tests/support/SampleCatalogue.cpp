/*
 * Maps a request's URL to a file below the sample catalogue's folder and wraps that file in a
 * scripted reply. A URL passes through `relativePath` and `fileFor`, and `replyFor` turns a
 * missing result into a failure, so a request gets a reply either way. The remaining methods
 * differ in when and where `replyFor` runs: inside the request as a rule, or later on held
 * tickets.
 */
#include "support/SampleCatalogue.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "assets/Endpoints.h"
#include "foundation/File.h"
#include "support/Paths.h"

namespace kv::test {

namespace {

/// Where the project's own addresses (wall art) point.
const std::string kPlaceholderOrigin = "http://catalogue.invalid";

/// The catalogue's folder of each base URL, as its manifest lays them out.
std::optional<std::string> relativePath(const std::string& url) {
    const std::pair<const std::string&, const char*> services[] = {
        {engine::mediaBaseUrl, "media"},
        {engine::gltfBaseUrl, "gltf"},
        {engine::gltfLowQualityBaseUrl, "gltf-low"},
        {engine::gltfHighQualityBaseUrl, "gltf-high"},
        {engine::materialBaseUrl, "materials"},
        {engine::thumbnailBaseUrl, "thumbnails"},
        {engine::legacyAssetBaseUrl, "legacy"},
        {engine::searchServiceUrl, "search"},
        {engine::assetServiceUrl, "assetservice"},
        {kPlaceholderOrigin, ""},
    };
    for (const auto& [base, folder] : services) {
        // The slash must follow the base directly, so a base that is only the beginning of a
        // longer name does not match. The size test comes first and keeps `url[base.size()]`
        // inside the string.
        if (url.size() <= base.size() || url.compare(0, base.size(), base) != 0 ||
            url[base.size()] != '/') {
            continue;
        }
        const std::string rest = url.substr(base.size());
        // Two dots anywhere in the rest, also in a query, end the search without trying another
        // base.
        if (rest.find("..") != std::string::npos) return std::nullopt;
        return std::string(folder) + rest;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Bytes> SampleCatalogue::fileFor(const std::string& url) {
    const auto path = relativePath(url);
    if (!path) return std::nullopt;
    const auto text = util::readFile(sourcePath("samples/catalogue/" + *path));
    if (!text) return std::nullopt;
    return Bytes(text->begin(), text->end());
}

ScriptedHttp::Reply SampleCatalogue::replyFor(const ScriptedHttp::Request& request) {
    auto file = fileFor(request.url);
    return file ? ScriptedHttp::Reply::success(std::move(*file)) : ScriptedHttp::Reply::failure();
}

void SampleCatalogue::serveAtOnce(ScriptedHttp& http) {
    http.serveWhen([](const ScriptedHttp::Request& request) { return replyFor(request); });
}

size_t SampleCatalogue::answerHeld(ScriptedHttp& http, Order order, bool fail) {
    size_t answered = 0;
    for (auto tickets = http.held(); !tickets.empty(); tickets = http.held()) {
        // With tickets 0, 1, 2 held the answers go 2, 1, 0; a request 3 that they cause waits for
        // the next round.
        if (order == Order::Reversed) std::reverse(tickets.begin(), tickets.end());
        for (const size_t ticket : tickets) {
            const bool done = fail ? http.fail(ticket) : http.answerWith(ticket, replyFor);
            if (done) ++answered;
        }
    }
    return answered;
}

size_t SampleCatalogue::answerHeldFromThreads(ScriptedHttp& http, int threads) {
    std::atomic<size_t> answered{0};
    for (auto tickets = http.held(); !tickets.empty(); tickets = http.held()) {
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([&] {
                // `next++` gives each index to one worker, so no ticket is taken twice in a round.
                for (size_t i = next++; i < tickets.size(); i = next++) {
                    if (http.answerWith(tickets[i], replyFor)) ++answered;
                }
            });
        }
        // The workers use `tickets` and `next` by reference, so they must end before the loop
        // replaces the one and destroys the other.
        for (auto& worker : workers) worker.join();
    }
    return answered;
}

}  // namespace kv::test
