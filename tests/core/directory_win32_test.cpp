// Folder removal refusals (drive roots, the Windows folder) and drive
// queries on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include "core/nr_directory.h"
#include "core/nr_drive.h"
#include "core/nr_file.h"
#include "core/nr_sysinfo.h"

namespace {

// A drive letter with nothing behind it, so that a removal that were not
// refused could only fail with "path not found".
char AbsentDrive() {
    // Bit 0 of the mask stands for A, so the bit index is the distance from 'A': 'Q' tests bit 16.
    // A set bit means the letter is in use.
    DWORD drives = GetLogicalDrives();
    for (char letter = 'Q'; letter <= 'Y'; ++letter) {
        if (!(drives & (1u << (letter - 'A')))) return letter;
    }
    // Zero says that each letter from Q to Y is taken. DriveRootsAreRefused asserts on this before
    // it builds a path.
    return 0;
}

TEST(DirectoryRemoval, DriveRootsAreRefused) {
    char absent = AbsentDrive();
    ASSERT_NE(absent, 0);
    // The letter is known only at run time, so the paths are put together character by character,
    // with the closing 0 written out.
    const char root[] = {absent, ':', '\\', 0};
    const char bare[] = {absent, ':', 0};
    // Also the spellings that only name the root once resolved.
    const String roots[] = {root, bare, String(" ") + root + " ", String(root) + "dir\\..",
                            String(root) + "\\\\", String(root) + ".\\"};
    for (const String& r : roots) {
        // Cleared in each round, so that the code checked below comes from this call and not from
        // the spelling before it.
        SetFileLastError(0);
        EXPECT_FALSE(RemoveDirectoryTree(r)) << r.Text();
        EXPECT_EQ(FileLastError(), DWORD(ERROR_ACCESS_DENIED)) << r.Text();
    }
    EXPECT_FALSE(RemoveEmptyDirectory(root));
    EXPECT_FALSE(RemoveEmptyDirectory(bare));
    SetFileLastError(0);
    EXPECT_FALSE(RemoveEmptyDirectory("C:\\"));
    EXPECT_EQ(FileLastError(), DWORD(ERROR_ACCESS_DENIED));
}

TEST(DirectoryRemoval, TheWindowsFolderIsRefusedInAnySpelling) {
    String windows = WindowsFolder();
    ASSERT_FALSE(windows.IsEmpty());
    String lower(windows);
    lower.ToLower();
    // The third spelling mixes three changes at once: lower case, outer blanks and a trailing
    // backslash. The fourth goes down into system32 and back up, so it equals the folder only
    // after the ".." is resolved.
    const String spellings[] = {windows, windows + "\\", String("  ") + lower + "\\ ",
                                windows + "\\system32\\..", windows + "\\.\\"};
    for (const String& s : spellings) {
        SetFileLastError(0);
        EXPECT_FALSE(RemoveDirectoryTree(s, kDeleteKeepReadOnly)) << s.Text();
        EXPECT_EQ(FileLastError(), DWORD(ERROR_ACCESS_DENIED)) << s.Text();
    }
    // A refusal must also leave the folder as it was, so its presence and one well-known entry in
    // it are checked after the loop.
    EXPECT_TRUE(DirectoryExists(windows));
    EXPECT_TRUE(FileExists(String(windows) + "\\system.ini") || DirectoryExists(windows + "\\system32"));
}

TEST(Drives, PresenceTypeAndSpace) {
    char absent = AbsentDrive();
    EXPECT_TRUE(DrivePresent('C'));
    EXPECT_EQ(DriveTypeFlags('C'), kDriveFixed);
    EXPECT_FALSE(IsNetworkDrive('C'));
    EXPECT_FALSE(IsRemovableDrive('C'));
    EXPECT_FALSE(DrivePresent(absent));
    EXPECT_EQ(DriveTypeFlags(absent), 0u);

    uint64_t freeBytes = 0, totalBytes = 0;
    EXPECT_TRUE(DiskFreeSpace("C:\\", freeBytes, totalBytes));
    EXPECT_GT(totalBytes, 0u);
    EXPECT_LE(freeBytes, totalBytes);
    // The result is signed because -1 reports failure, as the absent drive shows below. Zero would
    // still be a valid answer for a full disk, hence the comparison with "at least 0".
    EXPECT_GE(DiskFreeBytes(WindowsFolder()), 0);
    const char root[] = {absent, ':', '\\', 0};
    EXPECT_EQ(DiskFreeBytes(root), -1);
    EXPECT_FALSE(IsReadOnlyVolume("C:\\"));
    EXPECT_TRUE(IsReadOnlyVolume(root));  // no volume information at all
}

}  // namespace
