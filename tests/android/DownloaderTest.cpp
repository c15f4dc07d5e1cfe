/*
 * Drives the C++ downloader from both ends: the fixture gives it a Java object that records the
 * requests passed to it, and the tests play the network by calling downloadFinished or
 * downloadFailed themselves. An outcome carries a URL and no request id, so requests to one URL
 * are told apart only by their order, the oldest taking the next outcome. Reading the record with
 * sent() also empties it, so each check sees what went out since the last read. Callbacks write
 * into Outcome objects or counters local to the test, which then compares them with what it fed
 * in.
 */
#include <gmock/gmock.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "android/Jni.h"
#include "android/OkHttpDownloader.h"
#include "support/JavaVm.h"

namespace kv {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Bytes = std::vector<unsigned char>;

Bytes bytes(const std::string& text) {
    // Picks the iterator-range constructor: string iterators do not convert to unsigned char, so
    // the braces cannot mean a list of two bytes.
    return {text.begin(), text.end()};
}

/// What the callbacks of one request saw.
struct Outcome {
    std::vector<std::string> bodies;
    int failures = 0;
    // A request that ended properly gives exactly 1, whether by a body or a failure; 0 means it is
    // still open, 2 that it ended twice.
    int calls() const { return static_cast<int>(bodies.size()) + failures; }
};

class DownloaderTest : public testing::Test {
protected:
    DownloaderTest()
        : env_(test::javaEnv()),
          java_(env_, test::newJavaObject(env_, "RecordingDownloader")),
          downloader_(std::make_shared<util::OkHttpDownloader>(env_, java_.get())) {}
    // Runs while java_ and downloader_ are still alive. Tests that call destroy themselves get a
    // further call here, so destroy has to bear being repeated.
    ~DownloaderTest() override { downloader_->destroy(env_); }

    void get(const std::string& url, Outcome& outcome) {
        // The callbacks keep a reference to the caller's outcome, so it must outlive any callback
        // that can still run.
        downloader_->get(
            url,
            [&outcome](const Bytes& body) {
                outcome.bodies.emplace_back(body.begin(), body.end());
            },
            [&outcome] { ++outcome.failures; });
    }
    void post(const std::string& url, const std::string& body, Outcome& outcome) {
        downloader_->post(
            url, bytes(body),
            [&outcome](const Bytes& reply) {
                outcome.bodies.emplace_back(reply.begin(), reply.end());
            },
            [&outcome] { ++outcome.failures; });
    }
    // Takes the list out of the Java object: a second call returns only requests recorded after
    // the first.
    std::vector<std::string> sent() { return test::callStrings(env_, java_.get(), "takeRequests"); }

    // Declaration order matters: java_ is made with env_, and downloader_ with both. Destruction
    // runs the other way, so the fixture's share of the downloader goes before the Java reference.
    JNIEnv* env_;
    jni::LocalRef<jobject> java_;
    std::shared_ptr<util::OkHttpDownloader> downloader_;
};

TEST_F(DownloaderTest, EachRequestToOneUrlEndsOnItsOwnCallbacksOnce) {
    Outcome first, second;
    get("https://models.example/a.glb", first);
    get("https://models.example/a.glb", second);
    EXPECT_THAT(sent(), ElementsAre("GET https://models.example/a.glb",
                                    "GET https://models.example/a.glb"));

    downloader_->downloadFinished("https://models.example/a.glb", bytes("one"));
    downloader_->downloadFailed("https://models.example/a.glb");
    // Both requests have ended by now, so this third outcome finds no taker and must change
    // neither count.
    downloader_->downloadFinished("https://models.example/a.glb", bytes("late"));

    EXPECT_THAT(first.bodies, ElementsAre("one"));
    EXPECT_EQ(first.failures, 0);
    EXPECT_EQ(second.failures, 1);
    EXPECT_THAT(second.bodies, IsEmpty());
}

TEST_F(DownloaderTest, PostsToOneUrlGoOutOneAtATime) {
    Outcome first, second;
    post("https://search.example/products/ids", R"({"ids":["a"]})", first);
    post("https://search.example/products/ids", R"({"ids":["b"]})", second);
    // Unlike GETs, which may overlap, the second POST is held back: its body differs, and two
    // replies under one URL could not be matched to their bodies.
    EXPECT_THAT(sent(), ElementsAre(R"(POST https://search.example/products/ids {"ids":["a"]})"));

    downloader_->downloadFinished("https://search.example/products/ids", bytes("for a"));
    // The first reply is what releases the second POST, within the downloadFinished call itself.
    EXPECT_THAT(sent(), ElementsAre(R"(POST https://search.example/products/ids {"ids":["b"]})"));
    downloader_->downloadFinished("https://search.example/products/ids", bytes("for b"));

    EXPECT_THAT(first.bodies, ElementsAre("for a"));
    EXPECT_THAT(second.bodies, ElementsAre("for b"));
}

TEST_F(DownloaderTest, CallbackMayAskForItsOwnUrlAgain) {
    Outcome again;
    int firstCalls = 0;
    downloader_->get(
        "https://media.example/x.png",
        [&](const Bytes&) {
            // The finished request must be off the books before its callback runs. Otherwise the
            // answer "2" would come here again, making firstCalls 2 and leaving the new request
            // without a body.
            ++firstCalls;
            get("https://media.example/x.png", again);
        },
        [] {});
    downloader_->downloadFinished("https://media.example/x.png", bytes("1"));
    EXPECT_THAT(sent(),
                ElementsAre("GET https://media.example/x.png", "GET https://media.example/x.png"));
    downloader_->downloadFinished("https://media.example/x.png", bytes("2"));

    EXPECT_EQ(firstCalls, 1);
    EXPECT_THAT(again.bodies, ElementsAre("2"));
}

TEST_F(DownloaderTest, DestroyFailsWhatWaitsAndLaterRequestsButDeliversWhatWentOut) {
    Outcome inFlight, waiting, later;
    post("https://search.example/products/ids", "1", inFlight);
    post("https://search.example/products/ids", "2", waiting);
    // Drops the first POST from the record, so that the IsEmpty check below speaks only of what
    // follows destroy.
    sent();

    downloader_->destroy(env_);
    EXPECT_EQ(waiting.failures, 1);
    get("https://models.example/b.glb", later);
    // The failure arrives before get returns, without a call to Java.
    EXPECT_EQ(later.failures, 1);
    EXPECT_THAT(sent(), IsEmpty());
    downloader_->destroy(env_);

    downloader_->downloadFinished("https://search.example/products/ids", bytes("reply"));
    EXPECT_THAT(inFlight.bodies, ElementsAre("reply"));
    // One call each: a reply for the request in flight, and a failure each for the waiting and the
    // later one. The repeated destroy must not add a fourth.
    EXPECT_EQ(inFlight.calls() + waiting.calls() + later.calls(), 3);
}

TEST_F(DownloaderTest, RequestThatJavaRefusesFailsAndTheNextOneGoesOut) {
    Outcome refused, next;
    test::setStringField(env_, java_.get(), "refuse", "https://search.example/products/ids");
    post("https://search.example/products/ids", "1", refused);
    EXPECT_EQ(refused.failures, 1);
    test::setStringField(env_, java_.get(), "refuse", "");
    post("https://search.example/products/ids", "2", next);
    EXPECT_THAT(sent(), ElementsAre("POST https://search.example/products/ids 2"));
}

TEST_F(DownloaderTest, CallbackThatThrowsStillLetsTheNextRequestGoOut) {
    // The next POST is already marked as sent when the first one's callback runs; a callback
    // that throws must not leave it waiting forever.
    Outcome next;
    for (const bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "finished" : "failed");
        downloader_->post(
            "https://search.example/products/ids", bytes("1"),
            [](const Bytes&) { throw std::runtime_error("callback failed"); },
            [] { throw std::runtime_error("callback failed"); });
        // Queues behind the throwing POST, whose URL is still busy.
        post("https://search.example/products/ids", "2", next);
        sent();
        if (succeed) {
            // The exception travels on to whoever reported the outcome; the next POST must go out
            // all the same.
            EXPECT_THROW(
                downloader_->downloadFinished("https://search.example/products/ids", bytes("a")),
                std::runtime_error);
        } else {
            EXPECT_THROW(downloader_->downloadFailed("https://search.example/products/ids"),
                         std::runtime_error);
        }
        EXPECT_THAT(sent(), ElementsAre("POST https://search.example/products/ids 2"));
        // Ends the second POST too, which frees the URL for the next pass of the loop.
        downloader_->downloadFinished("https://search.example/products/ids", bytes("b"));
    }
    EXPECT_THAT(next.bodies, ElementsAre("b", "b"));
}

TEST_F(DownloaderTest, RefusalAfterAnotherCallsAnswerStillEndsEveryRequest) {
    // Two GETs to one URL are out. The younger one's answer ends the older one, and only then
    // does Java refuse the older one's call: the younger one will hear nothing, so it fails.
    const std::string url = "https://models.example/c.glb";
    const jni::LocalRef<jclass> type(env_, env_->GetObjectClass(java_.get()));
    const jfieldID holding = env_->GetFieldID(type.get(), "holding", "Z");
    const jfieldID release = env_->GetFieldID(type.get(), "release", "Z");
    test::setStringField(env_, java_.get(), "holdThenRefuse", url);

    Outcome older, younger;
    // This call stays inside Java until release is set, so it needs its own thread. The younger
    // get below must pass meanwhile, which it could not if the downloader held a lock around its
    // Java call.
    std::thread requester([&] { get(url, older); });
    while (!env_->GetBooleanField(java_.get(), holding)) std::this_thread::yield();
    get(url, younger);
    downloader_->downloadFinished(url, bytes("c"));
    env_->SetBooleanField(java_.get(), release, JNI_TRUE);
    // The refusal is handled on the requester thread, so the outcomes may be read only after the
    // join.
    requester.join();

    EXPECT_THAT(older.bodies, ElementsAre("c"));
    EXPECT_EQ(younger.failures, 1);
    EXPECT_EQ(older.calls() + younger.calls(), 2);
}

TEST_F(DownloaderTest, OutcomeForAnotherUrlLeavesARequestAlone) {
    Outcome a, b;
    get("https://a.example/1", a);
    get("https://b.example/2", b);
    downloader_->downloadFinished("https://b.example/2", bytes("b"));
    downloader_->downloadFinished("https://nobody.example/", bytes("?"));
    EXPECT_EQ(a.calls(), 0);
    EXPECT_THAT(b.bodies, ElementsAre("b"));
}

TEST_F(DownloaderTest, UrlsOutsideAsciiFindTheirRequest) {
    const std::vector<std::string> urls = {
        "https://media.example/\xF0\x9F\x8F\xA0.png",  // An emoji beyond 16 bits.
        "https://media.example/bad\xC3.png",           // A cut-short sequence.
    };
    for (const std::string& url : urls) {
        Outcome outcome;
        get(url, outcome);
        // The malformed URL need not come back from Java byte for byte, so the answer uses the
        // text Java recorded. The ASSERT guards the index, and substr(4) cuts off "GET ".
        const std::vector<std::string> asJavaSawIt = sent();
        ASSERT_EQ(asJavaSawIt.size(), 1u);
        downloader_->downloadFinished(asJavaSawIt[0].substr(4), bytes("ok"));
        EXPECT_THAT(outcome.bodies, ElementsAre("ok")) << url;
    }
}

TEST_F(DownloaderTest, RequestsAndOutcomesOnManyThreadsEndOnce) {
    constexpr int kThreads = 4;
    constexpr int kRequests = 50;
    std::atomic<int> ended{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it while the threads run. These threads
        // share no JNIEnv with the fixture, as one is valid only on its own thread.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRequests; ++i) {
                // Gives each request its own URL: thread 2 with i = 3 asks for 2 * 50 + 3 = 103,
                // and the numbers run from 0 to 199 without overlap.
                const std::string url = "https://t.example/" + std::to_string(t * kRequests + i);
                downloader_->get(
                    url, [&](const Bytes&) { ++ended; }, [&] { ++ended; });
                if (i % 2) {
                    downloader_->downloadFinished(url, bytes("x"));
                } else {
                    downloader_->downloadFailed(url);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // 4 * 50 = 200 endings, half by success and half by failure; a lost callback gives fewer, a
    // doubled one more.
    EXPECT_EQ(ended.load(), kThreads * kRequests);
}

}  // namespace
}  // namespace kv
