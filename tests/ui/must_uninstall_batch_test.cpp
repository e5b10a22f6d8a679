// The batch that removes the earlier product and runs the installer again.
#include <gtest/gtest.h>

#include <string>

#include "ui/must_uninstall_batch.h"

namespace {

TEST(MustUninstallBatch, ThreeLines) {
    struct Case {
        const char* uninstall;
        const char* own;
        const char* batchPath;
        const char* expected;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Old\\setup.exe\" /u:\"Old\"", "\"C:\\dl\\new setup.exe\" /d:\"C:\\New\"",
         "C:\\Temp\\utrri.bat",
         "\"C:\\Program Files\\Old\\setup.exe\" /u:\"Old\"\r\n"
         "\"C:\\dl\\new setup.exe\" /d:\"C:\\New\"\r\n"
         "del \"C:\\Temp\\utrri.bat\"\r\n"},
        // "%" stays literal; a line break inside a command cannot start a new one.
        {"C:\\100%\\un.exe %PATH%", "C:\\a%b\\setup.exe", "C:\\T%1\\utrri.bat",
         "C:\\100%%\\un.exe %%PATH%%\r\nC:\\a%%b\\setup.exe\r\ndel \"C:\\T%%1\\utrri.bat\"\r\n"},
        {"un.exe\r\nformat c:", "setup.exe\n", "C:\\T\\utrri.bat",
         "un.exe  format c:\r\nsetup.exe \r\ndel \"C:\\T\\utrri.bat\"\r\n"},
        {"", "", "utrri.bat", "\r\n\r\ndel \"utrri.bat\"\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uninstall);
        String batch = BuildMustUninstallBatch(c.uninstall, c.own, c.batchPath);
        EXPECT_EQ(std::string(batch.Text()), c.expected);
    }
}

TEST(MustUninstallBatch, PathInTemporaryFolder) {
    EXPECT_EQ(std::string(MustUninstallBatchPath("C:\\Temp").Text()), "C:\\Temp\\utrri.bat");
    EXPECT_EQ(std::string(MustUninstallBatchPath("C:\\").Text()), "C:\\utrri.bat");
}

}  // namespace
