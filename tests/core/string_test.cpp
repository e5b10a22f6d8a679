// String: allocation rules, editing, searching, replacing, splitting,
// tokens, number conversions, encodings, the 32-bit sum and the integrity
// check. Runs natively and under Wine.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "core/nr_string.h"
#include "core/nr_string_list.h"
#include "core/nr_vector.h"

// Reaches the fields to damage them on purpose and to look at the buffer.
struct StringTestAccess {
    static char* Data(String& s) { return s.data_; }
    // Stores the three fields as given, without freeing or checking anything. A test must put back
    // a matching set before the String is destroyed, since the destructor works from these fields.
    static void SetFields(String& s, char* data, int32_t used, int32_t allocated) {
        s.data_ = data;
        s.used_ = used;
        s.allocated_ = allocated;
    }
};

namespace {

// Text() gives a valid pointer even without a buffer, so no null check is needed. The length keeps
// zero bytes inside the content.
std::string Bytes(const String& s) { return std::string(s.Text(), static_cast<size_t>(s.Length())); }

// SplitEach takes a callback and an untyped context pointer. The lambda captures nothing, so it
// converts to a plain function pointer and reaches the vector through the context.
std::vector<std::string> SplitToStd(const String& s, const char* separators, uint32_t options) {
    std::vector<std::string> out;
    s.SplitEach(separators, options,
                [](void* context, String& element) {
                    // The bytes are copied out at once, so nothing refers to the element after the
                    // callback returns.
                    static_cast<std::vector<std::string>*>(context)->push_back(Bytes(element));
                },
                &out);
    return out;
}

// --- Representation and allocation sizes ---

TEST(StringStorage, EmptyStringHasNoBufferAndReadsAsEmptyText) {
    String s;
    EXPECT_EQ(s.Data(), nullptr);
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.AllocatedLength(), 0);
    // Appending nothing must not allocate, neither from an empty text nor from an empty String.
    s.Append("");
    s.Append(String());
    EXPECT_EQ(s.Data(), nullptr);
    ASSERT_NE(s.Text(), nullptr);
    EXPECT_STREQ(s.Text(), "");
    EXPECT_EQ(s.WideText()[0], 0);
    String other;
    EXPECT_EQ(s.Text(), other.Text());  // one shared empty text

    // Any operation with an empty result goes back to no buffer.
    s = "abc";
    // Erasing all three characters gives the buffer back, so an empty String has one
    // representation whichever operation emptied it.
    s.EraseFirst(3);
    EXPECT_EQ(s.Data(), nullptr);
    EXPECT_EQ(s.AllocatedLength(), 0);
    s = "abc";
    s.ReplaceAll("abc", "");
    EXPECT_EQ(s.Data(), nullptr);
}

TEST(StringStorage, AppendToEmptyUsesEditingSlack) {
    String s;
    s.Append("abc");
    // Growing for an edit reserves twice the new length plus the slack for short texts: 2 * 3 + 14
    // = 20.
    EXPECT_EQ(s.AllocatedLength(), 2 * 3 + 14);
    // Five bytes are compared to include the two zero bytes after the content, which also let it
    // be read as 16-bit text.
    EXPECT_EQ(memcmp(s.Data(), "abc\0\0", 5), 0);
    EXPECT_EQ(s.CheckIntegrity(), 0);
}

TEST(StringStorage, SlackRuleTables) {
    // The values lie on both sides of each step. A resize adds 2 bytes up to 63, 40 from 64 and
    // 1024 from 16384. The edit slack is 14 below 128, 48 from there, 96 from 4096 and 2048 from
    // 16384.
    struct Case { int32_t n, resize, edit; };
    const Case cases[] = {
        {1, 3, 14}, {63, 65, 14}, {64, 104, 14}, {127, 167, 14}, {128, 168, 48},
        {4095, 4135, 48}, {4096, 4136, 96}, {16383, 16423, 96}, {16384, 17408, 2048},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StringResizeAllocation(c.n), c.resize) << c.n;
        EXPECT_EQ(StringEditSlack(c.n), c.edit) << c.n;
    }
}

TEST(StringStorage, SetLengthReallocatesByResizeRule) {
    String s;
    s.SetLength(1998);
    EXPECT_EQ(s.AllocatedLength(), 1998 + 40);
    s.SetLength(2000 - 40);  // fits, wastes less than 1024: kept
    EXPECT_EQ(s.AllocatedLength(), 2038);
    // An exact length leaves room for the content and its two zero bytes, here 2000, so the next
    // call starts from a known size: 10 is below 2000 - 1024 = 976.
    s.SetExactLength(1998);
    s.SetLength(10);  // 10 < allocated - 1024: shrinks to rule A
    EXPECT_EQ(s.AllocatedLength(), 12);
    EXPECT_EQ(s.CheckIntegrity(), 0);
    s.SetExactLength(500);
    EXPECT_EQ(s.AllocatedLength(), 502);
    // 400 fits into 502 and wastes far less than 1024 bytes, so the buffer is kept. ShrinkToFit
    // then cuts it to 400 + 2.
    s.SetLength(400);
    EXPECT_EQ(s.AllocatedLength(), 502);
    s.ShrinkToFit();
    EXPECT_EQ(s.AllocatedLength(), 402);
    // Length 0 frees the buffer, so there is no pointer to return.
    EXPECT_EQ(s.SetLength(0), nullptr);
    EXPECT_EQ(s.AllocatedLength(), 0);
}

TEST(StringStorage, AppendTextsGrowsOnceToTotalPlus1024) {
    String s("ab");
    s.ShrinkToFit();
    // The null pointer ends the list, while the empty text in the middle is merely an argument
    // that adds nothing. The lengths are summed first: 2 + 2 + 3 = 7, plus 1024 spare bytes.
    s.AppendTexts("cd", "", "efg", static_cast<const char*>(nullptr));
    EXPECT_EQ(Bytes(s), "abcdefg");
    EXPECT_EQ(s.AllocatedLength(), 7 + 1024);
    // The first argument points into the buffer being extended, so its bytes must stay readable
    // until they have been copied, even if the String has to grow.
    s.AppendTexts(s.Text(), "!", static_cast<const char*>(nullptr));  // from own buffer
    EXPECT_EQ(Bytes(s), "abcdefgabcdefg!");
    s.AppendLine("x");
    EXPECT_EQ(Bytes(s), "abcdefgabcdefg!x\r\n");
}

TEST(StringStorage, GeometricGrowthKeepsReallocationsFew) {
    String s;
    int reallocations = 0;
    const char* last = nullptr;
    for (int i = 0; i < 100000; ++i) {
        s.AppendChar('x');
        // A changed address is taken as a reallocation, so one that stays in place is not counted.
        // With the size at least doubling each time, 100000 characters need far fewer than 40
        // moves.
        if (s.Data() != last) ++reallocations;
        last = s.Data();
    }
    EXPECT_EQ(s.Length(), 100000);
    EXPECT_LT(reallocations, 40);
}

// --- Value semantics ---

TEST(StringValue, CopiesAreDeepAndMovesTakeOver) {
    String a("hello");
    String b(a);
    EXPECT_NE(a.Data(), b.Data());
    b.Append("!");
    EXPECT_EQ(Bytes(a), "hello");
    // This address is followed through the move constructor, the move assignment and TakeOver
    // below. Keeping the same address shows that the buffer changed owner without being copied.
    const char* buffer = b.Data();
    // The cast to an rvalue reference does what std::move does and selects the moving constructor.
    String c(static_cast<String&&>(b));
    EXPECT_EQ(c.Data(), buffer);
    EXPECT_EQ(b.Data(), nullptr);
    String d;
    d = static_cast<String&&>(c);
    EXPECT_EQ(d.Data(), buffer);
    EXPECT_EQ(c.Length(), 0);
    String e("x");
    // TakeOver drops the "x" that e held and leaves d without a buffer.
    e.TakeOver(d);
    EXPECT_EQ(Bytes(e), "hello!");
    EXPECT_EQ(d.Data(), nullptr);
    EXPECT_EQ(Bytes(String("ab", String("cd"))), "abcd");
    EXPECT_EQ(Bytes(String(String("ab"), "cd")), "abcd");
    EXPECT_EQ(Bytes(String("ab") + String("cd") + "e"), "abcde");
}

TEST(StringValue, ReleaseAndAdoptBuffer) {
    String s("abc");
    // The caller owns the block from here on, and the String is left empty. Handing the block to
    // AdoptBuffer below passes that ownership on, so the test does not free it itself.
    char* block = s.ReleaseBuffer();
    EXPECT_EQ(s.Data(), nullptr);
    EXPECT_STREQ(block, "abc");
    String t;
    // The stated length 2 is shorter than the text in the block. The size becomes 2 + 2 = 4, and
    // the integrity check passes only if the "c" after "ab" has been overwritten with zero.
    t.AdoptBuffer(block, 2);
    EXPECT_EQ(Bytes(t), "ab");
    EXPECT_EQ(t.AllocatedLength(), 4);
    EXPECT_EQ(t.CheckIntegrity(), 0);
}

TEST(StringValue, SelfAssignment) {
    String s("abcdefgh");
    const char* buffer = s.Data();
    int32_t allocated = s.AllocatedLength();
    // Assigning the whole of itself, by any of the three routes, must keep both the buffer and its
    // size. Freeing the old buffer first would destroy the source.
    s = s;
    s.Assign(s);
    s.Assign(s.Data(), s.Length());
    EXPECT_EQ(s.Data(), buffer);
    EXPECT_EQ(s.AllocatedLength(), allocated);
    EXPECT_EQ(Bytes(s), "abcdefgh");
    s.Assign(s.Data() + 2, 3);  // a middle part: fresh buffer of rule A's size
    EXPECT_EQ(Bytes(s), "cde");
    EXPECT_EQ(s.AllocatedLength(), 5);
    // The source is a terminated text inside the own buffer, so it has to be measured and copied
    // before that buffer is released. From "cde" it leaves "de".
    s.Assign(s.Text() + 1);
    EXPECT_EQ(Bytes(s), "de");
}

TEST(StringValue, EmbeddedZeroBytesSurvive) {
    const char raw[] = {'a', 0, 'b', 0, 'c'};
    String s(raw, 5);
    String copy(s);
    EXPECT_EQ(copy.Length(), 5);
    copy.Append(s);
    EXPECT_EQ(copy.Length(), 10);
    // The doubled content is a 0 b 0 c a 0 b 0 c, so four bytes from index 3 are 0 c a 0. The
    // expected String needs its explicit length for the same reason.
    EXPECT_EQ(copy.Substring(3, 4), String("\0ca\0", 4));
    EXPECT_TRUE(copy.Substring(0, 5).Equals(s));
    EXPECT_FALSE(s.Equals("a"));     // lengths differ
    EXPECT_EQ(s.Compare("a"), 0);    // the text's terminator ends the comparison
    // At index 1 the content has a zero byte and the text has 1, so the content sorts first.
    EXPECT_LT(s.Compare("a\x01"), 0);
}

// --- Editing ---

TEST(StringEdit, ReplaceRangeRejectsBadArgumentsUnchanged) {
    // The fields are position, count to remove and source length. Position 4 is past the end of
    // "abc", a request that neither removes nor inserts is refused like a faulty one, and a null
    // source is refused when it claims 3 bytes.
    struct Case { int32_t p, c, k; bool nullSource; };
    const Case cases[] = {
        {-1, 1, 1, false}, {4, 0, 1, false}, {0, 1, -1, false}, {0, 0, 0, false},
        {0, -5, 0, false}, {1, 0, 3, true},
    };
    for (const Case& c : cases) {
        String s("abc");
        EXPECT_FALSE(s.ReplaceRange(c.p, c.c, c.nullSource ? nullptr : "xyz", c.k)) << c.p << "," << c.c;
        EXPECT_EQ(Bytes(s), "abc");
    }
}

TEST(StringEdit, ReplaceRangeTable) {
    // The cases cover a tail that stays, moves left and moves right. Count 100 from position 4 is
    // clipped to the two characters left, whereas a bad position is refused.
    struct Case { const char* start; int32_t p, c; const char* source; const char* expected; };
    const Case cases[] = {
        {"abcdef", 0, 0, "XY", "XYabcdef"},       // insert at front
        {"abcdef", 6, 0, "XY", "abcdefXY"},       // append
        {"abcdef", 2, 2, "XY", "abXYef"},         // same length
        {"abcdef", 1, 4, "X", "aXf"},             // shorter, tail moves left
        {"abcdef", 1, 1, "WXYZ", "aWXYZcdef"},    // longer, tail moves right
        {"abcdef", 4, 100, "Z", "abcdZ"},         // count clipped at the end
        {"abcdef", 2, kToEnd, nullptr, "ab"},     // null source erases
    };
    for (const Case& c : cases) {
        String s(c.start);
        // A null source goes with length 0, which turns the replacement into a plain erase.
        int32_t k = c.source != nullptr ? static_cast<int32_t>(strlen(c.source)) : 0;
        EXPECT_TRUE(s.ReplaceRange(c.p, c.c, c.source, k));
        EXPECT_EQ(Bytes(s), c.expected);
        EXPECT_EQ(s.CheckIntegrity(), 0);
    }
}

TEST(StringEdit, SourceInsideOwnBuffer) {
    String s("abcdef");
    s.Insert(0, s.Data() + 3, 3);  // the source lies in the moving tail
    EXPECT_EQ(Bytes(s), "defabcdef");
    // Source and target are the same String, so the length must be fixed before growing, or the
    // appended part would become part of the source.
    s.Append(s);
    EXPECT_EQ(Bytes(s), "defabcdefdefabcdef");
    String t("0123456789");
    // The source "56789" lies in the tail that moves right by three. The result is "01", the
    // source as it was before the move, then the old tail "456789".
    t.ReplaceRange(2, 2, t.Data() + 5, 5);
    EXPECT_EQ(Bytes(t), "0156789456789");
    String u("0123456789");
    // Here the tail "6789" moves left by four and the source lies inside it. The two bytes
    // inserted must still be the old "78".
    u.ReplaceRange(0, 6, u.Data() + 7, 2);
    EXPECT_EQ(Bytes(u), "786789");
}

TEST(StringEdit, ErasingFillingAndCharacters) {
    String s("hello world");
    EXPECT_TRUE(s.EraseLast(6));
    EXPECT_EQ(Bytes(s), "hello");
    EXPECT_TRUE(s.EraseFirst(1));
    EXPECT_TRUE(s.EraseFrom(3));
    EXPECT_EQ(Bytes(s), "ell");
    // A count larger than the content erases all of it, and the buffer goes with it.
    s.EraseLast(100);
    EXPECT_EQ(s.Data(), nullptr);

    s = "abcdef";
    // Fill overwrites without extending: from position 4 only two of the ten stars fit into six
    // characters.
    s.Fill(4, 10, '*');
    EXPECT_EQ(Bytes(s), "abcd**");
    s.InsertRepeated(1, 3, '-');
    EXPECT_EQ(Bytes(s), "a---bcd**");
    s = "aAbBa";
    // The third argument ignores case, so "a", "A" and "a" are replaced. The result is the number
    // of characters changed.
    EXPECT_EQ(s.ReplaceChar('a', 'x', true), 3);
    EXPECT_EQ(Bytes(s), "xxbBx");
    EXPECT_EQ(s.ReplaceChar('B', 'y'), 1);
    s = "dir";
    s.EnsureTrailingChar('\\');
    // The second call finds the backslash already there and adds nothing.
    s.EnsureTrailingChar('\\');
    s.EnsureLeadingChar('\\');
    EXPECT_EQ(Bytes(s), "\\dir\\");
    // The unit 0x4142 is stored low byte first, as 42 41, which reads as "BA".
    s.InsertWideChar(0, 0x4142);
    EXPECT_EQ(Bytes(s), "BA\\dir\\");
}

// --- Access ---

TEST(StringAccess, OutsideTheContentGivesNeutralValues) {
    String s("ab");
    EXPECT_EQ(s.CharAt(-1), 0);
    EXPECT_EQ(s.CharAt(2), 0);
    EXPECT_EQ(s.CharAt(1), 'b');
    EXPECT_EQ(*s.StrictCharAt(0), 'a');
    String e;
    // An empty String reads as zero at its first character, the same neutral value that CharAt
    // gives outside the content.
    EXPECT_TRUE(e.FirstCharIs(0));
    EXPECT_FALSE(e.LastCharIs('a'));
    EXPECT_TRUE(s.FirstCharIs('a'));
    EXPECT_TRUE(s.LastCharIs('b'));

    String w;
    w.AppendWideChar(0x0041);
    w.AppendWideChar(0x263A);
    EXPECT_EQ(w.WideCharAt(1), 0x263A);
    EXPECT_EQ(w.WideCharAt(2), 0);
    // The index counts 16-bit units, and 2 is one past the last. Setting a character there is
    // refused instead of extending the content.
    EXPECT_FALSE(w.SetWideCharAt(2, 1));
    EXPECT_TRUE(w.SetWideCharAt(0, 0x0042));
    EXPECT_EQ(*w.WideCharPointer(0), 0x0042);
    EXPECT_EQ(w.WideCharPointer(2), nullptr);

    String be("\x12\x34\x56\x78", 4);
    EXPECT_EQ(be.BigEndian16At(0), 0x1234);
    EXPECT_EQ(be.BigEndian16At(2), 0x5678);
    // The second byte would lie outside the content, so the result is all ones. Stored bytes FF FF
    // would read the same, so a caller who must tell them apart has to check the length.
    EXPECT_EQ(be.BigEndian16At(3), 0xFFFF);
    EXPECT_EQ(be.BigEndian32At(0), 0x12345678);
    EXPECT_EQ(be.BigEndian32At(1), -1);
}

// --- Comparison ---

int Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(StringCompare, OrderTable) {
    // "Abd" against "abc" changes its sign with the mode: "A" sorts before "a", but without case
    // "d" after "c" decides. Byte E9 sorts after "e", so bytes compare as unsigned.
    struct Case { const char* own; const char* other; int sensitive; int insensitive; };
    const Case cases[] = {
        {"", "", 0, 0},       {"", "a", -1, -1},     {"a", "", 1, 1},
        {"ab", "abc", -1, -1}, {"abc", "ab", 1, 1},   {"abc", "ABC", 1, 0},
        {"Abd", "abc", -1, 1}, {"\xE9", "e", 1, 1},
    };
    for (const Case& c : cases) {
        String s(c.own);
        // Only the sign of a comparison is promised, so the results are reduced to -1, 0 or 1
        // before they are checked.
        EXPECT_EQ(Sign(s.Compare(c.other)), c.sensitive) << c.own << " ? " << c.other;
        EXPECT_EQ(Sign(s.Compare(String(c.other))), c.sensitive) << c.own;
        EXPECT_EQ(Sign(s.CompareNoCase(c.other)), c.insensitive) << c.own;
        EXPECT_EQ(Sign(s.CompareNoCase(String(c.other))), c.insensitive) << c.own;
    }
    // Case is ignored at first, which puts "apple" before "Banana" although "B" has the smaller
    // byte value.
    EXPECT_LT(String::CompareForSort(String("apple"), String("Banana")), 0);
    EXPECT_LT(String::CompareForSort(String("ABC"), String("abc")), 0);  // tie: case decides
    EXPECT_GT(String::CompareForSortDescending(String("apple"), String("Banana")), 0);
}

TEST(StringCompare, PrefixesAndSuffixes) {
    String s("Setup.EXE");
    EXPECT_TRUE(s.BeginsWith("Set"));
    EXPECT_FALSE(s.BeginsWith("set"));
    EXPECT_TRUE(s.BeginsWith("set", true));
    EXPECT_TRUE(s.EndsWith(".exe", true));
    EXPECT_FALSE(s.EndsWith(".exe"));
    // A prefix longer than the content cannot match, even though the content agrees up to its end.
    EXPECT_FALSE(s.BeginsWith("Setup.EXE!"));
    EXPECT_TRUE(s.RemoveSuffix(".exe", true));
    // A failed removal leaves the content alone, so "Setup" is still whole when "Se" is removed
    // next.
    EXPECT_FALSE(s.RemovePrefix("X"));
    EXPECT_TRUE(s.RemovePrefix("Se"));
    EXPECT_EQ(Bytes(s), "tup");
    EXPECT_TRUE(s == "tup");
    EXPECT_TRUE(s != String("tu"));
}

// --- Searching ---

TEST(StringFind, OptionTable) {
    // A start before the content counts as 0, and a backward search from 3 accepts a match that
    // begins at or before it. In "cat concat cat" the whole word from 1 is at 11, because the one
    // in "concat" follows a letter. An underscore counts as part of a word, a byte above 127 does
    // so only with kFindHighWordChars. An unclosed quote hides everything after it.
    struct Case { const char* content; const char* needle; int32_t start; uint32_t options; int32_t expected; };
    const Case cases[] = {
        {"abcabc", "bc", 0, 0, 1},
        {"abcabc", "bc", 2, 0, 4},
        {"abcabc", "bc", -7, 0, 1},
        {"abcabc", "BC", 0, 0, -1},
        {"abcabc", "BC", 0, kFindNoCase, 1},
        {"abcabc", "bc", kToEnd, kFindBackward, 4},
        {"abcabc", "bc", 3, kFindBackward, 1},
        {"abcabc", "bc", 0, kFindReturnEnd, 3},
        {"abcabc", "c?b", 0, kFindWildcard, 2},
        {"abcabc", "c?b", 0, 0, -1},
        {"cat concat cat", "cat", 1, kFindWholeWord, 11},
        {"x_cat cat", "cat", 0, kFindWholeWord, 6},
        {"\xE9" "cat cat", "cat", 0, kFindWholeWord, 1},
        {"\xE9" "cat cat", "cat", 0, kFindWholeWord | kFindHighWordChars, 5},
        {"say \"x y\" x", "x", 0, kFindSkipQuoted, 10},
        {"\"x", "x", 0, kFindSkipQuoted, -1},
        {"hello, world", ",;", 0, kFindAnyOf, 5},
        {"hello WORLD", "wx", 0, kFindAnyOf | kFindNoCase, 6},
        {"", "a", 0, 0, -1},
        {"abc", "", 0, 0, -1},
        {"ab", "abc", 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.content).Find(c.needle, c.start, c.options), c.expected)
            << c.content << " / " << c.needle << " / 0x" << std::hex << c.options;
    }
}

TEST(StringFind, CharactersSetsAndNumbers) {
    // The positions are a 0, quote 2, b 3, comma 4, c 5, quote 6, B 8, comma 9 and c 10. Skipping
    // the quoted part therefore moves the first comma from 4 to 9.
    String s("a \"b,c\" B,c");
    EXPECT_EQ(s.FindChar(','), 4);
    EXPECT_EQ(s.FindChar(',', 0, kFindSkipQuoted), 9);
    EXPECT_EQ(s.FindChar('b', 5, kFindNoCase), 8);
    EXPECT_EQ(s.FindLastChar('c'), 10);
    // The start bounds a backward search: from 9 the "c" at 10 is out of reach and the one at 5 is
    // found.
    EXPECT_EQ(s.FindLastChar('c', 9), 5);
    EXPECT_EQ(s.FindFirstOf(",\""), 2);
    EXPECT_EQ(s.FindFirstNotOf("a "), 2);
    // The minus sign belongs to the number, so the result is its position and not that of the
    // digit.
    EXPECT_EQ(String("ver -3").FindNumber(), 4);
    EXPECT_EQ(String("none").FindNumber(), -1);
    EXPECT_TRUE(s.Contains("B,c"));
    EXPECT_FALSE(s.Contains("b,C"));
    EXPECT_TRUE(s.ContainsNoCase("b,C"));
    EXPECT_TRUE(s.ContainsAnyOf("xyz,"));
    EXPECT_TRUE(String("1234").ConsistsOf("0123456789"));
    EXPECT_FALSE(String("12a4").ConsistsOf("0123456789"));
    EXPECT_TRUE(String(" \r\n\t").IsBlank());
    EXPECT_TRUE(String().IsBlank());
    EXPECT_FALSE(String(" x ").IsBlank());
    String zero("a\0b", 3);
    EXPECT_FALSE(zero.ConsistsOf("ab"));  // a zero byte is in no set
}

TEST(StringFind, LineEndTable) {
    // The result is the position after the break. CR LF and LF CR count as one break, but two LF
    // are two, so the search stops at 3 after the first. Without a break the result is -1, or the
    // length if kLineLengthIfNone is set, even for a start of -1.
    struct Case { const char* content; int32_t start; uint32_t options; int32_t expected; };
    const Case cases[] = {
        {"ab\r\ncd", 0, 0, 4},
        {"ab\n\rcd", 0, 0, 4},
        {"ab\n\ncd", 0, 0, 3},
        {"ab\r\ncd", 0, kLineBreakPosition, 2},
        {"abcd", 0, 0, -1},
        {"abcd", 0, kLineLengthIfNone, 4},
        {"a\"\n\"b\nc", 0, kLineSkipQuoted, 6},
        {"a\"\nb", 0, kLineSkipQuoted | kLineLengthIfNone, 4},
        {"ab", 5, 0, -1},
        {"ab", -1, kLineLengthIfNone, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.content).FindLineEnd(c.start, c.options), c.expected) << c.content;
    }
}

// --- Replacing every occurrence ---

TEST(StringReplaceAll, Table) {
    // The result counts matches including skipped ones: skipping 1 and replacing 2 gives 3.
    // Inserted text is not searched again, so "ab" replaced by "abab" ends after one match. With
    // kFindWildcard each "?" in the replacement takes the character its counterpart matched, so
    // "k1=" becomes "key1:". With kFindFirstOnly a miss gives -1 instead of 0.
    struct Case {
        const char* content; const char* search; const char* replacement; uint32_t options;
        int32_t start, skip, limit; const char* expected; int32_t result;
    };
    const Case cases[] = {
        {"xaby", "ab", "abab", 0, 0, 0, kToEnd, "xababy", 1},
        {"abAbx", "AB", "c", kFindNoCase, 0, 0, kToEnd, "ccx", 2},
        {"aaaa", "aa", "b", 0, 0, 0, kToEnd, "bb", 2},                  // no overlaps
        {"a.b.c.d", ".", "::", 0, 0, 1, 2, "a.b::c::d", 3},             // skip 1, at most 2
        {"a.b.c", ".", "-", 0, 2, 0, kToEnd, "a.b-c", 1},               // from a start position
        {"cat concat cat", "cat", "dog", kFindWholeWord, 0, 0, kToEnd, "dog concat dog", 2},
        {"x \"a\" a", "a", "b", kFindSkipQuoted, 0, 0, kToEnd, "x \"a\" b", 1},
        {"k1=v1;k2=v2", "k?=", "key?:", kFindWildcard, 0, 0, kToEnd, "key1:v1;key2:v2", 2},
        {"ab", "a?", "??", kFindWildcard, 0, 0, kToEnd, "b?", 1},       // "?" without counterpart
        {"abcabc", "b", "", 0, 0, 0, kToEnd, "acac", 2},
        {"abc", "", "x", 0, 0, 0, kToEnd, "abc", 0},
        {"abc", "b", "x", 0, 0, 0, 0, "abc", 0},
        {"a-b-c", "-", "+", kFindFirstOnly, 0, 0, kToEnd, "a+b-c", 1},
        {"abc", "-", "+", kFindFirstOnly, 0, 0, kToEnd, "abc", -1},
        {"ab ab ab", "ab", "xyz", 0, 0, 0, kToEnd, "xyz xyz xyz", 3},
    };
    for (const Case& c : cases) {
        String s(c.content);
        int32_t r = s.ReplaceAll(c.search, c.replacement, c.options, c.start, c.skip, c.limit);
        EXPECT_EQ(Bytes(s), c.expected) << c.content << " / " << c.search;
        EXPECT_EQ(r, c.result) << c.content << " / " << c.search;
        EXPECT_EQ(s.CheckIntegrity(), 0);
    }
}

// The first pass grows the text from 15000 to 55000 bytes and the second shrinks it back, so both
// directions go through many replacements in one call.
TEST(StringReplaceAll, LargeRebuildsAndOwnTexts) {
    std::string expected;
    String s;
    for (int i = 0; i < 5000; ++i) {
        s.Append("a%b");
        expected += "a<percent>b";
    }
    EXPECT_EQ(s.ReplaceAll("%", "<percent>"), 5000);
    EXPECT_EQ(Bytes(s), expected);
    EXPECT_EQ(s.ReplaceAll(String("<percent>"), String("%")), 5000);
    EXPECT_EQ(s.Length(), 15000);
    String t("abcabc");
    // The replacement is the String being changed. It must keep its old value throughout, so each
    // "abc" becomes "abcabc" and the length goes from 6 to 12.
    EXPECT_EQ(t.ReplaceAll(t.Substring(0, 3), t), 2);
    EXPECT_EQ(Bytes(t), "abcabcabcabc");
}

TEST(StringReplaceAll, WideTextsMatchWholeUnits) {
    String s;
    s.AssignWide(reinterpret_cast<const uint16_t*>(u"aXbxA\u4100"));
    const uint16_t search[] = {'x', 0};
    const uint16_t replacement[] = {'-', '-', 0};
    // Six units become eight, since both "X" and "x" turn into two dashes. The "A" and the unit
    // 0x4100, whose high byte is also the letter A, must come through unchanged.
    EXPECT_EQ(s.ReplaceAllWide(search, replacement, kFindNoCase), 2);
    EXPECT_EQ(s.WideLength(), 8);
    const uint16_t expected[] = {'a', '-', '-', 'b', '-', '-', 'A', 0x4100};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(s.WideCharAt(i), expected[i]) << i;
    // A byte pair straddling two units is no match.
    String t;
    const uint16_t straddle[] = {0x4100, 0x0042, 0};  // bytes 00 41 42 00
    t.AssignWide(straddle);
    // The needle's bytes are 41 42, and they do occur in the content, but at byte offset 1. A
    // match has to begin on an even offset.
    const uint16_t needle[] = {0x4241, 0};
    EXPECT_EQ(t.ReplaceAllWide(needle, replacement), 0);
}

// --- Trimming and quoting ---

TEST(StringTrim, Table) {
    String s(" \t\r\nab c \n");
    // The trimming calls return how many characters were removed: four on the left and two on the
    // right. The space inside "ab c" is not touched.
    EXPECT_EQ(s.TrimLeft(), 4);
    EXPECT_EQ(s.TrimRight(), 2);
    EXPECT_EQ(Bytes(s), "ab c");
    s = "xxaxx";
    EXPECT_EQ(s.TrimLeftChar('x'), 2);
    EXPECT_EQ(s.TrimRightChar('x'), 2);
    EXPECT_EQ(Bytes(s), "a");
    s = "-=a=-";
    EXPECT_EQ(s.TrimLeftSet("=-"), 2);
    EXPECT_EQ(s.TrimRightSet("=-"), 2);
    s = "   ";
    // Blanks that could be trimmed from either side are counted once, and the emptied String gives
    // up its buffer.
    EXPECT_EQ(s.Trim(), 3);
    EXPECT_EQ(s.Data(), nullptr);

    s = "  \" quoted \"  ";
    // Blanks go first outside the quotes, then the quotes themselves, then the blanks inside them.
    s.Unquote();
    EXPECT_EQ(Bytes(s), "quoted");
    s = "\"";
    // A single quote character cannot be both the opening and the closing one, so nothing is
    // removed.
    EXPECT_FALSE(s.StripEnclosing('"'));
    s = "'a'";
    EXPECT_TRUE(s.StripEnclosing('\''));
    EXPECT_EQ(Bytes(s), "a");
    s = "setup.exe /a /d:x";
    s.CutAtWhiteSpace();
    EXPECT_EQ(Bytes(s), "setup.exe");

    String w;
    w.AssignWide(reinterpret_cast<const uint16_t*>(u" \t\u2020x \r"));
    // The result is in bytes: two units on each side make 8. The length below is counted in units.
    EXPECT_EQ(w.TrimWide(), 8);
    EXPECT_EQ(w.WideLength(), 2);
    EXPECT_EQ(w.WideCharAt(0), 0x2020);  // 0x20 in the high byte is no space
}

// --- Splitting and tokens ---

TEST(StringSplit, ListTable) {
    // Blanks around an element and its quotes are dropped, and a doubled quote inside stands for
    // one. A separator at the end adds an empty element, but empty content gives none. The
    // separators form a set, so "; " splits at either character. With kSplitBackslash a backslash
    // protects the next character or forms a line feed; without it, it is ordinary text.
    struct Case { const char* content; const char* separators; uint32_t options; std::vector<std::string> expected; };
    const Case cases[] = {
        {"a, \"b,c\" ,d,", ",", 0, {"a", "b,c", "d", ""}},
        {"", ",", 0, {}},
        {",", ",", 0, {"", ""}},
        {"a;b c", "; ", 0, {"a", "b", "c"}},
        {" one ", ",", 0, {"one"}},
        {"\"say \"\"hi\"\"\",x", ",", 0, {"say \"hi\"", "x"}},
        {"a\\,b,c\\nd", ",", kSplitBackslash, {"a,b", "c\nd"}},
        {"\"a\\\"b\",c", ",", kSplitBackslash, {"a\"b", "c"}},
        {"a\\,b", ",", 0, {"a\\", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitToStd(String(c.content), c.separators, c.options), c.expected) << c.content;
    }
}

TEST(StringSplit, WideContentAndVectorTarget) {
    String w;
    w.AssignWide(reinterpret_cast<const uint16_t*>(u"\u4100,\"b\" ,c"));
    Vector<String> parts;
    // The old element shows that SplitList replaces the contents of the vector instead of adding
    // to them. The second call below goes from three elements to two for the same reason.
    parts.Add(String("stale"));
    // The content is 16-bit text while the separators stay an 8-bit text. The lengths of 1 show
    // that the quotes and the blank after the second element are gone.
    EXPECT_EQ(SplitList(w, parts, ",", kSplitWide), 3);
    ASSERT_EQ(parts.Count(), 3);
    EXPECT_EQ(parts.TryAt(0)->WideCharAt(0), 0x4100);
    EXPECT_EQ(parts.TryAt(0)->WideLength(), 1);
    EXPECT_EQ(parts.TryAt(1)->WideLength(), 1);
    EXPECT_EQ(parts.TryAt(1)->WideCharAt(0), 'b');
    EXPECT_EQ(parts.TryAt(2)->WideCharAt(0), 'c');
    String n("x|y");
    EXPECT_EQ(SplitList(n, parts, "|"), 2);
    EXPECT_TRUE(parts.TryAt(1)->Equals("y"));
}

TEST(StringSplit, PopLineTable) {
    // One break is removed with the line, and LF CR is a single break. Two LF are two, so the
    // second stays in the rest. A zero byte ends a line too but does not pair with the CR after
    // it.
    struct Case { std::string content; std::string line; std::string rest; };
    const Case cases[] = {
        {"one\n\rtwo", "one", "two"},
        {"one\r\ntwo", "one", "two"},
        {"one\n\ntwo", "one", "\ntwo"},
        {"one", "one", ""},
        {std::string("a\0\rb", 4), "a", "\rb"},
        {"\r\n", "", ""},
    };
    for (const Case& c : cases) {
        String s(c.content.data(), static_cast<int32_t>(c.content.size()));
        EXPECT_EQ(Bytes(s.PopLine()), c.line);
        EXPECT_EQ(Bytes(s), c.rest);
    }
    String s("one");
    // Taking the last line empties the String, which then has no buffer.
    s.PopLine();
    EXPECT_EQ(s.Data(), nullptr);
}

TEST(StringSplit, TokensAndParts) {
    String s("\"say\"\"hi\"\"\"rest");
    // The doubled quotes become single ones, and the token is cut from the content with its
    // enclosing quotes.
    EXPECT_EQ(Bytes(s.PopQuotedToken(0)), "say\"hi\"");
    EXPECT_EQ(Bytes(s), "rest");
    // The content no longer begins with a quote, so the token is empty and nothing is removed.
    EXPECT_EQ(Bytes(s.PopQuotedToken(0)), "");
    EXPECT_EQ(Bytes(s), "rest");
    s = "x 'a''b' y";
    EXPECT_EQ(Bytes(s.PopQuotedToken(2, '\'')), "a'b");
    // The blanks on either side of the token remain, which leaves two in a row.
    EXPECT_EQ(Bytes(s), "x  y");
    s = "\"open";
    // Without a closing quote the token runs to the end of the content.
    EXPECT_EQ(Bytes(s.PopQuotedToken(0)), "open");
    EXPECT_EQ(s.Length(), 0);

    s = "key=value=x";
    EXPECT_EQ(Bytes(s.PopUntil('=')), "key");
    EXPECT_EQ(Bytes(s), "value=x");
    // When the character is missing, the whole content is handed over and the String ends up
    // empty. Found or not, the separator itself is not returned.
    EXPECT_EQ(Bytes(s.PopUntil(';')), "value=x");
    EXPECT_EQ(s.Length(), 0);

    String left, right;
    s = "a::b::c";
    EXPECT_TRUE(s.SplitAt("::", left, right));
    EXPECT_EQ(Bytes(left), "a");
    EXPECT_EQ(Bytes(right), "b::c");
    EXPECT_FALSE(s.SplitAt(";;", left, right));
    // The split is at the last single colon, so the other colon of that pair stays at the end of
    // the left part.
    EXPECT_TRUE(s.SplitAtLastChar(':', left, right));
    EXPECT_EQ(Bytes(left), "a::b:");
    EXPECT_EQ(Bytes(right), "c");
    EXPECT_TRUE(s.SplitAtChar(':', s, right));  // output may alias the input
    EXPECT_EQ(Bytes(s), "a");
    EXPECT_EQ(Bytes(right), ":b::c");
    EXPECT_TRUE(SplitTextAtLastChar("C:\\dir\\file.txt", '\\', left, right));
    EXPECT_EQ(Bytes(left), "C:\\dir");
    EXPECT_EQ(Bytes(right), "file.txt");
    EXPECT_FALSE(SplitTextAtLastChar("file", '\\', left, right));

    s = "0123456789";
    // The range runs from -3 up to 2, and the part before the content is cut off instead of being
    // shifted. Two characters remain of the five asked for.
    EXPECT_EQ(Bytes(s.Substring(-3, 5)), "01");
    EXPECT_EQ(Bytes(s.Substring(8)), "89");
    EXPECT_EQ(s.Substring(12, 3).Data(), nullptr);
    EXPECT_EQ(Bytes(s.CutRange(2, 3)), "234");
    EXPECT_EQ(Bytes(s), "0156789");
}

// --- Line ends and case ---

TEST(StringLines, TrailingBreaksAndNormalising) {
    struct Count { const char* content; int32_t breaks; };
    const Count counts[] = {{"a", 0}, {"a\r\n", 1}, {"a\n\r", 1}, {"a\n\n", 2}, {"a\r\n\r\n\n", 3}};
    for (const Count& c : counts) EXPECT_EQ(String(c.content).CountTrailingLineBreaks(), c.breaks) << c.content;
    String s("a\n");
    // One break is already there, so two are added as CR LF. The existing LF is counted but not
    // rewritten.
    s.EnsureTrailingLineBreaks(3);
    EXPECT_EQ(Bytes(s), "a\n\r\n\r\n");
    s = "b";
    s.EnsureEndsWithCrLf();
    s.EnsureEndsWithCrLf();
    EXPECT_EQ(Bytes(s), "b\r\n");

    // Breaks are paired from the left, so LF CR LF is one LF CR followed by one LF, both of which
    // change. The result counts the rewritten breaks, and a CR LF does not add to it.
    struct Normal { const char* content; const char* expected; int32_t changes; };
    const Normal normals[] = {
        {"a\r\nb", "a\r\nb", 0}, {"a\n\rb", "a\r\nb", 1}, {"a\rb", "a\r\nb", 1},
        {"a\nb\n", "a\r\nb\r\n", 2}, {"\n\r\n", "\r\n\r\n", 2}, {"", "", 0},
    };
    for (const Normal& n : normals) {
        String t(n.content);
        EXPECT_EQ(t.NormalizeLineEnds(), n.changes) << n.content;
        EXPECT_EQ(Bytes(t), n.expected);
    }
}

TEST(StringCase, AsciiLettersOnly) {
    String s("abc-XYZ-\xE9\xC9");
    // Only a, b and c change, and the result counts them. The two bytes above 127 are left alone
    // in both directions.
    EXPECT_EQ(s.ToUpper(), 3);
    EXPECT_EQ(Bytes(s), "ABC-XYZ-\xE9\xC9");
    EXPECT_EQ(s.ToLower(), 6);
    EXPECT_EQ(Bytes(s), "abc-xyz-\xE9\xC9");
}

// --- Number conversion ---

TEST(StringNumbers, ToIntegerTable) {
    // Text before the number is skipped, and a comma between digits is passed over, but two commas
    // in a row end the number. Values too large for 32 bits keep their low half: 4294967297 is
    // 2^32 + 1 and gives 1, and the largest 64-bit value gives -1.
    struct Case { const char* text; int32_t value; int64_t value64; };
    const Case cases[] = {
        {"12,345abc", 12345, 12345},
        {"abc", 0, 0},
        {"  -42", -42, -42},
        {"+7", 7, 7},
        {"size: 1,024 KB", 1024, 1024},
        {"12,,3", 12, 12},
        {"-.5", 0, 0},
        {"4294967297", 1, 4294967297LL},
        {"9,223,372,036,854,775,807", -1, 9223372036854775807LL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(String(c.text).ToInt32(), c.value) << c.text;
        EXPECT_EQ(String(c.text).ToInt64(), c.value64) << c.text;
    }
}

TEST(StringNumbers, ParserOptions) {
    // The position moves past what was used: two blanks, two digits, two blanks and the comma make
    // 7. It stays at 0 when no number is found. kParseMarkNoDigits then returns the lowest 32-bit
    // value, so that a missing number differs from a real 0.
    struct Case { const char* text; uint32_t options; int32_t value; int32_t endPosition; };
    const Case cases[] = {
        {"  12  ,x", kParseSkipLeadingSpace | kParseSkipTrailingSpace | kParseConsumeComma, 12, 7},
        {"12,x", kParseConsumeComma, 12, 3},
        {"  12", 0, 0, 0},
        {"-5", kParseNoSign, 0, 0},
        {"x", kParseMarkNoDigits, -2147483647 - 1, 0},
        {"1,234", 0, 1, 1},
        {"1,234", kParseSkipCommas, 1234, 5},
    };
    for (const Case& c : cases) {
        int32_t position = 0;
        EXPECT_EQ(String(c.text).ParseInt32(position, c.options), c.value) << c.text;
        EXPECT_EQ(position, c.endPosition) << c.text;
    }
    int32_t position = 0;
    EXPECT_EQ(String("x").ParseDouble(position, kParseMarkNoDigits), -1.7e308);
}

TEST(StringNumbers, ToDoubleAndBool) {
    // The values are compared exactly, so "0.1" must give the same double as the literal. Parsing
    // has no exponents and stops at the "e" of "1e5".
    struct Real { const char* text; double value; };
    const Real reals[] = {
        {"-.5", -0.5}, {"3.25x", 3.25}, {"- 2.5", -2.5}, {"1,000.125", 1000.125},
        {"1e5", 1.0}, {"abc", 0.0}, {"5.", 5.0}, {"0.1", 0.1},
    };
    for (const Real& r : reals) EXPECT_EQ(String(r.text).ToDouble(), r.value) << r.text;

    struct Flag { const char* text; bool value; };
    // Blanks around the text and the case of its letters do not matter. False needs one of the
    // known words, a single 0 or nothing at all, so "nope" and "00" are true.
    const Flag flags[] = {
        {"Yes", true}, {"TRUE", true}, {"1", true}, {" x ", true}, {"2", true},
        {"", false}, {"  ", false}, {"0", false}, {"No", false}, {"F", false},
        {"FALSE", false}, {" n\r\n", false}, {"nope", true}, {"00", true},
    };
    for (const Flag& f : flags) EXPECT_EQ(String(f.text).ToBool(), f.value) << "'" << f.text << "'";
}

TEST(StringNumbers, FromNumbersTable) {
    // The lowest value has no positive counterpart in its own type, so a conversion that simply
    // negated it would overflow. It is written as a subtraction because the digits alone do not
    // fit an int.
    EXPECT_EQ(Bytes(String::FromInt(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(Bytes(String::FromInt(0)), "0");
    EXPECT_EQ(Bytes(String::FromInt64(-9223372036854775807LL - 1)), "-9223372036854775808");
    EXPECT_EQ(Bytes(String::FromUInt64(18446744073709551615ULL)), "18446744073709551615");

    // The width is a minimum: shorter numbers get leading zeros, while 0xABC at width 2 keeps all
    // three digits.
    struct Hex { uint64_t value; int32_t width; const char* text; };
    const Hex hexes[] = {{0, 1, "0"}, {0, 4, "0000"}, {0xABC, 2, "ABC"}, {0xABC, 8, "00000ABC"},
                         {0xFFFFFFFFFFFFFFFFULL, 1, "FFFFFFFFFFFFFFFF"}};
    for (const Hex& h : hexes) EXPECT_EQ(Bytes(String::FromHex(h.value, h.width)), h.text);

    // Precision -1 drops trailing zeros and the point when nothing follows it. Zero comes out
    // without a sign even when the value is -0.0.
    struct Real { double value; int32_t precision; const char* text; };
    const Real reals[] = {{3.0, -1, "3"}, {0.125, -1, "0.125"}, {-0.0, -1, "0"}, {2.5, -1, "2.5"},
                          {-0.0, 2, "0.00"}, {1.005, 0, "1"}, {-12.5, 3, "-12.500"}, {100.0, -1, "100"}};
    for (const Real& r : reals) EXPECT_EQ(Bytes(String::FromDouble(r.value, r.precision)), r.text);

    struct Ordinal { int32_t value; const char* text; };
    // 11, 12 and 13 take "th" in spite of their last digit, and so does 111. 21 and 103 follow the
    // last digit again.
    const Ordinal ordinals[] = {{1, "1st"}, {2, "2nd"}, {3, "3rd"}, {4, "4th"}, {11, "11th"},
                                {12, "12th"}, {13, "13th"}, {20, "20th"}, {21, "21st"},
                                {22, "22nd"}, {103, "103rd"}, {111, "111th"}, {0, "0th"}};
    for (const Ordinal& o : ordinals) EXPECT_EQ(Bytes(String::FromOrdinal(o.value)), o.text);
}

TEST(StringNumbers, IncrementTrailingNumberTable) {
    // The number keeps its leading zeros, so 009 becomes 010, and grows when it must. A text
    // without a number gets the value of none appended, except for the lowest 32-bit value, which
    // leaves it unchanged. With noMinus the minus sign is plain text, so "v-3" goes to "v-4"
    // instead of "v-2".
    struct Case { const char* text; int32_t amount, none; bool noMinus; const char* after; int32_t result; };
    const Case cases[] = {
        {"file009", 1, 2, false, "file010", 10},
        {"file99", 1, 2, false, "file100", 100},
        {"copy", 1, 2, false, "copy2", 2},
        {"copy", 1, -2147483647 - 1, false, "copy", -2147483647 - 1},
        {"v-3", 1, 2, false, "v-2", -2},
        {"v-3", 1, 2, true, "v-4", 4},
        {"x-1", 1, 2, false, "x0", 0},
        {"n5", -7, 2, false, "n-2", -2},
        {"", 1, 7, false, "7", 7},
    };
    for (const Case& c : cases) {
        String s(c.text);
        EXPECT_EQ(s.IncrementTrailingNumber(c.amount, c.none, c.noMinus), c.result) << c.text;
        EXPECT_EQ(Bytes(s), c.after) << c.text;
    }
}

// --- Formatting ---

TEST(StringFormat, PiecesOfAnySizeAndOwnArguments) {
    String s;
    // The result is the new length: five characters up to the semicolon and "002.3", padded with
    // zeros to five.
    EXPECT_EQ(s.Format("%s=%d;%05.1f", "n", -3, 2.3), 10);
    EXPECT_EQ(Bytes(s), "n=-3;002.3");
    s.AppendFormat("[%lld|%u]", static_cast<long long>(-9000000000LL), 7u);
    EXPECT_EQ(Bytes(s), "n=-3;002.3[-9000000000|7]");
    // The old text has to be read in full before it is replaced, because the argument points into
    // the same buffer.
    s.Format("<%s>", s.Text());  // the argument is the String's own text
    EXPECT_EQ(Bytes(s), "<n=-3;002.3[-9000000000|7]>");
    std::string big(70000, 'q');
    EXPECT_EQ(s.Format("%s!", big.c_str()), 70001);
    EXPECT_EQ(Bytes(s), big + "!");
    // An empty result follows the general rule and leaves no buffer behind.
    EXPECT_EQ(s.Format("%s", ""), 0);
    EXPECT_EQ(s.Data(), nullptr);
}

// --- Encodings ---

TEST(StringEncoding, WidenNarrowAndByteOrder) {
    String s("A\xE9");
    // Each byte becomes a 16-bit unit with a zero high byte. E9 must give 0x00E9 and not be
    // extended as a negative number.
    s.Widen();
    EXPECT_EQ(s.Length(), 4);
    EXPECT_EQ(memcmp(s.Data(), "A\0\xE9\0\0\0", 6), 0);
    EXPECT_EQ(s.WideCharAt(1), 0xE9);
    s.AppendWideChar(0x4142);
    // Narrowing keeps the low byte of each unit, so 0x4142 becomes 0x42, the letter "B".
    s.Narrow();
    EXPECT_EQ(Bytes(s), "A\xE9" "B");

    // Both bytes of a mark are required: a lone FF counts as 8-bit text, as does empty content.
    struct Mark { std::string bytes; int order; };
    const Mark marks[] = {{"\xFF\xFE" "a", kByteOrderUtf16LE}, {"\xFE\xFF", kByteOrderUtf16BE},
                          {"\xFF", kByteOrder8Bit}, {"", kByteOrder8Bit}, {"ab", kByteOrder8Bit}};
    for (const Mark& m : marks) {
        EXPECT_EQ(String(m.bytes.data(), static_cast<int32_t>(m.bytes.size())).DetectByteOrder(), m.order);
    }
    String w;
    // The count is in units, so the "i" is left out and the length is 2 bytes. The zero unit
    // behind it comes from the String's own terminator.
    w.AssignWide(reinterpret_cast<const uint16_t*>(u"hi"), 1);
    EXPECT_EQ(w.Length(), 2);
    EXPECT_EQ(w.WideText()[0], 'h');
    EXPECT_EQ(w.WideText()[1], 0);
}

// --- The 32-bit sum ---

TEST(StringSumTest, Table) {
    // The sum is the value for empty content, plus each group of four bytes as a number with its
    // low byte first, plus the remaining bytes as signed values, plus the length. A single FF
    // therefore adds -1 + 1 and changes nothing. For 7F 80 at the end it is 127 - 128.
    struct Case { std::string bytes; uint32_t sum; };
    const Case cases[] = {
        {"", 2044902557u},
        {"\xFF", 2044902557u},
        {std::string("\x01\x00\x00\x00", 4), 2044902562u},
        {std::string("\x00\x00\x00\x80", 4), 2044902557u + 0x80000000u + 4u},
        {std::string("\x01\x00\x00\x00\x7F\x80", 6), 2044902557u + 1u + 127u - 128u + 6u},
        {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 2044902557u - 2u + 8u},  // wraps
    };
    for (const Case& c : cases) {
        int32_t n = static_cast<int32_t>(c.bytes.size());
        EXPECT_EQ(StringSum(c.bytes.data(), n), c.sum) << n;
        EXPECT_EQ(String(c.bytes.data(), n).Sum(), c.sum) << n;
    }
    // A null pointer or a negative length gives the same value as empty content, without reading
    // anything.
    EXPECT_EQ(StringSum(nullptr, 5), 2044902557u);
    EXPECT_EQ(StringSum("abc", -1), 2044902557u);
    // Reads are not alignment-bound.
    char buffer[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(StringSum(buffer + 1, 4), 2044902557u + 1u + 4u);
}

// --- Integrity check ---

TEST(StringIntegrity, CodesInOrder) {
    String s("abcd");
    // The true pointer and size are kept because the cases below overwrite the fields, and the
    // last step needs them again.
    char* data = StringTestAccess::Data(s);
    int32_t allocated = s.AllocatedLength();
    // The first broken rule decides the code, so a negative length reports 1 even when the size is
    // negative too. Without a buffer, both numbers must be 0. Code 5 means there is no room for
    // the two zero bytes, and code 6 that they are missing: with length 2, "c" and "d" follow the
    // content.
    struct Case { bool buffer; int32_t used, allocated; int code; };
    const Case cases[] = {
        {true, 4, allocated, 0},  {true, -1, -1, 1},         {true, 4, -1, 2},
        {false, 3, 0, 3},         {false, 0, 8, 4},          {false, 0, 0, 0},
        {true, allocated - 1, allocated, 5}, {true, 2, allocated, 6},
    };
    for (const Case& c : cases) {
        StringTestAccess::SetFields(s, c.buffer ? data : nullptr, c.used, c.allocated);
        EXPECT_EQ(s.CheckIntegrity(), c.code) << c.used << "/" << c.allocated;
    }
    // The real values must be back before s is destroyed, or its buffer would be freed wrongly or
    // lost.
    StringTestAccess::SetFields(s, data, 4, allocated);
    EXPECT_EQ(s.CheckIntegrity(), 0);
    s.VerifyIntegrity();
}

}  // namespace
