// Checksum and scramble of payload blocks.

#include "archive/block_codec.h"

#include <string.h>

#include "core/nr_string.h"

// Adds up a block as 32-bit words modulo 2^32, and XORs a block in place with a 32-bit key; both
// handle the last one to three bytes apart. The String overloads forward to the pointer versions,
// one of them after clipping its range.
uint32_t BlockChecksum(const void* data, int32_t length)
{
    if (data == nullptr || length <= 0)
        return kBlockChecksumSeed;
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint32_t sum = kBlockChecksumSeed;
    int32_t words = length / 4;
    for (int32_t i = 0; i < words; ++i) {
        uint32_t w;
        memcpy(&w, p + 4 * i, 4);  // little-endian host on both targets
        sum += w;
    }
    // Tail bytes count as signed values: 0xFF lowers the sum by 1 rather than raising it by 255.
    for (int32_t i = words * 4; i < length; ++i)
        sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(p[i])));
    return sum + static_cast<uint32_t>(length);
}

uint32_t BlockChecksum(const String& buffer)
{
    return BlockChecksum(buffer.Data(), buffer.Length());
}

uint32_t BlockChecksum(const String& buffer, int32_t start, int32_t count)
{
    int32_t length = buffer.Length();
    if (start < 0)
        start = 0;
    if (start > length)
        start = length;
    // start now lies within 0..length, so left cannot be negative: length 10, start 8, count 5
    // sums 2 bytes.
    int32_t left = length - start;
    if (count > left)
        count = left;
    if (count <= 0)
        return kBlockChecksumSeed;
    return BlockChecksum(buffer.Data() + start, count);
}

void ScrambleBlock(void* data, int32_t length, uint32_t key)
{
    if (data == nullptr || length <= 0)
        return;
    unsigned char* p = static_cast<unsigned char*>(data);
    int32_t words = length / 4;
    for (int32_t i = 0; i < words; ++i) {
        uint32_t w;
        memcpy(&w, p + 4 * i, 4);
        w ^= key;
        memcpy(p + 4 * i, &w, 4);
    }
    // Continues the key's little-endian byte order, low byte first; a second pass with the same
    // key restores the block.
    for (int32_t i = words * 4; i < length; ++i)
        p[i] ^= static_cast<unsigned char>(key >> (8 * (i & 3)));
}

void ScrambleBlock(String& buffer, uint32_t key)
{
    ScrambleBlock(buffer.Data(), buffer.Length(), key);
}
