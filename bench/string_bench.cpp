// String append throughput: pieces of 1 to 100 bytes appended up to 1 MiB
// and up to 64 MiB. Appends grow the buffer geometrically, so the cost per
// byte should hardly depend on the final size; the ratio counter
// (64 MiB cost per byte / 1 MiB cost per byte) is expected below 1.5.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/nr_string.h"

namespace {

const int64_t kSmallTotal = int64_t(1) << 20;
const int64_t kLargeTotal = int64_t(64) << 20;

char g_source[128];

// Appends pseudo-random pieces of 1..100 bytes until `total` bytes are held.
void AppendUpTo(String& s, int64_t total) {
    uint32_t state = 12345;
    while (s.Length() < total) {
        state = state * 1103515245u + 12345u;
        int32_t piece = static_cast<int32_t>((state >> 16) % 100) + 1;
        int64_t left = total - s.Length();
        if (piece > left) piece = static_cast<int32_t>(left);
        s.Append(g_source, piece);
    }
}

// The bound: the same pieces copied into one block allocated at full size
// beforehand (no growth at all), so only the memory system's own cost of a
// larger working set remains.
void CopyIntoPresizedBlock(int64_t total) {
    char* block = static_cast<char*>(malloc(static_cast<size_t>(total)));
    uint32_t state = 12345;
    int64_t n = 0;
    while (n < total) {
        state = state * 1103515245u + 12345u;
        int64_t piece = static_cast<int64_t>((state >> 16) % 100) + 1;
        if (piece > total - n) piece = total - n;
        memcpy(block + n, g_source, static_cast<size_t>(piece));
        n += piece;
    }
    benchmark::DoNotOptimize(block);
    benchmark::ClobberMemory();
    free(block);
}

double NanosecondsPerByte(int64_t total, int repeats, bool presized) {
    double best = 1e300;
    for (int r = 0; r < repeats; ++r) {
        auto start = std::chrono::steady_clock::now();
        if (presized) {
            CopyIntoPresizedBlock(total);
        } else {
            String s;
            AppendUpTo(s, total);
            benchmark::DoNotOptimize(s.Data());
        }
        auto end = std::chrono::steady_clock::now();
        double ns = std::chrono::duration<double, std::nano>(end - start).count();
        if (ns < best) best = ns;
    }
    return best / static_cast<double>(total);
}

void BM_StringAppend(benchmark::State& state) {
    int64_t total = state.range(0);
    for (auto _ : state) {
        String s;
        AppendUpTo(s, total);
        benchmark::DoNotOptimize(s.Data());
    }
    state.SetBytesProcessed(state.iterations() * total);
    state.counters["ns_per_byte"] = benchmark::Counter(
        static_cast<double>(state.iterations() * total),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StringAppend)->Arg(kSmallTotal)->Arg(kLargeTotal)->Unit(benchmark::kMillisecond);

// Both sizes measured side by side (best of several runs each). The plain
// ratio includes the memory system's cost of a 64 MiB working set (fresh
// pages, no cache reuse); the same ratio for the presized copy is reported
// beside it, and their quotient isolates what the String's growth adds.
void BM_StringAppendRatio(benchmark::State& state) {
    double small = 0, large = 0, boundSmall = 0, boundLarge = 0;
    for (auto _ : state) {
        small = NanosecondsPerByte(kSmallTotal, 64, false);
        large = NanosecondsPerByte(kLargeTotal, 3, false);
        boundSmall = NanosecondsPerByte(kSmallTotal, 64, true);
        boundLarge = NanosecondsPerByte(kLargeTotal, 3, true);
    }
    state.counters["ns_per_byte_1MiB"] = small;
    state.counters["ns_per_byte_64MiB"] = large;
    state.counters["ratio_64MiB_to_1MiB"] = large / small;  // expected below 1.5
    state.counters["presized_ratio"] = boundLarge / boundSmall;
    state.counters["ratio_over_presized"] = (large / small) / (boundLarge / boundSmall);
}
BENCHMARK(BM_StringAppendRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
