// block_encoder.h - the encoder of the block codec (builder and tests only;
// the installer itself only decodes, see archive/block_codec.h).
//
// CompressBlock produces a complete compressed block: magic, decoded length
// and the token stream, padded with zero bits to a whole byte. Matches are
// found over the whole input (binary trees, no window limit) and the token
// sequence is chosen by a shortest-path parse over the exact bit costs of
// the format. Every block keeps the format's contract: literal runs of at
// least one byte, matches of at least 4 bytes with a distance of at least 4
// and a length not above the distance, byte runs of at least 3, and numbers
// written with the fewest one bits.
#pragma once

#include <stdint.h>

class String;

// Effort levels: more candidates per position and longer matches taken into
// the parse, at the cost of speed.
const int kBlockFastestLevel = 1;
const int kBlockBestLevel = 9;
const int kBlockDefaultLevel = 6;

// Replaces out's content by the compressed block of `size` bytes at `data`
// (levels outside 1..9 are clamped). False, with out unchanged, for a
// negative size, null data with a positive size, or an input whose working
// memory (about 4 bytes a byte) the process cannot address.
bool CompressBlock(const void* data, int32_t size, String& out, int level = kBlockDefaultLevel);
bool CompressBlock(const String& input, String& out, int level = kBlockDefaultLevel);
