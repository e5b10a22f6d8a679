// A required file that can't be opened ends the process through the fatal
// road with the path and the open's text.
#include <gtest/gtest.h>

#include "core/nr_file.h"

namespace {

TEST(DiskFileRequiredDeathTest, FailureIsFatal) {
    EXPECT_EXIT(
        {
            DiskFile f;
            f.Open("/nonexistent-ost-dir/required.dat", kOpenExisting | kOpenRequired);
        },
        ::testing::ExitedWithCode(1),
        "Failed to open required file:\r\n/nonexistent-ost-dir/required.dat\r\n\r\n"
        "The directory does not exist.");
}

}  // namespace
