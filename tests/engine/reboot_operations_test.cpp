// The edit of the pending-operations list: which pairs go, what is logged,
// which sources are handed back for deletion; and the entries' path form.
#include <gtest/gtest.h>

#include "engine/reboot_operations.h"

namespace {

Vector<String> List(std::initializer_list<const char*> items) {
    Vector<String> list;
    for (const char* item : items) list.Add(String(item));
    return list;
}

TEST(PendingList, EntryPathsLoseTheirPrefixes) {
    EXPECT_STREQ(PendingEntryPath(String("\\??\\C:\\Prog\\a.dll")).Text(), "C:\\Prog\\a.dll");
    EXPECT_STREQ(PendingEntryPath(String("!\\??\\C:\\Prog\\a.dll")).Text(), "C:\\Prog\\a.dll");
    EXPECT_STREQ(PendingEntryPath(String("\\\\?\\")).Text(), "");
}

TEST(PendingList, WrittenPathsLeaveTheList) {
    HashTable<bool, String> written;
    written.Set(String("c:\\prog\\a.dll"), true);
    written.Set(String("c:\\prog\\b.exe"), true);
    Vector<String> list = List({
        "\\??\\C:\\Prog\\a.dll", "",                                  // deletion of a written file
        "\\??\\C:\\Prog\\NRT1.tmp", "!\\??\\C:\\Prog\\B.EXE",         // move onto a written file
        "\\??\\C:\\Other\\c.dll", "",                                 // unrelated deletion
        "\\??\\C:\\Prog\\b.exe", "!\\??\\C:\\Other\\d.dll",           // move away from a written file
        "", "",                                                       // deletion of nothing
        "\\??\\C:\\Other\\e.dll",                                     // odd length
    });
    MemoryStream log;
    Vector<String> sources;
    EXPECT_EQ(DropFromPendingList(list, written, &log, &sources), 3);
    ASSERT_EQ(list.Count(), 6);
    EXPECT_STREQ(list[0].Text(), "\\??\\C:\\Other\\c.dll");
    EXPECT_STREQ(list[1].Text(), "");
    EXPECT_STREQ(list[2].Text(), "\\??\\C:\\Prog\\b.exe");
    EXPECT_STREQ(list[3].Text(), "!\\??\\C:\\Other\\d.dll");
    EXPECT_STREQ(list[4].Text(), "\\??\\C:\\Other\\e.dll");
    EXPECT_STREQ(list[5].Text(), "");
    ASSERT_EQ(sources.Count(), 1);
    EXPECT_STREQ(sources[0].Text(), "C:\\Prog\\NRT1.tmp");
    EXPECT_STREQ(log.Buffer().Text(),
                 "File \"c:\\prog\\a.dll\" was removed from the list of pending deletions.\r\n"
                 "File \"c:\\prog\\b.exe\" was removed from the list of pending moves.\r\n"
                 "File \"\" was removed from the list of pending deletions.\r\n");
}

TEST(PendingList, NothingToDropWithoutLog) {
    HashTable<bool, String> written;
    written.Set(String("c:\\x"), true);
    Vector<String> list = List({"\\??\\C:\\y", ""});
    EXPECT_EQ(DropFromPendingList(list, written, nullptr, nullptr), 0);
    EXPECT_EQ(list.Count(), 2);
}

}  // namespace
