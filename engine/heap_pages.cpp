// Huge pages for a large heap.
//
// A script that fills tables of a hundred thousand rows or reads a file of
// fifty megabytes touches its memory one 4 KiB page at a time, and in a
// virtual machine each first touch is a costly fault: a third of such a run
// went on them. Where the system gives transparent huge pages to memory that
// asks for them (the "madvise" setting), the C library's heap asks, once it is
// larger than a small script ever needs, and so do single blocks of several
// megabytes; then one fault maps 2 MiB. Peak memory stays the same (the pages
// would be touched anyway), and small scripts are not affected.
//
// The program's malloc, calloc and realloc are the C library's own, with a
// look at the heap's end after each (one load and one comparison while the heap
// does not move). Only the program itself carries these: a library never
// replaces the allocator of the program that loads it.
#include <cstddef>

#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VKS_NO_HEAP_PAGES 1
#endif
#endif
#else
#define VKS_NO_HEAP_PAGES 1
#endif

#ifndef VKS_NO_HEAP_PAGES
#include <malloc.h>
#include <sys/mman.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
extern void* __curbrk;  // the heap's end, kept by the C library
}

namespace {

constexpr std::uintptr_t kPage = 4096;
// Heaps below this size keep small pages (a script's usual few megabytes).
constexpr std::uintptr_t kAdviseFrom = std::uintptr_t(8) << 20;
// Single blocks from this size are mapped on their own (and advised): below
// it they come from the heap, as the C library's own tuning would place them.
constexpr size_t kLargeBlock = size_t(4) << 20;
// The heap then grows in steps this large. A huge page is only given to a 2 MiB
// range of which nothing has been touched yet, and the C library writes the
// start of each step before it is advised; in large steps that is one range of
// many. Untouched, the steps cost no memory.
constexpr int kGrowthStep = 64 << 20;

std::atomic<std::uintptr_t> heapStart{0};   // the heap's end when first seen
std::atomic<std::uintptr_t> seenEnd{0};     // the heap's end at the last look
std::atomic<std::uintptr_t> advisedTo{0};   // the heap is advised below this
std::atomic<bool> unavailable{false};       // the system has no huge pages to give

std::uintptr_t heapEnd() {
    return reinterpret_cast<std::uintptr_t>(__atomic_load_n(&__curbrk, __ATOMIC_RELAXED));
}

void advise(std::uintptr_t from, std::uintptr_t to) {
    from &= ~(kPage - 1);
    if (to <= from || unavailable.load(std::memory_order_relaxed)) return;
    if (madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0 && errno == EINVAL)
        unavailable.store(true, std::memory_order_relaxed);
}

[[gnu::noinline, gnu::cold]] void heapMoved(std::uintptr_t end) {
    seenEnd.store(end, std::memory_order_relaxed);
    std::uintptr_t start = heapStart.load(std::memory_order_relaxed);
    if (!start) {
        heapStart.store(end, std::memory_order_relaxed);
        advisedTo.store(end, std::memory_order_relaxed);
        return;
    }
    const std::uintptr_t advised = advisedTo.load(std::memory_order_relaxed);
    if (end < advised) {
        // The heap gave memory back: what grows there again is a new mapping.
        advisedTo.store(end < start ? start : end, std::memory_order_relaxed);
        return;
    }
    if (end - start < kAdviseFrom) return;
    if (advised == start) {
        mallopt(M_TOP_PAD, kGrowthStep);
        mallopt(M_MMAP_THRESHOLD, int(kLargeBlock));
    }
    advise(advised, end);
    advisedTo.store(end, std::memory_order_relaxed);
}

inline void noteHeap() {
    const std::uintptr_t end = heapEnd();
    if (end != seenEnd.load(std::memory_order_relaxed)) [[unlikely]] heapMoved(end);
}

// A block large enough to be mapped on its own, outside the heap.
inline void noteBlock(void* block, size_t size) {
    if (size < kLargeBlock || !block) return;
    const auto at = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t start = heapStart.load(std::memory_order_relaxed);
    if (start && at >= start && at < heapEnd()) return;
    advise(at, at + size);
}

}  // namespace

extern "C" {

void* malloc(size_t size) {
    void* block = __libc_malloc(size);
    noteHeap();
    noteBlock(block, size);
    return block;
}

void* calloc(size_t count, size_t size) {
    void* block = __libc_calloc(count, size);
    noteHeap();
    size_t total;
    if (!__builtin_mul_overflow(count, size, &total)) noteBlock(block, total);
    return block;
}

void* realloc(void* old, size_t size) {
    void* block = __libc_realloc(old, size);
    noteHeap();
    noteBlock(block, size);
    return block;
}

}  // extern "C"
#endif
