/*
 * Runs a function on a POSIX thread, because `std::thread` has no way to ask for a stack size.
 */
#include "support/SmallStack.h"

#include <gtest/gtest.h>
#include <pthread.h>

namespace kv::test {

void runOnSmallStack(std::function<void()> work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, size_t{1} << 20);
    const auto run = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    pthread_t thread;
    const int error = pthread_create(&thread, &attributes, run, &work);
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(error, 0);
    // The thread uses `work` by address, so this function must not return before it ends.
    pthread_join(thread, nullptr);
}

}  // namespace kv::test
