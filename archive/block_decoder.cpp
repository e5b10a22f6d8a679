// The block decoder: reads the token bit stream of a compressed block and
// rebuilds its L bytes in a buffer reserved once at L.
//
// Every field read is checked against the bits that remain, and every token
// against the room left below L and the output produced so far, so a damaged
// block can only end in a clean failure. The checks depend on lengths alone,
// never on the decoded bytes; that lets a validation pass run first, without
// any output, when the declared length is far larger than the block could
// plausibly need, so that a forged length cannot make the decoder claim
// gigabytes of memory for a stream that does not produce them.

#include "archive/block_codec.h"

#include <string.h>

#include "core/nr_string.h"

namespace {

// Widths and biases of the token fields.
const unsigned kLiteralCountBase = 2, kLiteralCountStep = 2, kLiteralCountBias = 1;
const unsigned kMatchLengthBase = 2, kMatchLengthStep = 1, kMatchLengthBias = 4;
const unsigned kDistanceBase = 12, kDistanceStep = 2, kDistanceBias = 4;
const unsigned kRunCountBase = 1, kRunCountStep = 1, kRunCountBias = 3;
const unsigned kMaxFieldWidth = 32;

// The largest content a String can hold (its allocation is a signed 32-bit
// count that includes the two terminating zero bytes).
const int32_t kMaxDecodedLength = 2147483647 - 2;

// Declared lengths up to this size, or up to kTrustedRatio times the stream,
// are reserved directly; larger ones are validated first.
const int64_t kTrustedLength = 1 << 20;
const int64_t kTrustedRatio = 16;

inline uint64_t Load64(const unsigned char* p)
{
    uint64_t v;
    memcpy(&v, p, 8);  // both targets are little-endian
    return v;
}

inline void Store64(unsigned char* p, uint64_t v) { memcpy(p, &v, 8); }

// Bit source over the stream part of the block. Reading past the last bit
// fails (a single bit there would read as 0, but every token needs further
// bits after it, so the end of the data always ends in a failure).
class BitSource {
public:
    BitSource(const unsigned char* bytes, int32_t byteCount)
        : bytes_(bytes), byteCount_(byteCount), bitCount_(uint64_t(byteCount) * 8), pos_(0) {}

    // At least 57 bits from the position, zero past the end.
    uint64_t Window() const
    {
        uint64_t byte = pos_ >> 3;
        uint64_t v;
        if (byte + 8 <= uint64_t(byteCount_)) {
            v = Load64(bytes_ + byte);
        } else {
            v = 0;
            for (uint64_t i = byte; i < uint64_t(byteCount_); ++i)
                v |= uint64_t(bytes_[i]) << (8 * (i - byte));
        }
        return v >> (pos_ & 7);
    }

    bool Bit(unsigned& bit)
    {
        if (pos_ >= bitCount_)
            return false;
        bit = unsigned(bytes_[pos_ >> 3] >> (pos_ & 7)) & 1;
        ++pos_;
        return true;
    }

    // A field of 1..32 bits.
    bool Field(unsigned width, uint32_t& value)
    {
        if (bitCount_ - pos_ < width)
            return false;
        value = uint32_t(Window() & ((uint64_t(1) << width) - 1));
        pos_ += width;
        return true;
    }

    // V(base, step) plus its bias, as a 64-bit quantity (a 32-bit field plus
    // the bias can pass 2^32).
    bool Number(unsigned base, unsigned step, unsigned bias, uint64_t& quantity)
    {
        uint64_t ones = 0;
        for (;;) {
            if (pos_ >= bitCount_)
                return false;
            // Bits past the end read as zero, so the count stops there at
            // the latest; the terminator itself is checked below. The
            // window's first 57 bits are looked at, more on the next turn.
            unsigned run = unsigned(__builtin_ctzll(~Window() | (uint64_t(1) << 57)));
            ones += run;
            if (run < 57) {
                pos_ += run;
                break;
            }
            pos_ += run;
        }
        if (pos_ >= bitCount_)
            return false;  // the terminating zero is missing
        ++pos_;
        uint64_t width64 = base + ones * step;
        unsigned width = width64 > kMaxFieldWidth ? kMaxFieldWidth : unsigned(width64);
        uint32_t value;
        if (!Field(width, value))
            return false;
        quantity = uint64_t(value) + bias;
        return true;
    }

    uint64_t BitsLeft() const { return bitCount_ - pos_; }
    uint64_t Position() const { return pos_; }
    void Skip(uint64_t bits) { pos_ += bits; }
    const unsigned char* Bytes() const { return bytes_; }

private:
    const unsigned char* bytes_;
    int32_t byteCount_;
    uint64_t bitCount_;
    uint64_t pos_;
};

// Copies n bytes that start at bit position `bit` of `src` (bits read from
// the least significant upwards). The source holds at least the bytes the
// n * 8 bits touch.
void CopyBits(unsigned char* dst, const unsigned char* src, uint64_t bit, uint32_t n)
{
    src += bit >> 3;
    unsigned shift = unsigned(bit & 7);
    if (shift == 0) {
        memcpy(dst, src, n);
        return;
    }
    uint32_t i = 0;
    // src[i + 8] is inside the source while i + 8 <= n, because the last bit
    // lies in src[n] when the start is not byte-aligned.
    for (; i + 8 <= n; i += 8)
        Store64(dst + i, (Load64(src + i) >> shift) | (uint64_t(src[i + 8]) << (64 - shift)));
    for (; i < n; ++i)
        dst[i] = static_cast<unsigned char>((src[i] >> shift) | (src[i + 1] << (8 - shift)));
}

enum TokenKind { kLiteralToken, kMatchToken, kRunToken };

// A token's head: its kind and numbers, before any literal bytes.
struct TokenHead {
    TokenKind kind;
    uint64_t count;     // literal bytes, match length or run length
    uint64_t distance;  // matches
    uint32_t value;     // runs
};

inline uint64_t LowBits(uint64_t v, unsigned width) { return v & ((uint64_t(1) << width) - 1); }

// The common case: the whole head lies in one 57-bit window, well inside
// the data. Returns false, consuming nothing, when it does not; the general
// reader then takes the token bit by bit with the same result.
inline bool ReadShortHead(BitSource& source, TokenHead& head)
{
    if (source.BitsLeft() < 64)
        return false;
    uint64_t w = source.Window();
    unsigned used;
    if ((w & 1) == 0) {
        uint64_t x = w >> 1;
        unsigned ones = unsigned(__builtin_ctzll(~x | (uint64_t(1) << 40)));
        if (ones > 12)
            return false;
        unsigned width = kLiteralCountBase + ones * kLiteralCountStep;
        head.kind = kLiteralToken;
        head.count = LowBits(x >> (ones + 1), width) + kLiteralCountBias;
        used = 1 + ones + 1 + width;
    } else if ((w & 2) == 0) {
        uint64_t x = w >> 2;
        unsigned ones = unsigned(__builtin_ctzll(~x | (uint64_t(1) << 40)));
        if (ones > 10)
            return false;
        unsigned width = kMatchLengthBase + ones * kMatchLengthStep;
        head.kind = kMatchToken;
        head.count = LowBits(x >> (ones + 1), width) + kMatchLengthBias;
        unsigned lengthBits = ones + 1 + width;
        x >>= lengthBits;
        ones = unsigned(__builtin_ctzll(~x | (uint64_t(1) << 20)));
        if (ones > 5)
            return false;
        width = kDistanceBase + ones * kDistanceStep;
        head.distance = LowBits(x >> (ones + 1), width) + kDistanceBias;
        used = 2 + lengthBits + ones + 1 + width;
    } else {
        head.kind = kRunToken;
        head.value = uint32_t(w >> 2) & 0xFF;
        uint64_t x = w >> 10;
        unsigned ones = unsigned(__builtin_ctzll(~x | (uint64_t(1) << 40)));
        if (ones > 20)
            return false;
        unsigned width = kRunCountBase + ones * kRunCountStep;
        head.count = LowBits(x >> (ones + 1), width) + kRunCountBias;
        used = 10 + ones + 1 + width;
    }
    source.Skip(used);  // at most 53 bits, all inside the window
    return true;
}

bool ReadHead(BitSource& source, TokenHead& head)
{
    unsigned bit;
    if (!source.Bit(bit))
        return false;
    if (bit == 0) {
        head.kind = kLiteralToken;
        return source.Number(kLiteralCountBase, kLiteralCountStep, kLiteralCountBias, head.count);
    }
    if (!source.Bit(bit))
        return false;
    if (bit == 0) {
        head.kind = kMatchToken;
        return source.Number(kMatchLengthBase, kMatchLengthStep, kMatchLengthBias, head.count) &&
               source.Number(kDistanceBase, kDistanceStep, kDistanceBias, head.distance);
    }
    head.kind = kRunToken;
    return source.Field(8, head.value) &&
           source.Number(kRunCountBase, kRunCountStep, kRunCountBias, head.count);
}

// Runs the token loop over `source` for `length` output bytes. With a null
// `out` only the structure is checked. Returns true when exactly `length`
// bytes come out.
bool DecodeTokens(BitSource& source, unsigned char* out, uint64_t length)
{
    uint64_t produced = 0;
    TokenHead head;
    while (produced < length) {
        if (!ReadShortHead(source, head) && !ReadHead(source, head))
            return false;
        uint64_t room = length - produced;
        uint64_t n = head.count;
        if (n > room)
            return false;
        switch (head.kind) {
        case kLiteralToken:
            if (n * 8 > source.BitsLeft())
                return false;
            if (out != nullptr)
                CopyBits(out + produced, source.Bytes(), source.Position(), uint32_t(n));
            source.Skip(n * 8);
            break;
        case kMatchToken:
            // The source range must lie wholly in the output produced so
            // far, which also keeps it from overlapping the copy.
            if (head.distance > produced || n > head.distance)
                return false;
            if (out != nullptr) {
                unsigned char* dst = out + produced;
                const unsigned char* src = dst - head.distance;
                if (n <= 16 && room >= 16) {
                    // Short copies move 16 bytes at once; the extra bytes
                    // land below L and are overwritten by later tokens.
                    unsigned char chunk[16];
                    memcpy(chunk, src, 16);
                    memcpy(dst, chunk, 16);
                } else {
                    memcpy(dst, src, size_t(n));
                }
            }
            break;
        case kRunToken:
            if (out != nullptr)
                memset(out + produced, int(head.value), size_t(n));
            break;
        }
        produced += n;
    }
    return true;
}

}  // namespace

bool DecompressBlock(String& buffer)
{
    int32_t size = buffer.Length();
    if (buffer.Data() == nullptr || size < kBlockHeaderSize)
        return false;
    const unsigned char* block = reinterpret_cast<const unsigned char*>(buffer.Data());
    uint32_t magic;
    int32_t length;
    memcpy(&magic, block, 4);
    memcpy(&length, block + 4, 4);
    if (magic != kBlockMagic || length < 0 || length > kMaxDecodedLength)
        return false;

    int32_t streamBytes = size - kBlockHeaderSize;
    if (length > kTrustedLength && length / kTrustedRatio > streamBytes) {
        BitSource probe(block + kBlockHeaderSize, streamBytes);
        if (!DecodeTokens(probe, nullptr, uint64_t(length)))
            return false;
    }

    String output;
    if (length > 0)
        output.SetExactLength(length);
    BitSource source(block + kBlockHeaderSize, streamBytes);
    if (!DecodeTokens(source, reinterpret_cast<unsigned char*>(output.Data()), uint64_t(length)))
        return false;
    output.VerifyIntegrity();
    buffer.TakeOver(output);
    return true;
}
