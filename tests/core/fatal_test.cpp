// Out-of-memory report layout and library start-up, on both platforms.
#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <new>
#include <string>

#include "core/nr_fatal.h"

namespace {

TEST(OutOfMemory, ReportLayout) {
    char report[2048];
    // The return value is the length without the terminator, which the comparison with strlen pins
    // down.
    int n = FormatOutOfMemoryReport(report, sizeof report, 100);
    ASSERT_EQ(static_cast<size_t>(n), strlen(report));
    std::string text(report);
    const std::string head =
        "Out Of Memory.\r\nAdvice: Make sure the hard drive is not full.\r\n"
        "Requested size = 100 (0x00000064)\r\n\r\nStack contents:";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) ;
    std::string dump = text.substr(head.size());
    // The dump holds 80 words of nine characters each, one separator and eight hex digits, 720 in
    // all.
    ASSERT_EQ(dump.size(), 80u * 9u);
    for (int group = 0; group < 10; ++group) {
        for (int word = 0; word < 8; ++word) {
            // Word 2 of group 1 starts at (8 + 2) * 9 = 90. A group opens with a lone carriage
            // return, and its other words follow a blank.
            size_t at = static_cast<size_t>(group * 8 + word) * 9;
            EXPECT_EQ(dump[at], word == 0 ? '\r' : ' ') << group << "/" << word;
            for (size_t k = 1; k < 9; ++k) {
                EXPECT_TRUE(isxdigit(static_cast<unsigned char>(dump[at + k])) &&
                            !islower(static_cast<unsigned char>(dump[at + k])));
            }
        }
    }
    EXPECT_EQ(dump.compare(0, 18, "\r11223344 55667788"), 0);

    char tiny[40];
    // A report that is cut short returns what fits, not the length it would have needed: 39
    // characters plus the terminator fill the 40 bytes.
    EXPECT_LT(FormatOutOfMemoryReport(tiny, sizeof tiny, 100), 40);  // never past the buffer
    EXPECT_EQ(strlen(tiny), 39u);
}

TEST(OutOfMemory, StartUpInstalledTheHandler) {
    // No call in this test installs the handler, so finding one shows that start-up did.
    EXPECT_NE(std::get_new_handler(), nullptr);
    EXPECT_STREQ(OutOfMemoryAdvice(), "Make sure the hard drive is not full.");
    const WideCaseFunctions& f = SystemWideCaseFunctions();
#if defined(_WIN32)
    EXPECT_NE(f.isCharLowerW, nullptr);
    EXPECT_NE(f.isCharUpperW, nullptr);
    EXPECT_NE(f.isCharAlphaW, nullptr);
    EXPECT_NE(f.charLowerW, nullptr);
    EXPECT_NE(f.charUpperW, nullptr);
#else
    EXPECT_EQ(f.charUpperW, nullptr);  // no user-interface library natively
#endif
}

}  // namespace
