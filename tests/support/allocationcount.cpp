#include "support/allocationcount.h"

#include <atomic>
#include <cstdlib>
#include <new>

static std::atomic<bool> counting{false}; // set between start and stop
static std::atomic<long> allocations{0};  // made while counting

// Out of line, so that the compiler pairs no inlined new with this free.
__attribute__((noinline)) static void release(void* p) {
    free(p);
}

void* operator new(size_t size) {
    if (counting) allocations++;
    if (void* p = malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}

void startcountingallocations() {
    allocations = 0;
    counting = true;
}

long stopcountingallocations() {
    counting = false;
    return allocations.load();
}
