// The library's pseudo-random generator: one process-wide 32-bit seed that
// starts at 1 and is never reseeded, so every run draws the same numbers
// (the first three 15-bit numbers are 41, 18467 and 6334). Containers use it
// to pick a random element. Not synchronised: it belongs to the UI thread.
#pragma once

#include <stdint.h>

// One generator step: a number from 0 to 32767.
int32_t Random15();

// Three steps combined into a number from 0 to 2147483647.
int32_t Random31();

// A number from 0 to n - 1; 0 for n < 2.
int32_t RandomIndex(int32_t n);

// Test seam: the current seed, and replacing it (the library itself never
// reseeds; tests restore the seed they found).
uint32_t RandomSeed();
void SetRandomSeed(uint32_t seed);
