// System information on the running Windows: the version record and what
// is derived from it, error texts, folders, environment expansion and the
// optional functions.
#include <windows.h>

#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "core/nr_sysinfo.h"

namespace {

// Checks the system information functions against the Windows installation the tests run on, so
// many expectations are relations between results instead of fixed values. Process-wide and
// thread-wide state matters here: file system redirection, the environment and the last error code
// are changed by some tests, which restore or reset them around their checks.
TEST(SysInfoTest, VersionRecordDescribesTheRunningSystem) {
    const VersionRecord& v = SystemVersion();
    EXPECT_EQ(&v, &SystemVersion());
    EXPECT_GT(v.major, 0u);
    EXPECT_EQ(kPlatformNt, v.platform);
    uint32_t bit = OsFamilyBit();
    EXPECT_NE(0u, bit);
    // Clearing the lowest set bit must leave zero, which proves a single family bit: 8 & 7 is 0,
    // but 6 & 5 is 4.
    EXPECT_EQ(0u, bit & (bit - 1)) << bit;
    String name = OsName(0);
    EXPECT_TRUE(name.BeginsWith("Windows ")) << name.Text();
    EXPECT_FALSE(name.EndsWith(" "));
    EXPECT_TRUE(OsName(kOsNameShort | kOsNameNoServicePack).Length() <= name.Length());

    // A 32-bit process runs under WOW64 exactly on 64-bit Windows.
    EXPECT_EQ(Is64BitSystem(), IsWow64());
    EXPECT_STREQ(Is64BitSystem() ? "64" : "32", BitWidthText());
}

TEST(SysInfoTest, RedirectionCanBeSwitchedOffAndBackUnderWow64) {
    if (!IsWow64()) {
        void* old = nullptr;
        EXPECT_FALSE(DisableFsRedirection(&old));
        return;
    }
    void* old = nullptr;
    // A fatal assertion, because the revert below needs the value that a successful disable stored
    // in old.
    ASSERT_TRUE(DisableFsRedirection(&old));
    EXPECT_TRUE(RevertFsRedirection(old));
}

TEST(SysInfoTest, ErrorTexts) {
    EXPECT_STREQ("", SystemErrorText(0).Text());
    EXPECT_STREQ("Unknown", SystemErrorText(1124).Text());
    EXPECT_STREQ("", SystemErrorText(0x2FFFFFFF).Text());
    for (uint32_t code : {2u, 5u, 87u, 161u}) {
        SCOPED_TRACE(code);
        String text = SystemErrorText(code);
        EXPECT_FALSE(text.IsEmpty());
        char last = text.CharAt(text.Length() - 1);
        // Windows message texts usually end in a line break, so this holds only if the function
        // trims them.
        EXPECT_TRUE(last != ' ' && last != '\r' && last != '\n' && last != '\t');
    }
}

TEST(SysInfoTest, FoldersExist) {
    String windows = WindowsFolder();
    ASSERT_FALSE(windows.IsEmpty());
    DWORD attributes = GetFileAttributesA(windows.Text());
    // INVALID_FILE_ATTRIBUTES has every bit set, so without this stop a missing folder would pass
    // the directory check.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    String temp = TempFolder();
    EXPECT_TRUE(temp.EndsWith("\\")) << temp.Text();
    EXPECT_TRUE(temp.EndsWith("\\\\") == false);
}

TEST(SysInfoTest, EnvironmentExpansion) {
    ASSERT_TRUE(SetEnvironmentVariableA("OST_SYSINFO_TEST", "value"));
    String text("%OST_SYSINFO_TEST%\\x %OST_NO_SUCH_VARIABLE%");
    EXPECT_TRUE(ExpandEnvironment(text));
    EXPECT_STREQ("value\\x %OST_NO_SUCH_VARIABLE%", text.Text());

    // A result beyond 31999 characters leaves the text as it was.
    std::string big(20000, 'b');
    ASSERT_TRUE(SetEnvironmentVariableA("OST_SYSINFO_TEST", big.c_str()));
    // Expands to 2 * 20000 = 40000 characters, over the limit, while the single reference below
    // gives 20000 and fits.
    String twice("%OST_SYSINFO_TEST%%OST_SYSINFO_TEST%");
    EXPECT_FALSE(ExpandEnvironment(twice));
    EXPECT_STREQ("%OST_SYSINFO_TEST%%OST_SYSINFO_TEST%", twice.Text());
    String once("%OST_SYSINFO_TEST%");
    EXPECT_TRUE(ExpandEnvironment(once));
    EXPECT_EQ(20000, once.Length());
    // A null value removes the variable from the process, so later tests do not see it.
    SetEnvironmentVariableA("OST_SYSINFO_TEST", nullptr);
}

TEST(SysInfoTest, PrivilegesAndShutdownKinds) {
    // Zeroed first so that a nonzero code afterwards must come from the failed call.
    SetLastError(0);
    EXPECT_FALSE(SetPrivilege("SeNoSuchPrivilege", true));
    EXPECT_NE(0u, GetLastError());
    // An accepted kind could shut down the machine running the tests, so only values that must be
    // refused are passed.
    EXPECT_FALSE(ShutdownSystem(7, 0, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(ShutdownSystem(-1, 0, 0));
}

}  // namespace
