// The short (8.3) form of paths on Windows.
#include <gtest/gtest.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "tests/core/file_fixture.h"

namespace {

// Creates a real folder and file with long names, because 8.3 names come from the file system, and
// the volume must generate them for these checks to hold. The exact short text varies, so the test
// asks only that the blanks and the long folder name are gone. Missing and empty paths must come
// back unchanged.
TEST(ShortPath, ExistingLongNamesShortenMissingOnesStay) {
    FileScratchFolder dir;
    ASSERT_TRUE(MakeDirectory(dir / "Long Folder Name"));
    String file = dir.Write("Long Folder Name\\a long file name.text", "x");
    String shortened = ShortPath(file);
    EXPECT_FALSE(PathNamePart(shortened).Contains(" ")) << shortened.Text();
    EXPECT_FALSE(PathFolderPart(shortened).EndsWith("Long Folder Name")) << shortened.Text();
    // Reading the content through the short path shows that it still leads to the same file.
    EXPECT_TRUE(CompareFile(shortened, "x", 1));

    String missing = dir / "no such folder\\x.txt";
    EXPECT_STREQ(ShortPath(missing).Text(), missing.Text());
    EXPECT_STREQ(ShortPath("").Text(), "");
}

}  // namespace
