// How licence and read-me texts are recognised and what their view shows.
#include <gtest/gtest.h>

#include <string>

#include "ui/text_page_encoding.h"

namespace {

String Bytes(const std::string& bytes) { return String(bytes.data(), int32_t(bytes.size())); }
std::string Std(const String& s) { return std::string(s.Text(), size_t(s.Length())); }

TEST(TextPageEncoding, MarksAndContent) {
    struct Case {
        std::string text;
        TextViewEncoding encoding;
        std::string content;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFK\xC3\xA4se", kTextViewUtf8, "K\xC3\xA4se"},
        {std::string("\xFF\xFE" "A\0B\0", 6), kTextViewUtf16, std::string("A\0B\0", 4)},
        // Big-endian is read as little-endian from the third byte.
        {std::string("\xFE\xFF" "\0A", 4), kTextViewUtf16, std::string("\0A", 2)},
        // An odd last byte is not a whole unit.
        {std::string("\xFF\xFE" "A\0B", 5), kTextViewUtf16, std::string("A\0", 2)},
        {"\xFF\xFE", kTextViewUtf16, ""},
        {"plain \xE4 text", kTextViewCodePage, "plain \xE4 text"},
        // Incomplete marks are ordinary 8-bit text.
        {"\xEF\xBB" "x", kTextViewCodePage, "\xEF\xBB" "x"},
        {"\xFF", kTextViewCodePage, "\xFF"},
        {"", kTextViewCodePage, ""},
        // Every line end becomes CR LF.
        {"a\nb\rc\r\nd\n\re", kTextViewCodePage, "a\r\nb\r\nc\r\nd\r\ne"},
        {"\xEF\xBB\xBF" "a\nb", kTextViewUtf8, "a\r\nb"},
        {std::string("\xFF\xFE" "a\0\n\0b\0\r\0\n\0\n\0\r\0", 16), kTextViewUtf16,
         std::string("a\0\r\0\n\0b\0\r\0\n\0\r\0\n\0", 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        String text = Bytes(c.text);
        TextViewEncoding encoding = DetectTextViewEncoding(text);
        EXPECT_EQ(encoding, c.encoding);
        EXPECT_EQ(Std(TextViewContent(text, encoding)), c.content);
    }
}

TEST(TextPageEncoding, LongTextKeepsEveryUnit) {
    std::string text("\xFF\xFE", 2);
    for (int i = 0; i < 60000; ++i) {
        text.push_back(char('a' + i % 26));
        text.push_back(char(i % 7 == 0 ? 0x04 : 0));
    }
    String content = TextViewContent(Bytes(text), kTextViewUtf16);
    ASSERT_EQ(content.WideLength(), 60000);
    EXPECT_EQ(content.WideCharAt(59999), uint16_t('a' + 59999 % 26));
    EXPECT_EQ(content.WideCharAt(7), uint16_t(0x0400 + 'a' + 7));
}

}  // namespace
