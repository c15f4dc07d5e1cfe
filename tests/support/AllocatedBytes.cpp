#include "support/AllocatedBytes.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocators replace malloc and keep the count themselves; their header for it is
// not shipped with every compiler.
// NOLINTNEXTLINE(bugprone-reserved-identifier,readability-identifier-naming): its name is given
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace kv::test {

size_t allocatedBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    // Chunks in use in every arena, and those large enough to be mapped on their own.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

}  // namespace kv::test
