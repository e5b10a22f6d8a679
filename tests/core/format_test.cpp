// Byte-count, duration and real-number texts.
#include "core/nr_format.h"

#include <gtest/gtest.h>

#include <stdint.h>

namespace {

// One input and its expected text, shared by the byte-count test and both duration tests.
struct CountCase {
    int64_t value;
    const char* text;
};

TEST(FormatByteCount, RendersEachRange)
{
    // The unit is chosen before rounding: 1048575 is still below 1 MB, so it is divided by 1024
    // and its 1023.999 rounds to "1024.00 KB". Negative counts stay in bytes at any size.
    const CountCase cases[] = {
        {0, "0 bytes"},
        {1, "1 bytes"},
        {1023, "1023 bytes"},
        {-5, "-5 bytes"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {1073741823, "1024.00 MB"},
        {1073741824, "1.00 GB"},
        {5368709120LL, "5.00 GB"},
        {1099511627776LL, "1.00 TB"},
        {1649267441664LL, "1.50 TB"},
        // Far outside 32 bits the count is still written whole.
        {-5000000000LL, "-5000000000 bytes"},
    };
    for (const CountCase& c : cases)
        EXPECT_STREQ(FormatByteCount(c.value).Text(), c.text) << c.value;
}

TEST(FormatRealNumber, DropsTrailingZerosAndPoint)
{
    // The fractions used here are exact in binary, so no rounding digits can appear in the text.
    EXPECT_STREQ(FormatRealNumber(2.5).Text(), "2.5");
    EXPECT_STREQ(FormatRealNumber(100.0).Text(), "100");
    // Negative zero must lose its sign as well.
    EXPECT_STREQ(FormatRealNumber(-0.0).Text(), "0");
    EXPECT_STREQ(FormatRealNumber(0.125).Text(), "0.125");
    EXPECT_STREQ(FormatRealNumber(-1.75).Text(), "-1.75");
}

TEST(FormatDurationSeconds, RendersEachForm)
{
    // Seconds run up to 99, and 100 is the first value split into minutes. Days begin only a full
    // minute after 24 hours: 86459 still reads as hours, 86460 as a day.
    const CountCase cases[] = {
        {1, "1 seconds"},
        {0, "0 seconds"},
        {-7, "-7 seconds"},
        {99, "99 seconds"},
        {100, "1 minute, 40 seconds"},
        {120, "2 minutes, 0 seconds"},
        {3599, "59 minutes, 59 seconds"},
        {3600, "1 hour, 0 minutes"},
        {7500, "2 hours, 5 minutes"},
        {86400, "24 hours, 0 minutes"},
        {86459, "24 hours, 0 minutes"},
        {86460, "1 day, 0 hours"},
        {2 * 86400 + 3 * 3600, "2 days, 3 hours"},
    };
    for (const CountCase& c : cases)
        EXPECT_STREQ(FormatDurationSeconds(c.value).Text(), c.text) << c.value;
}

TEST(FormatDurationMilliseconds, RendersEachForm)
{
    // From 1000 to 99999 there is one rounded decimal, so 99.999 s becomes "100.0 seconds". Above
    // that the rest is cut off: 3599999 gives 59 minutes, 59 seconds and not an hour.
    const CountCase cases[] = {
        {1, "1 millisecond"},
        {0, "0 milliseconds"},
        {-3, "-3 milliseconds"},
        {999, "999 milliseconds"},
        {1000, "1.0 seconds"},
        {1500, "1.5 seconds"},
        {99999, "100.0 seconds"},
        {100000, "1 minute, 40 seconds"},
        {3599999, "59 minutes, 59 seconds"},
        {3600000, "1 hour, 0 minutes"},
        {86399999, "23 hours, 59 minutes"},
        // A whole day already reads as a day here, unlike from seconds.
        {86400000, "1 day, 0 hours"},
        {3 * 86400000LL + 3600000, "3 days, 1 hours"},
    };
    for (const CountCase& c : cases)
        EXPECT_STREQ(FormatDurationMilliseconds(c.value).Text(), c.text) << c.value;
}

}  // namespace

TEST(FillTextPattern, ConversionsTakeTextsInOrder) {
    // Every argument is already text, so a conversion only marks a place and its letter doesn't
    // matter: %lld takes "C".
    const String args[] = {String("12345"), String("C"), String("678")};
    // A conversion beyond count stays in the text as written, though args holds more. Widths have
    // no effect: %5d gives "678" without padding.
    struct Case {
        const char* pattern;
        int count;
        const char* expected;
    } cases[] = {
        {"Need %s bytes on %c: (%s free)", 3, "Need 12345 bytes on C: (678 free)"},
        {"%I64d/%lld/%5d", 3, "12345/C/678"},
        {"100%% sure: %s", 1, "100% sure: 12345"},
        {"%s and %s", 1, "12345 and %s"},
        {"trailing %", 3, "trailing %"},
        {"%q stays", 3, "%q stays"},
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        // Names the pattern in a failure message, since all cases share the one check below.
        SCOPED_TRACE(c.pattern);
        EXPECT_STREQ(FillTextPattern(String(c.pattern), args, c.count).Text(), c.expected);
    }
}
