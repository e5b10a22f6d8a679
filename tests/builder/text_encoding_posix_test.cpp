// Conversions of project texts to what the script stores.
#include <gtest/gtest.h>

#include "builder/text_encoding.h"

TEST(TextEncoding, Utf8ToCodePage1252)
{
    const struct {
        const char* utf8;
        const char* stored;   // null: refused
    } cases[] = {
        {"plain", "plain"},
        {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xFC\xDF" "e"},
        {"\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Cok\xE2\x80\x9D", "\x80 5 \x96 \x93ok\x94"},
        {"\xE2\x86\x92", nullptr},        // an arrow is not in the code page
        {"\xC3", nullptr},                // truncated UTF-8
        {"\xC0\xAF", nullptr},            // overlong form
        {"\xED\xA0\x80", nullptr},        // a surrogate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        std::string out, problem;
        bool ok = Utf8ToCodePage(c.utf8, 1252, out, problem);
        EXPECT_EQ(ok, c.stored != nullptr) << problem;
        if (ok && c.stored) {
            EXPECT_EQ(out, c.stored);
        }
        if (!ok) {
            EXPECT_FALSE(problem.empty());
        }
    }
}

TEST(TextEncoding, DocumentsKeepTheirCharacters)
{
    std::string out, problem;
    // ASCII stays 8-bit, line ends become CR LF (LF CR counts as one).
    ASSERT_TRUE(StoredDocumentText("a\nb\rc\n\rd\r\n", out, problem));
    EXPECT_EQ(out, "a\r\nb\r\nc\r\nd\r\n");
    // Non-ASCII UTF-8 (with its mark) becomes UTF-16LE with the mark FF FE.
    ASSERT_TRUE(StoredDocumentText("\xEF\xBB\xBF\xC3\xA9\xF0\x9F\x98\x80", out, problem));
    EXPECT_EQ(out, std::string("\xFF\xFE\xE9\x00\x3D\xD8\x00\xDE", 8));
    // UTF-16LE stays, with CR LF line ends.
    ASSERT_TRUE(StoredDocumentText(std::string("\xFF\xFEx\0\n\0", 6), out, problem));
    EXPECT_EQ(out, std::string("\xFF\xFEx\0\r\0\n\0", 8));
    EXPECT_FALSE(StoredDocumentText(std::string("\xFF\xFEx", 3), out, problem));
    EXPECT_FALSE(StoredDocumentText("bad \xFF byte", out, problem));
    // A language's own licence is 8-bit in its code page.
    ASSERT_TRUE(DocumentToCodePage(std::string("\xFE\xFF\x00\xE4\x00\n", 6), 1252, out, problem));
    EXPECT_EQ(out, "\xE4\r\n");
    EXPECT_EQ(CodePageToUtf8("\x80\xE4", 1252), "\xE2\x82\xAC\xC3\xA4");
}
