// A fuzz target with undefined behaviour on its first input of four bytes or more: the fuzzing
// build must stop on it and the runner must say where the reproducer is.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    int32_t value = 0;
    std::memcpy(&value, data, sizeof value);
    volatile int32_t big = INT32_MAX;
    volatile int32_t sum = big + (value | 1);  // overflows for every positive value
    return sum == 0 ? 1 : 0;
}
