#include <gmock/gmock.h>

#include <cstddef>
#include <memory>
#include <new>

#include "android/Jni.h"

namespace kv {
namespace {

/// Stands in for a renderer: its callbacks hold it weakly, and it tells when its own memory is
/// given back.
class Tracked : public std::enable_shared_from_this<Tracked> {
public:
    explicit Tracked(int number) : value(number) {}

    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* memory) {
        ++freed;
        ::operator delete(memory);
    }

    int value;
    static inline int freed = 0;
};

TEST(HandleTest, AnObjectsMemoryGoesWithItWhileWeakReferencesWait) {
    Tracked::freed = 0;
    const jlong handle = jni::newHandle<Tracked>(7);
    std::shared_ptr<Tracked> share = jni::fromHandle<Tracked>(handle);
    EXPECT_EQ(share->value, 7);
    // What a download's callback keeps while its answer is on the way.
    const std::weak_ptr<Tracked> waiting = share->weak_from_this();

    jni::deleteHandle<Tracked>(handle);
    EXPECT_EQ(Tracked::freed, 0) << "the call's share still holds it";
    share.reset();
    EXPECT_TRUE(waiting.expired());
    EXPECT_EQ(Tracked::freed, 1) << "freed before the weak reference lets go";
}

}  // namespace
}  // namespace kv
