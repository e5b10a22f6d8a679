// Deletion-list runs over real files in a throwaway installation (the file
// specifications take Windows paths): "*.tmp /s" with a size condition,
// dates, several lines, a file in use with and without scheduling at the
// next restart, and the integrity stop for an unreadable date.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_stream.h"
#include "core/nr_sysinfo.h"
#include "engine/deletion_list.h"
#include "engine/reboot_operations.h"
#include "tests/engine/file_rules_fixture.h"
#include "tests/engine/file_rules_fixture_win32.h"

namespace {

DeletionEntry Entry(const char* spec, int kind, const char* value, uint32_t options = 0) {
    DeletionEntry e;
    e.fileSpec = spec;
    e.conditionKind = uint8_t(kind);
    e.conditionValue = value;
    e.options = options;
    return e;
}

class DeletionRun : public ::testing::Test {
protected:
    // A stamp with month 0, as in the default, skips the stamping, so the file keeps the time at
    // which it was saved. A failed ASSERT here leaves only Make, not the test that called it.
    void Make(const char* relative, size_t size, FileStamp stamp = {0, 0, 0, -1, 0, 0}) {
        String path = h.InInstall(relative);
        ASSERT_TRUE(MakeDirectoryForFile(path));
        ASSERT_EQ(SaveFile(path, String(std::string(size, 'x').c_str())), kFileOk);
        if (stamp.month != 0) {
            ASSERT_TRUE(SetFileWriteStamp(path, stamp));
        }
    }
    bool Exists(const char* relative) { return FileExists(h.InInstall(relative)); }
    // The log names a file by its full path even when the entry gave a relative specification, so
    // the expected line is built from InInstall.
    std::string Deleted(const char* relative) {
        return "Deleted file: " + std::string(h.InInstall(relative).Text()) + "\r\n";
    }
    void Run(const Vector<DeletionEntry>& entries) {
        RunDeletionList(entries, h.Folders().installFolder, log, failures);
    }

    FileRulesHarness h;
    MemoryStream log;
    String failures;
};

TEST_F(DeletionRun, RecursiveSpecificationWithSizeCondition) {
    Make("big.tmp", 1000);
    Make("small.tmp", 999);
    Make("sub\\deeper\\huge.tmp", 4000);
    Make("sub\\keep.txt", 5000);
    Vector<DeletionEntry> entries;
    // Kind 5 holds from the given size upwards: big.tmp with exactly 1000 bytes goes, small.tmp
    // with 999 stays. keep.txt is large enough but doesn't match the pattern.
    entries.Add(Entry("*.tmp /s", 5, "1000"));
    Run(entries);
    EXPECT_FALSE(Exists("big.tmp"));
    EXPECT_TRUE(Exists("small.tmp"));
    EXPECT_FALSE(Exists("sub\\deeper\\huge.tmp"));
    EXPECT_TRUE(Exists("sub\\keep.txt"));
    std::string text = log.Buffer().Text();
    EXPECT_NE(text.find(Deleted("big.tmp")), std::string::npos) << text;
    EXPECT_NE(text.find(Deleted("sub\\deeper\\huge.tmp")), std::string::npos) << text;
    // The searches above leave the order of the two lines open. The total size then rules out any
    // further text: two lines plus one closing line break of 2 characters.
    EXPECT_EQ(text.size(), Deleted("big.tmp").size() + Deleted("sub\\deeper\\huge.tmp").size() + 2);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
    EXPECT_EQ(failures.Length(), 0);
}

TEST_F(DeletionRun, DatesAbsolutePathsAndSeveralLines) {
    Make("old.log", 1, {2019, 6, 1, 10, 0, 0});
    Make("new.log", 1, {2023, 6, 1, 10, 0, 0});
    Make("a.ini", 1);
    Make("b.ini", 1);
    String absolute = h.InInstall("b.ini");
    Vector<DeletionEntry> entries;
    // Kind 3 holds for files written no later than the given moment, so the log of 2019 goes and
    // the one of 2023 stays.
    entries.Add(Entry("*.log", 3, "2020-01-01 00:00:00"));
    // One entry carries two specifications separated by a line break, the first relative to the
    // installation folder, the second absolute.
    entries.Add(Entry((String("a.ini\r\n") + absolute).Text(), 0, ""));
    Run(entries);
    EXPECT_FALSE(Exists("old.log"));
    EXPECT_TRUE(Exists("new.log"));
    EXPECT_FALSE(Exists("a.ini"));
    EXPECT_FALSE(Exists("b.ini"));
    // The closing line break comes once for the run, not once for each entry: two entries give
    // three lines and a single empty one.
    EXPECT_EQ(std::string(log.Buffer().Text()),
              Deleted("old.log") + Deleted("a.ini") + Deleted("b.ini") + "\r\n");
}

TEST_F(DeletionRun, NothingMatchedLogsNothing) {
    Make("small.tmp", 10);
    Vector<DeletionEntry> entries;
    entries.Add(Entry("*.tmp", 5, "1000"));
    entries.Add(Entry("missing.dat", 0, ""));
    // An unreadable date with no file to compare it with is never read.
    entries.Add(Entry("missing.*", 2, "not a date"));
    // Reading the date would end the process, as UnreadableDateStops shows, so coming back from
    // this call is itself part of the test.
    Run(entries);
    EXPECT_TRUE(Exists("small.tmp"));
    // Without any message the closing line break is left out too.
    EXPECT_EQ(log.Size(), 0);
}

TEST_F(DeletionRun, FileInUseIsReportedOrScheduled) {
    PendingOperationsScope pending;
    Make("held.dat", 10);
    Make("held2.dat", 10);
    String held = h.InInstall("held.dat");
    String held2 = h.InInstall("held2.dat");
    // Share mode 0 refuses every other open, including the one for deletion, so the run meets a
    // sharing violation as long as the handle is open.
    HANDLE lock = CreateFileA(held.Text(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE lock2 = CreateFileA(held2.Text(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    ASSERT_NE(lock2, INVALID_HANDLE_VALUE);
    Vector<DeletionEntry> entries;
    entries.Add(Entry("held.dat", 0, ""));
    // Option 0x2 asks for deletion at the next restart when the file is in use; held.dat without
    // it is only reported.
    entries.Add(Entry("held2.dat", 0, "", 0x2));
    Run(entries);
    // The handles have to stay open during the run, but must be closed before the harness removes
    // its scratch folder.
    CloseHandle(lock);
    CloseHandle(lock2);
    EXPECT_TRUE(Exists("held.dat"));
    String reason = SystemErrorText(ERROR_SHARING_VIOLATION);
    // Each of the two messages ends with an empty line of its own, and the run adds its closing
    // line break, hence three in a row at the end.
    EXPECT_EQ(std::string(log.Buffer().Text()),
              "Failed to delete file '" + std::string(held.Text()) + "': " + reason.Text() +
                  "\r\n\r\n" + "File '" + held2.Text() + "' will be deleted after rebooting: " +
                  reason.Text() + "\r\n\r\n\r\n");
    // Files that can't be deleted are reported in the log alone; the failure text stays empty.
    EXPECT_EQ(failures.Length(), 0);
    EXPECT_TRUE(RestartRequired());
    EXPECT_GE(FindPendingSource(held2), 0);
    EXPECT_LT(FindPendingSource(held), 0);
}

TEST_F(DeletionRun, UnreadableDateStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A matching file is needed, since the date is read only when there is a file to compare it
    // with.
    Make("x.tmp", 10);
    Vector<DeletionEntry> entries;
    entries.Add(Entry("*.tmp", 2, "sometime"));
    EXPECT_EXIT(
        {
            h.PrepareForFatalStop();
            Run(entries);
        },
        ::testing::ExitedWithCode(1), "Error code: 65");
    EXPECT_TRUE(Exists("x.tmp"));
}

}  // namespace
