/*
 * Keeps a running total of the bytes held through new and the highest value that total reached.
 * The replaced operators all go through one pair of functions: allocating adds the requested size
 * and may raise the peak, releasing subtracts the size stored in front of the block. A reset takes
 * the current total as both base and peak, so the later difference counts growth alone.
 */
#include "allocation_peak.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace vorlan::testing {
namespace {

std::atomic<size_t> held{0};
std::atomic<size_t> peak{0};
std::atomic<size_t> base{0};

// Each block carries its size in front, so that delete knows what it gives back; the header
// keeps the alignment operator new promises.
constexpr size_t kHeader = alignof(std::max_align_t);

// Takes memory from malloc, since using new here would call itself. The header is not counted: a
// request for 100 bytes adds 100.
void* Allocate(size_t size) {
    void* raw = std::malloc(size + kHeader);
    if (raw == nullptr) {
        throw std::bad_alloc();
    }
    *static_cast<size_t*>(raw) = size;
    const size_t now = held.fetch_add(size) + size;
    size_t seen = peak.load();
    // A failed exchange reloads seen, so the loop ends once the peak is at least now and never
    // lowers a higher one set by another thread.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    return static_cast<char*>(raw) + kHeader;
}

void Release(void* block) {
    if (block == nullptr) {
        return;
    }
    void* raw = static_cast<char*>(block) - kHeader;
    held.fetch_sub(*static_cast<size_t*>(raw));
    std::free(raw);
}

}  // namespace

void ResetAllocationPeak() {
    base = held.load();
    peak = base.load();
}

size_t AllocationPeakSinceReset() {
    return peak.load() - base.load();
}

}  // namespace vorlan::testing

void* operator new(size_t size) {
    return vorlan::testing::Allocate(size);
}
void* operator new[](size_t size) {
    return vorlan::testing::Allocate(size);
}
// This form reports failure as null; an exception leaving a noexcept function would end the
// program.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return vorlan::testing::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return vorlan::testing::Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    vorlan::testing::Release(block);
}
void operator delete[](void* block) noexcept {
    vorlan::testing::Release(block);
}
void operator delete(void* block, size_t) noexcept {
    vorlan::testing::Release(block);
}
void operator delete[](void* block, size_t) noexcept {
    vorlan::testing::Release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    vorlan::testing::Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    vorlan::testing::Release(block);
}
