#include "model/flat_id_map.h"

#include <chrono>
#include <random>

namespace vorlan {

uint32_t IdHashSeed() {
    static const uint32_t seed = [] {
        std::random_device device;
        // Some platforms' devices are deterministic; the clock still differs between runs.
        return uint32_t(device()) ^
               uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    }();
    return seed;
}

}  // namespace vorlan
