// Linear congruential generator with the C runtime's classic constants.
#include "core/nr_random.h"

namespace {

const uint32_t kRandomMultiplier = 214013;
const uint32_t kRandomIncrement = 2531011;

uint32_t g_randomSeed = 1;

}  // namespace

int32_t Random15() {
    // Unsigned arithmetic wraps modulo 2^32. From seed 1 the new seed is 2745024, whose bits 16 to
    // 30 give 41.
    g_randomSeed = g_randomSeed * kRandomMultiplier + kRandomIncrement;
    return static_cast<int32_t>((g_randomSeed >> 16) & 0x7FFF);
}

int32_t Random31() {
    uint32_t r1 = static_cast<uint32_t>(Random15());
    uint32_t r2 = static_cast<uint32_t>(Random15());
    uint32_t r3 = static_cast<uint32_t>(Random15());
    // Only the lowest bit of r1 survives the mask, as bit 30; r2 fills bits 15 to 29 and r3 bits 0
    // to 14.
    return static_cast<int32_t>(((r1 << 30) | (r2 << 15) | r3) & 0x7FFFFFFF);
}

int32_t RandomIndex(int32_t n) {
    if (n < 2) {
        // No generator step is taken here, so the seed stays as it was.
        return 0;
    }
    return Random31() % n;
}

uint32_t RandomSeed() {
    return g_randomSeed;
}

void SetRandomSeed(uint32_t seed) {
    g_randomSeed = seed;
}
