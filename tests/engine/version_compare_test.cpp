// Version comparison: numbers in turn, the longer list wins a tie of the
// common part, the last letter decides when the numbers are equal.
#include <gtest/gtest.h>

#include "engine/version_compare.h"

namespace {

struct VersionCase {
    const char* a;
    const char* b;
    int expected;  // sign of CompareVersions(a, b)
};

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

TEST(VersionCompare, Table) {
    const VersionCase cases[] = {
        {"1.2", "1.2", 0},
        {"1.2", "1.2.0", -1},       // a longer list is greater, even with a 0
        {"1.2.0", "1.2", 1},
        {"1.10", "1.9", 1},         // numbers, not text
        {"2", "10", -1},
        {"01.02", "1.2", 0},        // leading zeros are the same number
        {"1.2a", "1.2", 1},         // any suffix beats none
        {"1.2b", "1.2a", 1},
        {"1.2B", "1.2a", -1},       // by character code: 'B' < 'a'
        {"1.2ab", "1.2b", 0},       // only the last letter counts
        {"1a.2", "1.2", 1},
        {".5", "0.5", 0},           // a leading dot starts with 0
        {".5", "5", -1},            // (0, 5) against (5): 0 < 5
        {"", "", 0},
        {"", "0", -1},
        {"1, 2, 3, 4", "1.2.3.4", 0},  // any non-digit separates
        {"5.1.2600.2180", "6.0", -1},
        {"4294967296", "1", 1},     // saturated, never wrapped round to 0
        {"99999999999", "1", 1},
    };
    for (const VersionCase& c : cases) {
        EXPECT_EQ(Sign(CompareVersions(c.a, c.b)), c.expected) << '"' << c.a << "\" vs \"" << c.b << '"';
        EXPECT_EQ(Sign(CompareVersions(c.b, c.a)), -c.expected) << '"' << c.b << "\" vs \"" << c.a << '"';
    }
}

}  // namespace
