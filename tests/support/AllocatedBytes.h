#pragma once

#include <cstddef>

namespace kv::test {

/// Bytes of the heap in use by the whole process now, as the allocator in use counts them: the
/// sanitizer's allocator under the address and thread sanitizers, the C library's otherwise. A
/// growing figure over repeated work that ends where it began is a leak. Any thread.
size_t allocatedBytes();

}  // namespace kv::test
