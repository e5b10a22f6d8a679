// Byte streams over MemoryStream: short reads, peeks, seeking, the text
// layouts, reading at an offset, overwriting and extending, formatted
// writes, and the reserve / copy back pair the block decoder relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/nr_stream.h"
#include "core/nr_string.h"

namespace {

// The length is passed explicitly so that zero bytes inside the content reach the comparison.
// Data() is null for a String without a buffer, so the empty literal supplies a valid pointer for
// the zero-length copy.
std::string Bytes(const String& s) {
    return std::string(s.Data() ? s.Data() : "", s.Length());
}

// Replaces the stream's content through its String and then rewinds. The Seek matters when a test
// loads the same stream twice, because the reads before the second load have moved the position.
void Load(MemoryStream& m, const std::string& bytes) {
    m.Buffer().Assign(bytes.data(), static_cast<int32_t>(bytes.size()));
    m.Seek(0);
}

}  // namespace

TEST(MemoryStream, ReadsAndShortReads) {
    MemoryStream m;
    Load(m, "\xAB\xCD");
    // The 0xEE fill makes the zeros expected in bytes 2 and 3 meaningful: they can come only from
    // Read clearing the part it could not fill.
    unsigned char buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(m.Read(buffer, 4));
    EXPECT_EQ(0xAB, buffer[0]);
    EXPECT_EQ(0xCD, buffer[1]);
    EXPECT_EQ(0, buffer[2]);  // no stale bytes after a short read
    EXPECT_EQ(0, buffer[3]);
    EXPECT_EQ(2, m.Position());

    // At the end every further read fails and zero-fills.
    buffer[0] = 0xEE;
    EXPECT_FALSE(m.Read(buffer, 1));
    EXPECT_EQ(0, buffer[0]);

    // A zero count succeeds without touching anything, while a negative count or a null target is
    // refused. The single position check after the three calls covers them all.
    m.Seek(0);
    EXPECT_TRUE(m.Read(buffer, 0));
    EXPECT_FALSE(m.Read(buffer, -1));
    EXPECT_FALSE(m.Read(nullptr, 1));
    EXPECT_EQ(0, m.Position());
    EXPECT_TRUE(m.Read(buffer, 2));
    EXPECT_EQ(2, m.Position());

    // ReadSome reports how many bytes it delivered instead of success or failure: from position 1
    // of 2 bytes a request for 10 gives 1, and the next one gives 0.
    m.Seek(1);
    EXPECT_EQ(1, m.ReadSome(buffer, 10));
    EXPECT_EQ(0, m.ReadSome(buffer, 10));
    m.Seek(0);
    EXPECT_EQ(0, m.ReadSome(nullptr, 10));
    EXPECT_EQ(0, m.Position());
}

TEST(MemoryStream, PeeksDoNotMove) {
    MemoryStream m;
    Load(m, "\x01\x02\x03\x04");
    // The content byte at index i is i + 1, so each expected value follows from the position. The
    // 16-bit values are low byte first: at position 3 the two previous bytes 02 03 read as 0x0302.
    struct Case {
        int position;
        int previousByte;
        int previous16;
        bool hasByte;
        bool has16;
    } cases[] = {
        {0, 0, 0, true, true},
        {1, 0x01, 0, true, true},  // two steps back fail
        {3, 0x03, 0x0302, true, false},
        {4, 0x04, 0x0403, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(m.Seek(c.position));
        EXPECT_EQ(c.previousByte, m.PeekPreviousByte());
        EXPECT_EQ(c.position, m.Position());
        EXPECT_EQ(c.previous16, m.PeekPrevious16());
        EXPECT_EQ(c.position, m.Position());
        uint8_t b = 0;
        uint16_t w = 0;
        EXPECT_EQ(c.hasByte, m.PeekByte(b));
        // PeekByteValue signals the end with 0, which a real zero byte would also give. PeekByte
        // keeps the two apart through its bool result.
        EXPECT_EQ(c.hasByte ? c.position + 1 : 0, m.PeekByteValue());
        EXPECT_EQ(c.has16, m.Peek16(w));
        if (c.has16) {
            // At position 1 the next bytes are 02 and 03, so the formula gives 3 << 8 | 2, which
            // is 0x0302.
            EXPECT_EQ((c.position + 2) << 8 | (c.position + 1), w);
        }
        EXPECT_EQ(c.hasByte, m.HasMore());
        EXPECT_EQ(c.position, m.Position());
    }
}

TEST(MemoryStream, SeekBounds) {
    MemoryStream m;
    Load(m, "abcde");
    // The position just past the last byte, 5 here, is a valid target because writes append from
    // there. Anything outside 0 to 5 is refused.
    struct Case {
        int offset;
        bool ok;
    } cases[] = {{0, true}, {5, true}, {6, false}, {-1, false}, {2147483647, false}};
    for (const Case& c : cases) {
        // Starting from 3 each time lets a refused seek show that it left the old position alone.
        ASSERT_TRUE(m.Seek(3));
        EXPECT_EQ(c.ok, m.Seek(c.offset)) << c.offset;
        EXPECT_EQ(c.ok ? c.offset : 3, m.Position());
    }
    ASSERT_TRUE(m.Seek(3));
    EXPECT_TRUE(m.SeekRelative(2));
    EXPECT_FALSE(m.SeekRelative(1));
    // The distance is close to the lowest 32-bit value. The sum with position 5 is far below zero,
    // so the move is refused and the position stays 5.
    EXPECT_FALSE(m.SeekRelative(-2147483647));
    EXPECT_EQ(5, m.Position());
    EXPECT_FALSE(m.HasMore());
}

TEST(MemoryStream, ZeroTerminatedTexts) {
    struct Case {
        std::string bytes;
        bool ok;
        std::string text;
        int position;
    } cases[] = {
        {std::string("abc\0def", 7), true, "abc", 4},
        {"xyz", true, "xyz", 3},  // ends without its zero byte
        {std::string("\0", 1), true, "", 1},
        {"", false, "", 0},       // not even a first byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        MemoryStream m;
        Load(m, c.bytes);
        // The old content proves that the text is replaced in every case, including the failing
        // one on an empty stream, where it must end up empty. The position counts the zero byte:
        // "abc" plus its terminator leaves 4.
        String text("previous");
        EXPECT_EQ(c.ok, m.ReadZeroTerminatedText(text));
        EXPECT_EQ(c.text, Bytes(text));
        EXPECT_EQ(c.position, m.Position());
    }
}

TEST(MemoryStream, CountedTexts) {
    // The layout is a 4-byte length, low byte first, then that many bytes. A length that is
    // negative or cut short leaves the String alone, but once a usable length has been read,
    // missing data empties it. Length 3 before "ab\0c" takes the zero byte and leaves the "c".
    struct Case {
        std::string bytes;
        bool ok;
        std::string text;  // "old" when the String must be left alone
    } cases[] = {
        {std::string("\0\0\0\0", 4), true, ""},
        {"\xFF\xFF\xFF\xFF", false, "old"},          // length -1
        {std::string("\3\0\0\0ab\0c", 8), true, std::string("ab\0", 3)},
        {std::string("\5\0\0\0ab", 6), false, ""},  // data ends early: emptied
        {"\xFF\xFF\xFF\x7F" "abc", false, ""},       // damaged huge length
        {std::string("\1\0", 2), false, "old"},      // length field cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        MemoryStream m;
        Load(m, c.bytes);
        String text("old");
        EXPECT_EQ(c.ok, m.ReadCountedText(text));
        EXPECT_EQ(c.text, Bytes(text));
    }

    // A long text read in pieces comes back whole.
    std::string big(3 << 20, 'x');
    // The markers lie 4093 bytes apart in about 3 million bytes and change letter as they go, so a
    // piece that was dropped, repeated or put in the wrong place would show up in the comparison.
    for (size_t i = 0; i < big.size(); i += 4093) {
        big[i] = static_cast<char>('a' + i % 26);
    }
    MemoryStream m;
    String value(big.data(), static_cast<int32_t>(big.size()));
    ASSERT_TRUE(m.WriteCountedText(value));
    // The write left the position at the end, so reading back needs a rewind first.
    m.Seek(0);
    String back;
    ASSERT_TRUE(m.ReadCountedText(back));
    EXPECT_TRUE(back == value);
}

TEST(MemoryStream, DelimitedTextsAndAppending) {
    MemoryStream m;
    Load(m, "key=value;tail");
    String text;
    EXPECT_TRUE(m.ReadDelimitedText(text, '='));
    EXPECT_STREQ("key", text.Text());
    // The two extra bytes are the zero bytes that follow the content of a String.
    EXPECT_EQ(text.Length() + 2, text.AllocatedLength());  // shrunk to fit
    EXPECT_TRUE(m.ReadDelimitedText(text, ';'));
    EXPECT_STREQ("value", text.Text());
    // A missing delimiter gives false, yet the text still receives everything up to the end.
    // Callers can therefore take the last field of a list that has no closing delimiter.
    EXPECT_FALSE(m.ReadDelimitedText(text, ';'));
    EXPECT_STREQ("tail", text.Text());

    Load(m, "12345");
    String s("xy");
    EXPECT_TRUE(m.AppendTo(s, 3));
    EXPECT_STREQ("xy123", s.Text());
    // AppendTo takes all the requested bytes or none: with two bytes left, a request for three
    // leaves "xy123" as it was.
    EXPECT_FALSE(m.AppendTo(s, 3));  // only two bytes left
    EXPECT_STREQ("xy123", s.Text());
    EXPECT_TRUE(m.AppendTo(s, 0));
}

TEST(MemoryStream, ReadAtKeepsThePosition) {
    MemoryStream m;
    Load(m, "0123456789");
    // Of the five bytes asked for at offset 8, two exist and the rest read as zeros. A zero count
    // succeeds even at offset 99, so the offset matters only when there is something to read.
    struct Case {
        int n;
        int offset;
        bool ok;
        std::string bytes;
    } cases[] = {
        {2, 0, true, "01"},
        {5, 8, false, std::string("89\0\0\0", 5)},  // short read
        {1, 11, false, ""},                         // offset outside
        {0, 99, true, ""},
        {-1, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        // Position 7 differs from all the offsets read below, so a ReadAt that moved the stream
        // and did not restore it would be noticed.
        ASSERT_TRUE(m.Seek(7));
        char buffer[8] = {};
        EXPECT_EQ(c.ok, m.ReadAt(buffer, c.n, c.offset));
        EXPECT_EQ(7, m.Position());
        EXPECT_EQ(c.bytes, std::string(buffer, c.bytes.size()));
    }
}

TEST(MemoryStream, WritesOverwriteAndExtend) {
    // Three bytes at position 1 replace "123" and keep the "4", so the size stays 5. Six bytes
    // from the same place end at 7 and extend the content to that size.
    struct Case {
        int position;
        std::string bytes;
        std::string result;
        int newPosition;
    } cases[] = {
        {1, "abc", "0abc4", 4},
        {1, "abcdef", "0abcdef", 7},
        {5, "xy", "01234xy", 7},
        {0, "", "01234", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        MemoryStream m;
        Load(m, "01234");
        ASSERT_TRUE(m.Seek(c.position));
        EXPECT_TRUE(m.Write(c.bytes.data(), static_cast<int32_t>(c.bytes.size())));
        EXPECT_EQ(c.result, Bytes(m.Buffer()));
        EXPECT_EQ(static_cast<int>(c.result.size()), m.Size());
        EXPECT_EQ(c.newPosition, m.Position());
        // The String stays sound: two zero bytes after the content.
        EXPECT_EQ(0, m.Buffer().CheckIntegrity());
    }
    MemoryStream m;
    // Refused writes, and the permitted empty write from a null source, must leave the new stream
    // without content.
    EXPECT_FALSE(m.Write("a", -1));
    EXPECT_FALSE(m.Write(nullptr, 1));
    EXPECT_TRUE(m.Write(nullptr, 0));
    EXPECT_EQ(0, m.Size());
}

TEST(MemoryStream, TypedValuesHaveTheirByteLayout) {
    MemoryStream m;
    EXPECT_TRUE(m.WriteUInt8(0x81));
    EXPECT_TRUE(m.WriteBool(true));
    EXPECT_TRUE(m.WriteUInt16(0x1234));
    EXPECT_TRUE(m.WriteInt32(-2));
    EXPECT_TRUE(m.WriteUInt64(0x0102030405060708ull));
    EXPECT_TRUE(m.WriteDouble(1.5));
    EXPECT_TRUE(m.WriteCountedText(String("hi")));
    EXPECT_TRUE(m.WriteZeroTerminatedText(String("z")));
    EXPECT_TRUE(m.WriteDelimitedText(String("d"), '|'));
    EXPECT_TRUE(m.WriteLine(String("line")));
    EXPECT_TRUE(m.WriteTextLine("more"));
    // The explicit length, 46 in all, is needed because the literal holds zero bytes that would
    // otherwise end it early. The terms follow the writes above, with the first three values
    // making up the first 4. Numbers are stored low byte first.
    const std::string expected = std::string(
        "\x81\x01" "\x34\x12" "\xFE\xFF\xFF\xFF" "\x08\x07\x06\x05\x04\x03\x02\x01"
        "\x00\x00\x00\x00\x00\x00\xF8\x3F" "\x02\x00\x00\x00hi" "z\x00" "d|" "line\r\n" "more\r\n",
        4 + 4 + 8 + 8 + 6 + 2 + 2 + 6 + 6);
    EXPECT_EQ(expected, Bytes(m.Buffer()));

    // The layout carries no type marks, so the values must be read in the order they were written.
    m.Seek(0);
    uint8_t u8 = 0;
    bool flag = false;
    uint16_t u16 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    double d = 0;
    String counted, zero, delimited;
    EXPECT_TRUE(m.ReadUInt8(u8));
    EXPECT_TRUE(m.ReadBool(flag));
    EXPECT_TRUE(m.ReadUInt16(u16));
    EXPECT_TRUE(m.ReadInt32(i32));
    EXPECT_TRUE(m.ReadUInt64(u64));
    EXPECT_TRUE(m.ReadDouble(d));
    EXPECT_TRUE(m.ReadCountedText(counted));
    EXPECT_TRUE(m.ReadZeroTerminatedText(zero));
    EXPECT_TRUE(m.ReadDelimitedText(delimited, '|'));
    EXPECT_EQ(0x81, u8);
    EXPECT_TRUE(flag);
    EXPECT_EQ(0x1234, u16);
    EXPECT_EQ(-2, i32);
    EXPECT_EQ(0x0102030405060708ull, u64);
    EXPECT_EQ(1.5, d);
    EXPECT_STREQ("hi", counted.Text());
    EXPECT_STREQ("z", zero.Text());
    EXPECT_STREQ("d", delimited.Text());

    // A fixed-size value cut short reads as its bytes followed by zeros.
    Load(m, "\x11\x22");
    // Starting with all bits set shows that the upper half was cleared. The bytes 11 22 land in
    // the low half, giving 0x2211.
    uint32_t u32 = 0xFFFFFFFF;
    EXPECT_FALSE(m.ReadUInt32(u32));
    EXPECT_EQ(0x2211u, u32);
}

TEST(MemoryStream, FormattedAndListWrites) {
    MemoryStream m;
    EXPECT_TRUE(m.WriteFormat("plain"));
    EXPECT_EQ("plain", Bytes(m.Buffer()));  // no terminator written
    EXPECT_TRUE(m.WriteFormat(" %d-%s", 5, "x"));
    // The null pointer ends the list of texts.
    EXPECT_TRUE(m.WriteTexts(" a", "b", "c", nullptr));
    EXPECT_TRUE(m.WriteText(nullptr));
    EXPECT_TRUE(m.WriteText(""));
    EXPECT_EQ("plain 5-x abc", Bytes(m.Buffer()));
}

TEST(MemoryStream, ReserveAndCopyBack) {
    MemoryStream m;
    // Reserve moves the position past the four bytes before they are filled. The pointer must be
    // used before the next call that can make the buffer grow, because growing may move it.
    char* p = m.Reserve(4);
    ASSERT_NE(nullptr, p);
    memcpy(p, "abcd", 4);
    EXPECT_EQ(4, m.Position());
    EXPECT_EQ(nullptr, m.Reserve(0));

    // The source range must hold at least one byte and lie wholly inside the existing content.
    // Offset 2 with 3 bytes would end at 5, past the 4 bytes present.
    struct Case {
        int offset;
        int n;
        bool ok;
    } cases[] = {{0, 4, true}, {-1, 2, false}, {1, 0, false}, {2, 3, false}, {4, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "," << c.n);
        MemoryStream s;
        Load(s, "abcd");
        s.Seek(4);
        EXPECT_EQ(c.ok, s.CopyBack(c.offset, c.n));
        EXPECT_EQ(c.ok ? "abcdabcd" : "abcd", Bytes(s.Buffer()));
    }

    // Back references while the buffer keeps growing: the source bytes are
    // found again after every reallocation.
    MemoryStream grow;
    std::string model = "0123456789";
    grow.Write(model.data(), 10);
    for (int i = 0; i < 2000; i++) {
        int n = 4 + i % 60;
        // The source ends i % 7 bytes before the end of the content, so it varies but does not run
        // into the destination. In the first round n is 4 and the offset is 10 - 4 = 6, which
        // copies "6789".
        int offset = static_cast<int>(model.size()) - n - i % 7;
        ASSERT_TRUE(grow.CopyBack(offset, n));
        model += model.substr(offset, n);
    }
    EXPECT_EQ(model, Bytes(grow.Buffer()));

    // The decoder's way: the output length set up front, then filled by
    // writes and back references inside it.
    MemoryStream sized;
    // Setting the length does not move the stream, so the writes start at 0 and fill the 12 bytes
    // as 4 + 2 + 6 without extending them.
    sized.Buffer().SetLength(12);
    sized.Write("wxyz", 4);
    char* run = sized.Reserve(2);
    // The reserved bytes must be filled before CopyBack, whose source range 0 to 5 includes them.
    memcpy(run, "!!", 2);
    ASSERT_TRUE(sized.CopyBack(0, 6));
    EXPECT_EQ(12, sized.Position());
    EXPECT_EQ("wxyz!!wxyz!!", Bytes(sized.Buffer()));
    EXPECT_EQ(12, sized.Size());
}

TEST(MemoryStream, BufferShortenedUnderTheStream) {
    MemoryStream m;
    Load(m, "abcdef");
    m.Seek(6);
    // The content shrinks to 2 bytes while the stream still stood at 6. Position then reports the
    // new end, reads find nothing, and a write continues directly after "ab" instead of leaving a
    // gap.
    m.Buffer().Assign("ab");
    char buffer[2] = {'x', 'x'};
    EXPECT_EQ(2, m.Position());
    EXPECT_FALSE(m.CopyBack(0, 1));
    EXPECT_FALSE(m.HasMore());
    EXPECT_FALSE(m.Read(buffer, 2));
    EXPECT_EQ(0, buffer[0]);
    EXPECT_TRUE(m.Write("c", 1));
    EXPECT_EQ("abc", Bytes(m.Buffer()));
}
