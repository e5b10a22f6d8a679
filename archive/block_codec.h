// block_codec.h - the three transformations that protect and shrink payload
// blocks: the 32-bit additive checksum, the XOR scramble with a 32-bit key
// and the bit-stream LZ decoder. The installer only decodes; the encoder for
// the builder and the tests is in archive/block_encoder.h.
//
// Compressed block layout: u32 magic kBlockMagic, i32 decoded length L, then
// a bit stream read from the least significant bit of each byte upwards:
//   0            literal run: n = V(2,2) + 1, then n bytes of 8 bits each
//   1 0          match: length = V(2,1) + 4, distance = V(12,2) + 4
//   1 1          run: 8-bit byte value, n = V(1,1) + 3
// V(c,s): k one bits closed by a zero bit, then a field of min(c + k*s, 32)
// bits (bit 0 read first).
#pragma once

#include <stdint.h>

class String;

const uint32_t kBlockMagic = 0x9EC72BA1u;
const uint32_t kBlockChecksumSeed = 0x79E2BC9Du;  // 2044902557
const int kBlockHeaderSize = 8;                   // magic and decoded length

// The 32-bit sum: the seed, plus each complete little-endian word, plus each
// remaining byte as a signed 8-bit value, plus the length. Null data or a
// length <= 0 give the seed.
uint32_t BlockChecksum(const void* data, int32_t length);
uint32_t BlockChecksum(const String& buffer);
// Checksum of a range of buffer: start clipped to 0..length, the count
// clipped to what remains (kToEnd: to the end).
uint32_t BlockChecksum(const String& buffer, int32_t start, int32_t count);

// XORs byte i with byte (i mod 4) of key taken little-endian; in place.
// Applying it twice restores the data.
void ScrambleBlock(void* data, int32_t length, uint32_t key);
void ScrambleBlock(String& buffer, uint32_t key);

// Decodes a compressed block in place. On success the buffer holds exactly
// the L decoded bytes; on any malformed input (bad magic, negative L, a
// truncated stream, a match reaching before the output or past its own
// start, output beyond L or short of it) it returns false and leaves the
// buffer unchanged. The output is reserved once at L and never written past.
bool DecompressBlock(String& buffer);
