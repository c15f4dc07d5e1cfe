#include "assets/AsyncDoneHandler.h"

namespace kv::util {

void AsyncDoneHandler::done() {
    // Only the thread that takes the count from one to zero gets here, so it owns `onDone_`.
    if (pending_.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    std::function<void()> onDone = std::move(onDone_);
    onDone_ = nullptr;
    if (onDone) onDone();
}

}  // namespace kv::util
