#pragma once

#include <functional>

namespace kv::test {

/// Runs `work` to its end on a thread with the 1 MB stack that an application's threads have.
void runOnSmallStack(std::function<void()> work);

}  // namespace kv::test
