// Directory listings and folder creation/removal over a small tree:
//   a.txt (3 bytes), b.log, sub\c.txt (5 bytes), sub\deeper\d.txt (7 bytes)
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_listing.h"
#include "core/nr_path.h"
#include "tests/core/file_fixture.h"

namespace {

// Builds a small tree in a scratch folder, checks what directory listings return for patterns,
// options, callbacks and sort orders, and then checks folder creation and removal. SetUp fills the
// tree before each fixture test, and Names turns listed full paths into tree-relative text in a
// set, so checks made through it do not depend on listing order. ListDirectory returns the summed
// size of the listed files, so the byte counts written in SetUp are part of the expected results.
// The Directories tests make their own scratch folder instead.
class ListingTree : public ::testing::Test {
protected:
    void SetUp() override {
        // One call creates both sub and sub\deeper, the folders that the later writes go into.
        ASSERT_TRUE(MakeDirectory(dir_ / "sub\\deeper"));
        dir_.Write("a.txt", "aaa");
        dir_.Write("b.log", "b");
        dir_.Write("sub\\c.txt", "ccccc");
        dir_.Write("sub\\deeper\\d.txt", "ddddddd");
    }

    // The listed names relative to the tree, as a set.
    std::set<std::string> Names(const Vector<FileInfo>& list) const {
        std::set<std::string> out;
        for (int32_t i = 0; i < list.Count(); ++i) {
            String name = list[i].name;
            // The folder goes first, because the backslash behind it is a prefix only afterwards:
            // <folder>\sub\c.txt ends as sub\c.txt.
            name.RemovePrefix(dir_.Path().Text());
            name.RemovePrefix("\\");
            out.insert(name.Text());
        }
        return out;
    }

    FileScratchFolder dir_;
};

TEST_F(ListingTree, PatternsFoldersAndRecursion) {
    Vector<FileInfo> list;
    // Without a recursive option only the top folder is searched, so the result is the 3 bytes of
    // a.txt.
    EXPECT_EQ(ListDirectory(dir_ / "*.txt", list), 3);
    EXPECT_EQ(Names(list), (std::set<std::string>{"a.txt"}));
    EXPECT_EQ(list[0].size, 3);
    EXPECT_STREQ(list[0].name.Text(), (dir_ / "a.txt").Text());

    // " /s" in any letter case makes the listing recursive.
    EXPECT_EQ(ListDirectory(dir_ / "*.txt /S", list), 15);
    // The 15 bytes are 3 + 5 + 7, one .txt file from each level.
    EXPECT_EQ(Names(list), (std::set<std::string>{"a.txt", "sub\\c.txt", "sub\\deeper\\d.txt"}));
    EXPECT_EQ(ListDirectory(dir_ / "*.*", list, kListRecursive), 16);
    EXPECT_EQ(list.Count(), 4);

    // Folder entries join the list but add nothing to the total: 3 + 1 + 0 = 4.
    EXPECT_EQ(ListDirectory(dir_ / "*", list, kListFolders), 4);
    EXPECT_EQ(Names(list), (std::set<std::string>{"a.txt", "b.log", "sub"}));
    // A total of 0 does not mean an empty list, as two folders are listed here.
    EXPECT_EQ(ListDirectory(dir_ / "*", list, kListFoldersOnly | kListRecursive), 0);
    EXPECT_EQ(Names(list), (std::set<std::string>{"sub", "sub\\deeper"}));

    EXPECT_EQ(ListDirectory(dir_ / "*.log", list, kListNamesOnly), 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_STREQ(list[0].name.Text(), "b.log");
    // Earlier contents are kept only when asked.
    ListDirectory(dir_ / "a.txt", list, kListNamesOnly | kListKeepContents);
    EXPECT_EQ(list.Count(), 2);
    // A pattern without a match gives 0 and still clears the two entries left from before.
    EXPECT_EQ(ListDirectory(dir_ / "none.*", list), 0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(ListDirectory(dir_ / "missing\\*.*", list), 0);
}

// Skipping an entry keeps its size out of the total as well, so *.* gives 3 bytes instead of 4.
ListingDecision SkipLogs(void*, const FileInfo& entry) {
    return HasPathExtension(entry.name, "log") ? kListSkip : kListAccept;
}

// The context is the caller's int counter and must outlive the listing. It is raised before the
// comparison, so the first entry is accepted and the second one cancels.
ListingDecision CancelAtSecond(void* context, const FileInfo&) {
    int& seen = *static_cast<int*>(context);
    return ++seen == 2 ? kListCancel : kListAccept;
}

TEST_F(ListingTree, CallbackSkipsAndCancels) {
    Vector<FileInfo> list;
    EXPECT_EQ(ListDirectory(dir_ / "*.*", list, 0, &SkipLogs), 3);
    EXPECT_EQ(Names(list), (std::set<std::string>{"a.txt"}));
    int seen = 0;
    // A cancelled listing returns kListCancelled in place of a byte total, and the entry accepted
    // before the cancel stays in the list.
    EXPECT_EQ(ListDirectory(dir_ / "*.* /s", list, 0, &CancelAtSecond, &seen), kListCancelled);
    EXPECT_EQ(FileLastError(), 1235u);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ListingTree, SortedByNameOrTimeAndTrimmed) {
    // The stamps run against the name order, a.txt newer and b.log older, so a sort by name cannot
    // pass for one by time.
    FileStamp older = {2001, 1, 1, 0, 0, 0}, newer = {2002, 1, 1, 0, 0, 0};
    ASSERT_TRUE(SetFileWriteStamp(dir_ / "a.txt", newer, true));
    ASSERT_TRUE(SetFileWriteStamp(dir_ / "b.log", older, true));
    Vector<FileInfo> list;
    ListDirectorySorted(dir_ / "*.*", list, 0, kSortByTime);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list[0].name.EndsWith("b.log"));
    EXPECT_TRUE(list[0].lastWrite == older);
    ListDirectorySorted(dir_ / "*.*", list, kListUtcTimes, kSortByTime | kSortReverse);
    EXPECT_TRUE(list[0].name.EndsWith("a.txt"));
    EXPECT_TRUE(list[0].lastWrite == newer);

    // The cut options change the stored names, so sub\deeper\d.txt ends as plain d.
    ListDirectorySorted(dir_ / "*.* /s", list, 0, kSortByName | kSortCutFolder | kSortCutExtension);
    ASSERT_EQ(list.Count(), 4);
    EXPECT_STREQ(list[0].name.Text(), "a");
    EXPECT_STREQ(list[1].name.Text(), "b");
    EXPECT_STREQ(list[3].name.Text(), "d");
}

TEST(Directories, CreateEveryLevelAndRemoveTrees) {
    FileScratchFolder dir;
    String deep = dir / "a\\b\\c";
    EXPECT_FALSE(DirectoryExists(dir / "a"));
    EXPECT_TRUE(MakeDirectory(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(MakeDirectory(deep + "\\"));  // already there
    // The last part is taken as a file name, so only x and x\y are created.
    EXPECT_TRUE(MakeDirectoryForFile(dir / "x\\y\\file.txt"));
    EXPECT_TRUE(DirectoryExists(dir / "x\\y"));
    // Cleared first, so the code checked below must come from the MakeDirectory call.
    SetFileLastError(0);
    EXPECT_FALSE(MakeDirectory("  "));
    EXPECT_EQ(FileLastError(), 267u);

    // Creating below a file fails and says so.
    String file = dir.Write("plain", "x");
    EXPECT_FALSE(MakeDirectory(file + "\\sub"));

    EXPECT_FALSE(RemoveEmptyDirectory(dir / "a"));  // not empty
    EXPECT_TRUE(RemoveEmptyDirectory(deep + "\\"));
    EXPECT_FALSE(DirectoryExists(deep));

    dir.Write("a\\b\\f.txt", "1");
    dir.Write("a\\g.txt", "2");
    // Windows refuses to delete a read-only file, so the tree removal below has to deal with that
    // attribute as well as with the nested folder.
    ASSERT_TRUE(SetFileReadOnly(dir / "a\\g.txt", true));
    EXPECT_TRUE(RemoveDirectoryTree(dir / "a\\"));
    EXPECT_FALSE(DirectoryExists(dir / "a"));
    EXPECT_FALSE(RemoveDirectoryTree(dir / "gone"));
}

TEST(Directories, CurrentFolderAndInterpreter) {
    // Read before DirectoryExists runs, because the current folder belongs to the whole process
    // and must be the same afterwards.
    String current = CurrentDirectory();
    EXPECT_FALSE(current.IsEmpty());
    FileScratchFolder dir;
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_STREQ(CurrentDirectory().Text(), current.Text());  // restored after the probe
    EXPECT_FALSE(CommandInterpreter().IsEmpty());
}

}  // namespace
