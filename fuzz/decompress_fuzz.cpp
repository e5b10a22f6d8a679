// Fuzz target for DecompressBlock: every input must either decode to exactly
// its declared length with a sound String, or fail and leave the input
// untouched. Small decoded blocks are also re-encoded and decoded again.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "archive/block_codec.h"
#include "archive/block_encoder.h"
#include "core/nr_string.h"

namespace {

// Blocks may legitimately declare gigabytes from a few bytes of runs; above
// this the harness would only measure the allocator.
const int32_t kMaxFuzzedLength = 64 << 20;
const int32_t kMaxReencodedLength = 1 << 16;
const size_t kMaxInput = 1 << 20;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput)
        return 0;
    int32_t declared = -1;
    if (size >= 8) {
        memcpy(&declared, data + 4, 4);
        if (declared > kMaxFuzzedLength)
            return 0;
    }
    String block(data, int32_t(size));
    if (!DecompressBlock(block)) {
        Check(block.Length() == int32_t(size));
        Check(size == 0 || memcmp(block.Data(), data, size) == 0);
        return 0;
    }
    Check(block.Length() == declared);
    Check(block.CheckIntegrity() == 0);
    if (declared <= kMaxReencodedLength) {
        String again;
        Check(CompressBlock(block, again, kBlockFastestLevel));
        Check(DecompressBlock(again));
        Check(again == block);
    }
    return 0;
}
