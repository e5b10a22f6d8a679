// Block codec: checksum, scramble, decoder on hand-made streams (good and
// malformed) and encoder round trips with a check of the format's contract.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "archive/block_codec.h"
#include "archive/block_encoder.h"
#include "core/nr_string.h"

namespace {

// Tests the block codec from both sides. TestStream writes blocks bit by bit without the encoder,
// so the decoder is tested against streams the encoder would not make, including malformed ones.
// ContractBreach reads the encoder's blocks without the decoder, so an error shared by the two
// cannot hide. ExpectRoundTrip joins these: compress, check the contract, decode, compare.
// Checksum and scramble are tested alone and then together with the codec, in the order the script
// block uses them.
typedef std::vector<unsigned char> Bytes;

String ToString(const Bytes& b) { return String(b.data(), int32_t(b.size())); }

Bytes ToBytes(const String& s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.Data());
    return Bytes(p, p + s.Length());
}

// LSB-first bit writer for hand-made blocks, independent of the encoder.
class TestStream {
public:
    // The header is 8 bytes, magic and decoded length, both little-endian. The length is not
    // checked against the tokens, so a test can state a false one; -1 is stored as 0xFFFFFFFF.
    explicit TestStream(int32_t decodedLength, uint32_t magic = kBlockMagic)
    {
        Word(magic);
        Word(uint32_t(decodedLength));
    }
    TestStream& Bits(uint64_t value, unsigned width)
    {
        // bit_ is the next free position in the last byte, and 0 means a new byte must be started.
        // Bits(5, 3) on a fresh stream appends 0x05 and leaves bit_ at 3. The width may not exceed
        // 64, the size of the value being shifted.
        for (unsigned i = 0; i < width; ++i) {
            if (bit_ == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() |= static_cast<unsigned char>(1u << bit_);
            bit_ = (bit_ + 1) & 7;
        }
        return *this;
    }
    // V(c, s) with the fewest one bits for the value plus `extraOnes`.
    TestStream& Number(uint64_t value, unsigned c, unsigned s, unsigned extraOnes)
    {
        unsigned need = 0;
        while (need < 64 && (value >> need) != 0)
            ++need;
        // A number is some one bits, a zero, then the value in c + ones * s bits, so ones is the
        // missing width divided by s, rounded up. For 19 with c = 2 and s = 2, five bits are
        // needed: (5 - 2 + 1) / 2 = 2 ones and a field of 6 bits.
        unsigned ones = (need <= c ? 0 : (need - c + s - 1) / s) + extraOnes;
        for (unsigned i = 0; i < ones; ++i)
            Bits(1, 1);
        Bits(0, 1);
        // More ones than needed only widen the field, and the width stops at 32 however many there
        // are.
        unsigned w = c + ones * s;
        return Bits(value, w > 32 ? 32 : w);
    }
    TestStream& Literals(const char* text, unsigned ones = 0)
    {
        // The count is stored less one, so the text must not be empty, or n - 1 would wrap. strlen
        // also rules out zero bytes within it.
        size_t n = strlen(text);
        Bits(0, 1).Number(n - 1, 2, 2, ones);
        for (size_t i = 0; i < n; ++i)
            Bits(static_cast<unsigned char>(text[i]), 8);
        return *this;
    }
    TestStream& Match(uint64_t length, uint64_t distance, unsigned lengthOnes = 0,
                      unsigned distanceOnes = 0)
    {
        // Token bits 1 and 0, then length and distance, each stored less its minimum of 4.
        // Match(4, 5) stores 0 in 2 bits and 1 in 12 bits. Smaller arguments would wrap.
        return Bits(1, 1).Bits(0, 1).Number(length - 4, 2, 1, lengthOnes)
            .Number(distance - 4, 12, 2, distanceOnes);
    }
    TestStream& Run(unsigned char c, uint64_t count, unsigned ones = 0)
    {
        // Token bits 1 and 1, the byte, then the count less its minimum of 3: Run('z', 4) stores 1
        // in a single bit.
        return Bits(1, 1).Bits(1, 1).Bits(c, 8).Number(count - 3, 1, 1, ones);
    }
    TestStream& Truncate(size_t drop)
    {
        bytes_.resize(bytes_.size() - drop);
        // The new last byte counts as full, so bits added later start a byte of their own.
        bit_ = 0;
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

private:
    void Word(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    Bytes bytes_;
    unsigned bit_ = 0;
};

// ---------------------------------------------------------------------------
// Checksum and scramble

TEST(BlockChecksum, KnownValues)
{
    // The sum is the seed plus the little-endian 32-bit words, the remaining bytes as signed
    // values and the length, modulo 2^32. "word 1" gives 2044902557 + 1 + 4 = 2044902562; a lone
    // 0xFF counts as -1 and is cancelled by its length of 1.
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t sum;
    } cases[] = {
        {"empty", {}, 2044902557u},
        {"0x01", {0x01}, 2044902559u},
        {"0xFF", {0xFF}, 2044902557u},
        {"abc", {'a', 'b', 'c'}, 0x79E2BDC6u},
        {"abcd", {'a', 'b', 'c', 'd'}, 0xDE461F02u},
        {"word 1", {1, 0, 0, 0}, 2044902562u},
        {"word and signed tail", {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0x01}, 2044902557u - 1 - 128 + 1 + 6},
        {"wraps", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2044902557u - 2 + 8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sum, BlockChecksum(c.bytes.data(), int32_t(c.bytes.size()))) << c.name;
        EXPECT_EQ(c.sum, BlockChecksum(ToString(c.bytes))) << c.name;
    }
    // A null pointer or negative length gives the bare seed; the length of 5 is not added either.
    EXPECT_EQ(kBlockChecksumSeed, BlockChecksum(nullptr, 5));
    EXPECT_EQ(kBlockChecksumSeed, BlockChecksum("abc", -3));
}

TEST(BlockChecksum, AgreesWithStringSumAndClipsRanges)
{
    std::mt19937 rng(7);
    Bytes data(67);
    for (auto& b : data)
        b = static_cast<unsigned char>(rng());
    // 67 is 16 words and 3 bytes, so the lengths run through every remainder of a division by 4.
    for (int32_t n = 0; n <= 67; ++n)
        EXPECT_EQ(StringSum(data.data(), n), BlockChecksum(data.data(), n)) << n;

    String s = ToString(data);
    const unsigned char* p = data.data();
    // A negative start becomes 0 without shortening the count, so (-4, 6) covers bytes 0 to 5. A
    // count past the end is cut, (60, 100) to 7 bytes, and an empty range yields the seed alone.
    struct Case {
        int32_t start, count;
        int32_t wantStart, wantCount;
    } cases[] = {
        {0, kToEnd, 0, 67}, {10, 5, 10, 5}, {-4, 6, 0, 6}, {60, 100, 60, 7},
        {67, 1, 67, 0},     {90, 3, 67, 0}, {5, 0, 5, 0},  {5, -2, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlockChecksum(p + c.wantStart, c.wantCount), BlockChecksum(s, c.start, c.count))
            << c.start << "," << c.count;
}

TEST(ScrambleBlock, XorsByteWithKeyByteAndIsItsOwnInverse)
{
    // From the lowest up, the key's bytes are 0x11, 0x22, 0x33 and 0x44, so byte i must be changed
    // by 0x11 * (i % 4 + 1). Distinct bytes would show up a wrong key order.
    const uint32_t key = 0x44332211u;
    for (int32_t n = 0; n <= 11; ++n) {
        Bytes data(size_t(n) + 1, 0xA5);  // one guard byte past the range
        ScrambleBlock(data.data(), n, key);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(0xA5 ^ (0x11 * ((i % 4) + 1)), data[i]) << n << ":" << i;
        EXPECT_EQ(0xA5, data[n]) << "guard, length " << n;
        ScrambleBlock(data.data(), n, key);
        EXPECT_EQ(Bytes(size_t(n) + 1, 0xA5), data) << n;
    }
    String s("Hello");
    ScrambleBlock(s, key);
    EXPECT_EQ('H' ^ 0x11, s.CharAt(0));
    EXPECT_EQ('o' ^ 0x11, s.CharAt(4));  // fifth byte: lowest key byte
    EXPECT_EQ(5, s.Length());
}

// ---------------------------------------------------------------------------
// Decoder on hand-made streams

TEST(DecompressBlock, DecodesEveryTokenKind)
{
    // In the second width class the distance is stored as 4100 - 4 = 4096, which needs 13 bits,
    // one more than the base width of 12; a single one bit widens the field to 14. The decoded
    // length is 4 + 4096 + 4 = 4104. The cases with extra ones hold small values in needlessly
    // wide fields, which the decoder must accept although the encoder may not write them.
    struct Case {
        const char* name;
        TestStream stream;
        std::string want;
    } cases[] = {
        {"empty block", TestStream(0), ""},
        {"literal run", TestStream(3).Literals("abc"), "abc"},
        {"match after literals", TestStream(9).Literals("abcde").Match(4, 5), "abcdeabcd"},
        {"match length equal to distance", TestStream(8).Literals("wxyz").Match(4, 4), "wxyzwxyz"},
        {"run of 3", TestStream(3).Run('q', 3), "qqq"},
        {"run count width 1 value 1", TestStream(4).Run('z', 4), "zzzz"},
        {"wider numbers than needed",
         TestStream(13).Literals("abcde", 2).Match(5, 5, 3, 1).Run('-', 3, 4), "abcdeabcde---"},
        {"bits after L are ignored", TestStream(2).Literals("ok").Bits(0x3FF, 10), "ok"},
        {"long literal run",
         TestStream(20).Literals("0123456789abcdefghij"), "0123456789abcdefghij"},
        {"distance in the second width class",
         TestStream(4104).Literals("ABCD").Run('.', 4096).Match(4, 4100),
         "ABCD" + std::string(4096, '.') + "ABCD"},
        {"40 ones cap the width at 32", TestStream(2).Literals("hi", 40), "hi"},
        {"ones over several windows", TestStream(3).Run('r', 3, 450), "rrr"},
    };
    // Each stream plain and followed by spare bytes, which are ignored once
    // L bytes are out (and take the decoder's path for streams with bits to
    // spare).
    for (Case& c : cases)
        for (size_t spare : {0, 16}) {
            Bytes bytes = c.stream.bytes();
            bytes.resize(bytes.size() + spare);
            // Decoding replaces the string's contents, so each pass needs its own copy.
            String block = ToString(bytes);
            ASSERT_TRUE(DecompressBlock(block)) << c.name << " +" << spare;
            EXPECT_EQ(c.want, std::string(block.Data() ? block.Data() : "", size_t(block.Length())))
                << c.name << " +" << spare;
            EXPECT_EQ(0, block.CheckIntegrity()) << c.name;
        }
}

TEST(DecompressBlock, MalformedStreamsFailAndLeaveTheInputAlone)
{
    // Seven bytes, one short of the header.
    Bytes tooShort = {0xA1, 0x2B, 0xC7, 0x9E, 0, 0, 0};
    const bool kAlsoWithSpareBytes = true;
    // Two cases sit right at a limit. The run of 2^32 + 2 is stored as 2^32 - 1, and adding 3 in
    // 32 bits would wrap to 2, which fits in 100, so the count needs a wider type. The match at
    // distance 7 after 6 bytes reaches one byte before the output.
    struct Case {
        const char* name;
        Bytes bytes;
        // Zero bits are themselves valid tokens: a literal run of one zero byte is all zeros.
        // Padding would therefore complete "abc" to the promised 4 bytes, so cases that fail for
        // lack of input are run without it.
        bool spare;  // still malformed when zero bytes follow
    } cases[] = {
        {"no bytes", {}, false},
        {"shorter than the header", tooShort, false},
        {"wrong magic", TestStream(3, 0x9EC72BA2u).Literals("abc").bytes(), false},
        {"negative length", TestStream(-1).Literals("abc").bytes(), false},
        {"length beyond any String", TestStream(2147483647).Run('a', 2147483647).bytes(), false},
        {"no tokens for a length", TestStream(1).bytes(), false},
        {"tokens produce fewer bytes", TestStream(4).Literals("abc").bytes(), false},
        {"literals past L", TestStream(2).Literals("abc").bytes(), kAlsoWithSpareBytes},
        {"run past L", TestStream(5).Run('a', 6).bytes(), kAlsoWithSpareBytes},
        {"match past L", TestStream(10).Literals("abcdef").Match(5, 6).bytes(), kAlsoWithSpareBytes},
        {"match before the start", TestStream(12).Literals("abcdef").Match(6, 7).bytes(),
         kAlsoWithSpareBytes},
        {"match longer than its distance", TestStream(12).Literals("abcdef").Match(5, 4).bytes(),
         kAlsoWithSpareBytes},
        {"run count of 2^32 + 2", TestStream(100).Run('a', (1ull << 32) + 2).bytes(),
         kAlsoWithSpareBytes},
        {"truncated literal bytes", TestStream(3).Literals("abc").Truncate(1).bytes(), false},
        {"truncated match distance", TestStream(10).Literals("abcdef").Match(4, 6).Truncate(1).bytes(),
         false},
        {"ones without a terminator",
         TestStream(5).Literals("a").Bits(1, 1).Bits(0, 1).Bits(~0ull, 40).bytes(), false},
        {"forged huge length", TestStream(0x7FFFFFF0).Run('a', 100).Run('b', 100).bytes(), false},
    };
    for (const Case& c : cases)
        for (size_t spare : {0, 16}) {
            if (spare > 0 && !c.spare)
                continue;
            Bytes bytes = c.bytes;
            bytes.resize(bytes.size() + spare);
            String block = ToString(bytes);
            EXPECT_FALSE(DecompressBlock(block)) << c.name << " +" << spare;
            // A failed decode must leave the whole block as it was, not only its length.
            EXPECT_EQ(bytes, ToBytes(block)) << c.name << " +" << spare;
        }
}

TEST(DecompressBlock, HighRatioBlockIsValidatedThenDecoded)
{
    // 3 MiB from a few bytes: above the size that is reserved without a
    // check, and genuinely that long.
    const int32_t n = 3 << 20;
    // The run ends at n - 5 and the literals fill the last four bytes, so the checks below cover
    // both sides of the join.
    String block = ToString(TestStream(n).Run('x', n - 4).Literals("tail").bytes());
    ASSERT_TRUE(DecompressBlock(block));
    ASSERT_EQ(n, block.Length());
    EXPECT_EQ('x', block.CharAt(0));
    EXPECT_EQ('x', block.CharAt(n - 5));
    EXPECT_EQ(0, memcmp(block.Data() + n - 4, "tail", 4));
}

// ---------------------------------------------------------------------------
// Encoder

// Walks the tokens of a block and reports the first breach of the format's
// contract: literal runs >= 1, matches >= 4 with distance >= 4 and length <=
// distance, runs >= 3, every number with the fewest ones for its value.
std::string ContractBreach(const String& block)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(block.Data());
    // Reading starts at bit 64, behind the header; the magic is not looked at here.
    uint64_t bits = uint64_t(block.Length()) * 8, pos = 64;
    int32_t length;
    memcpy(&length, p + 4, 4);
    // Reading past the end throws the message, so the nested number reader needs no error result;
    // the handler below turns it into the returned text.
    auto bit = [&]() -> unsigned {
        if (pos >= bits)
            throw std::string("stream ends early");
        unsigned b = (p[pos >> 3] >> (pos & 7)) & 1;
        ++pos;
        return b;
    };
    auto number = [&](unsigned c, unsigned s, const char* what) -> uint64_t {
        unsigned ones = 0;
        while (bit())
            ++ones;
        unsigned w = c + ones * s > 32 ? 32 : c + ones * s;
        uint64_t v = 0;
        for (unsigned i = 0; i < w; ++i)
            v |= uint64_t(bit()) << i;
        // Works out the fewest ones again from the value read. A 3 stored in 4 bits with c = 2 and
        // s = 2 used one one bit where none was needed, and that is a breach.
        unsigned need = 0;
        while (need < 64 && (v >> need) != 0)
            ++need;
        unsigned fewest = need <= c ? 0 : (need - c + s - 1) / s;
        if (ones != fewest)
            throw std::string(what) + " uses more one bits than needed";
        return v;
    };
    try {
        uint64_t produced = 0;
        while (produced < uint64_t(length)) {
            if (bit() == 0) {
                uint64_t n = number(2, 2, "literal count") + 1;
                // The literal bytes are skipped, since their values do not matter to the contract.
                pos += 8 * n;
                produced += n;
            } else if (bit() == 0) {
                uint64_t len = number(2, 1, "match length") + 4;
                uint64_t dist = number(12, 2, "distance") + 4;
                // Longer copies would overlap their own output, which this format does not allow.
                if (len > dist)
                    return "match longer than its distance";
                if (dist > produced)
                    return "match before the start";
                produced += len;
            } else {
                for (int i = 0; i < 8; ++i)
                    bit();
                produced += number(1, 1, "run count") + 3;
            }
        }
        if (produced != uint64_t(length))
            return "tokens overshoot the length";
        // Up to 7 bits may fill the last byte. Had a literal run carried pos beyond the end, the
        // unsigned difference would wrap to a huge value and be reported here too.
        if ((bits - pos) >= 8)
            return "whole bytes after the last token";
    } catch (const std::string& e) {
        return e;
    }
    return "";
}

Bytes RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<unsigned char>(rng());
    return b;
}

// Text-like data: words from a small vocabulary, so it repeats at all scales.
Bytes WordText(size_t n, uint32_t seed)
{
    static const char* words[] = {"installer ", "the ", "file ", "registry ", "key ",
                                  "uninstall ", "shared ", "component ", "\r\n", "of ",
                                  "Windows ", "program ", "folder ", "0x7F3A, ", "path "};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        // 15 is the number of entries in words and must follow any change to that list.
        const char* w = words[rng() % 15];
        b.insert(b.end(), w, w + strlen(w));
    }
    // The last word may overshoot, so it is cut to give exactly n bytes.
    b.resize(n);
    return b;
}

Bytes Pattern(size_t n, const char* period)
{
    Bytes b(n);
    size_t k = strlen(period);
    // The last period is cut off where n is not a multiple of its length.
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(period[i % k]);
    return b;
}

Bytes ReadFileBytes(const std::string& path)
{
    Bytes b;
    FILE* f = fopen(path.c_str(), "rb");
    // A file that cannot be opened gives an empty result, which the caller uses as the sign to try
    // another name.
    if (f == nullptr)
        return b;
    unsigned char buf[65536];
    size_t got;
    while ((got = fread(buf, 1, sizeof buf, f)) > 0)
        b.insert(b.end(), buf, buf + got);
    fclose(f);
    return b;
}

// Compresses, checks the contract and the round trip; returns the block size.
int32_t ExpectRoundTrip(const Bytes& data, int level, const std::string& name)
{
    String block;
    EXPECT_TRUE(CompressBlock(data.data(), int32_t(data.size()), block, level)) << name;
    // Size and contract are taken before decoding, because DecompressBlock puts the content in
    // place of the block.
    int32_t size = block.Length();
    EXPECT_EQ("", ContractBreach(block)) << name << " level " << level;
    EXPECT_TRUE(DecompressBlock(block)) << name << " level " << level;
    EXPECT_TRUE(data == ToBytes(block)) << name << " level " << level;
    return size;
}

TEST(BlockEncoder, RoundTripsKeepingTheContract)
{
    Bytes mixed = WordText(20000, 3);
    Bytes noise = RandomBytes(6000, 4);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    mixed.insert(mixed.end(), 70000, 0);
    // The repeated noise lies 6000 + 70000 = 76000 bytes back. Stored as 75996 it needs 17 bits,
    // so the distance takes three one bits and a field of 18.
    mixed.insert(mixed.end(), noise.begin(), noise.begin() + 5000);  // distance > 70000
    // The short periods test the lower limits. A match needs a distance of at least 4 and may not
    // be longer than it, so "ab" cannot be copied from 2 bytes back, and one match can at most
    // double the output.
    struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"three equal bytes", {7, 7, 7}},
        {"period 2", Pattern(5000, "ab")},
        {"period 3", Pattern(5000, "xyz")},
        {"period 5", Pattern(30000, "12345")},
        {"random", RandomBytes(30000, 1)},
        {"text", WordText(60000, 2)},
        {"mixed", mixed},
        {"literal stretch over two parse chunks", RandomBytes((1 << 15) * 2 + 17, 5)},
    };
    for (const Case& c : cases)
        for (int level : {kBlockFastestLevel, kBlockDefaultLevel, kBlockBestLevel})
            ExpectRoundTrip(c.data, level, c.name);
}

TEST(BlockEncoder, RoundTripsRealDataAndShrinksIt)
{
    std::string self = testing::internal::GetArgvs()[0];
    Bytes binary = ReadFileBytes(self);
    // The program name may come without its extension, so a second name is tried before the size
    // is asserted.
    if (binary.empty())
        binary = ReadFileBytes(self + ".exe");
    ASSERT_GT(binary.size(), 10000u) << self;
    if (binary.size() > (1u << 20))
        binary.resize(1u << 20);
    struct Case {
        const char* name;
        Bytes data;
        // Upper limit for block size over input size; the check adds 16 bytes for the header and
        // small change. For the 3145728 zeros that leaves about 330 bytes.
        double maxRatio;
    } cases[] = {
        {"test binary", binary, 0.8},
        {"zeros", Bytes(3 << 20, 0), 0.0001},
        {"text", WordText(200000, 9), 0.45},
    };
    for (const Case& c : cases) {
        int32_t size = ExpectRoundTrip(c.data, kBlockDefaultLevel, c.name);
        EXPECT_LT(double(size), c.maxRatio * double(c.data.size()) + 16) << c.name;
    }
}

TEST(BlockEncoder, ScrambledScriptBlockRoundTrip)
{
    // The script block's road: compress, scramble with the checksum of the
    // plain script as key; the reader unscrambles, decodes and checks.
    Bytes script = WordText(30000, 11);
    uint32_t key = BlockChecksum(script.data(), int32_t(script.size()));
    String block;
    ASSERT_TRUE(CompressBlock(ToString(script), block));
    ScrambleBlock(block, key);
    // The second call with the same key undoes the first, standing for the reader's side.
    ScrambleBlock(block, key);
    ASSERT_TRUE(DecompressBlock(block));
    // The block now holds the plain script, so its checksum must equal the key that was taken from
    // it.
    EXPECT_EQ(key, BlockChecksum(block));
}

TEST(BlockEncoder, RejectsBadArgumentsLeavingOutputAlone)
{
    String out("keep");
    EXPECT_FALSE(CompressBlock("abc", -1, out));
    EXPECT_FALSE(CompressBlock(nullptr, 3, out));
    EXPECT_TRUE(out == "keep");
    String self("self-compression");
    // Input and output are the same string, so the encoder must not overwrite its source before it
    // has finished reading it.
    ASSERT_TRUE(CompressBlock(self, self));
    ASSERT_TRUE(DecompressBlock(self));
    EXPECT_TRUE(self == "self-compression");
}

}  // namespace
