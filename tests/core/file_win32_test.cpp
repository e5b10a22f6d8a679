// File behaviour that needs Windows itself: sharing violations and their
// waits, the read-only open code, case-only renames, moves and deletions at
// the next restart (read back from the registry), in-use probes and file
// times with milliseconds.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "tests/core/file_fixture.h"
#include "tests/support/pending_operations_win32.h"

namespace {

// Holds a file open without any sharing, as another program would.
class ExclusiveHandle {
public:
    // The share mode of 0 makes every later open for reading, writing or deletion fail with a
    // sharing violation for as long as the handle lives. OPEN_EXISTING means the test must have
    // written the file first.
    explicit ExclusiveHandle(const String& path)
        : h_(CreateFileA(path.Text(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {
        // ASSERT_ macros return from the function, which a constructor doesn't allow, so a failed
        // open is only recorded here.
        EXPECT_NE(h_, INVALID_HANDLE_VALUE) << path.Text();
    }
    ~ExclusiveHandle() {
        // CreateFileA reports failure with INVALID_HANDLE_VALUE, not null. Closing at the end of
        // the scope is what frees the file again.
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }

private:
    // Owned by this object; INVALID_HANDLE_VALUE if the open failed.
    HANDLE h_;
};

// The pending operations as the registry module reads them.
std::vector<std::string> PendingOperationTexts() {
    std::vector<std::string> out;
    Vector<String> items = PendingOperations();
    // Empty items are kept: an operation is a source followed by a target, and an empty target
    // means deletion. Dropping them would shift the pairs.
    for (int32_t i = 0; i < items.Count(); ++i) out.push_back(items[i].Text());
    return out;
}
bool EndsWithNoCase(const std::string& text, const String& tail) {
    // Without this check the subtraction below would point before the start of the text.
    if (text.size() < size_t(tail.Length())) return false;
    return String(text.c_str() + text.size() - tail.Length()).CompareNoCase(tail) == 0;
}

TEST(FileSharing, LockedOpenWaitsHalfASecondUnlessToldNotTo) {
    FileScratchFolder dir;
    String path = dir.Write("locked.txt", "x");
    // Declared after dir, so it is destroyed first and the handle is closed before the folder's
    // destructor runs.
    ExclusiveHandle other(path);
    DiskFile f;

    DWORD start = GetTickCount();
    EXPECT_EQ(f.Open(path, kOpenExisting | kOpenNoWrite | kOpenShareRead), kFileLocked);
    // Unsigned subtraction gives the right span even if the tick counter wraps in between.
    DWORD waited = GetTickCount() - start;
    // The limit is 450 and not 500 because GetTickCount advances in coarse steps and may show
    // slightly less than the time that passed.
    EXPECT_GE(waited, 450u);  // five waits of 100 ms
    EXPECT_STREQ(f.LastErrorText().Text(), "The file is locked by another application.");

    start = GetTickCount();
    // The option changes only the waiting: the result code is the same as above.
    EXPECT_EQ(f.Open(path, kOpenExisting | kOpenNoSharingRetry), kFileLocked);
    EXPECT_LT(GetTickCount() - start, 450u);  // no waits at all

    // Locked and existing: the probes tell both.
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(FileInUse(path));
    String text;
    // The loader passes on the code of the failed open, so a caller can tell a locked file from a
    // missing one.
    EXPECT_EQ(LoadFile(path, text), kFileLocked);
}

TEST(FileSharing, ProbesOfFreeAndMissingFiles) {
    FileScratchFolder dir;
    String path = dir.Write("free.txt", "x");
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileInUse(path));
    EXPECT_FALSE(FileExists(dir / "missing.txt"));
    // A missing file counts as not in use, so a false result here doesn't prove that the file
    // exists.
    EXPECT_FALSE(FileInUse(dir / "missing.txt"));
    EXPECT_TRUE(DirectoryExists(dir.Path()));
    EXPECT_FALSE(DirectoryExists(dir / "missing"));
    // An existing path isn't enough: a file's path is not a directory.
    EXPECT_FALSE(DirectoryExists(path));
}

// Whether the system refuses a plain write open of a read-only file (Wine
// running as root lets it through).
bool HostRefusesWritingReadOnly(const String& path) {
    // Nothing is written and the handle is closed at once, so the file's content stays as it was
    // and the open under test meets no sharing conflict.
    HANDLE h = CreateFileA(path.Text(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    CloseHandle(h);
    return false;
}

TEST(FileOpen, ReadOnlyFileForWritingIsCode13) {
    FileScratchFolder dir;
    String path = dir.Write("ro.txt", "x");
    ASSERT_TRUE(SetFileReadOnly(path, true));
    // A delete-on-close open of a read-only file is refused everywhere, so
    // it stands in where plain writing isn't.
    uint32_t flags = HostRefusesWritingReadOnly(path) ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_DELETE_ON_CLOSE;
    DiskFile f;
    EXPECT_EQ(f.Open(path, kOpenExisting, flags), kFileReadOnly);
    EXPECT_STREQ(f.LastErrorText().Text(), "The file's Read-Only attribute is set.");
    // The attribute matters only for writing: without write access the same object opens the same
    // file.
    EXPECT_EQ(f.Open(path, kOpenExisting | kOpenNoWrite), kFileOk);
    f.Close();
    // A folder opened as a file is a plain denial.
    EXPECT_EQ(f.Open(dir.Path(), kOpenExisting), kFileAccessDenied);
    // Windows refuses to delete a read-only file, so the attribute is taken off before the scratch
    // folder goes out of scope.
    EXPECT_TRUE(SetFileReadOnly(path, false));
}

TEST(FileMove, CaseOnlyRenameAndOwnName) {
    FileScratchFolder dir;
    String lower = dir.Write("a.txt", "content");
    // A stamp far in the past shows up any rewriting of the file, which would set the current
    // time.
    FileStamp old = {2001, 2, 3, 4, 5, 6};
    ASSERT_TRUE(SetFileWriteStamp(lower, old, true));

    // Onto its own exact name: success, nothing touched.
    EXPECT_TRUE(MoveDiskFile(lower, lower, 0));
    FileStamp now;
    ASSERT_TRUE(GetFileWriteStamp(lower, now, true));
    EXPECT_TRUE(now == old);

    // On their own these options contradict each other: one needs an existing destination, the
    // other forbids it. A rename that changes only the case must pass both, since the destination
    // found is the source itself.
    EXPECT_TRUE(MoveDiskFile(lower, dir / "A.TXT", kMoveReplace | kMoveNoReplace));
    WIN32_FIND_DATAA found;
    // Opening by name ignores case, so only the directory listing shows which spelling the file
    // now has.
    HANDLE h = FindFirstFileA((dir / "*.txt").Text(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, "A.TXT");
    // A second match would mean that the old name was left beside the new one.
    EXPECT_FALSE(FindNextFileA(h, &found));
    FindClose(h);
    EXPECT_TRUE(CompareFile(dir / "A.TXT", "content", 7));
}

TEST(FileMove, ReplaceRulesAndInUseDestination) {
    FileScratchFolder dir;
    String a = dir.Write("a.txt", "A");
    String b = dir.Write("b.txt", "B");
    // Cleared so that the first code checked below must come from the failed move.
    SetFileLastError(0);
    EXPECT_FALSE(MoveDiskFile(dir / "none.txt", b, 0));
    EXPECT_EQ(FileLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    // Here the missing file is the destination: kMoveReplace demands one that exists, and c.txt
    // isn't there yet.
    EXPECT_FALSE(MoveDiskFile(a, dir / "c.txt", kMoveReplace));
    EXPECT_EQ(FileLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(MoveDiskFile(a, b, kMoveNoReplace));
    EXPECT_EQ(FileLastError(), DWORD(ERROR_FILE_EXISTS));
    ASSERT_TRUE(SetFileReadOnly(b, true));
    // The refusal comes from the option: the same move with no options succeeds below although b
    // is still read-only.
    EXPECT_FALSE(MoveDiskFile(a, b, kMoveRefuseReadOnly));
    EXPECT_EQ(FileLastError(), DWORD(ERROR_ACCESS_DENIED));
    // Without options an existing destination is replaced.
    EXPECT_TRUE(MoveDiskFile(a, b, 0));
    EXPECT_TRUE(CompareFile(b, "A", 1));
    EXPECT_FALSE(FileExists(a));

    // The destination names a folder, so the file keeps its own name and lands in
    // sub\deeper\b.txt. Both missing folder levels are made on the way.
    EXPECT_TRUE(MoveDiskFile(b, dir / "sub\\deeper", kMoveIntoFolder | kMoveCreateFolder));
    EXPECT_TRUE(CompareFile(dir / "sub\\deeper\\b.txt", "A", 1));
    // Copying must still end as a move, with the source gone, which is checked two lines down.
    EXPECT_TRUE(MoveDiskFile(dir / "sub\\deeper\\b.txt", dir / "c.txt", kMoveByCopy));
    EXPECT_TRUE(CompareFile(dir / "c.txt", "A", 1));
    EXPECT_FALSE(FileExists(dir / "sub\\deeper\\b.txt"));

    String busy = dir.Write("busy.txt", "busy");
    String d = dir.Write("d.txt", "D");
    {
        ExclusiveHandle other(busy);
        EXPECT_FALSE(MoveDiskFile(d, busy, 0));
        EXPECT_EQ(FileLastError(), DWORD(ERROR_SHARING_VIOLATION));
    }
    // A failed move must leave the source with its content.
    EXPECT_TRUE(CompareFile(d, "D", 1));
}

TEST(FileRestart, MissingFileIsNeitherDeletedNorRegistered) {
    PendingOperationsScope pending;
    FileScratchFolder dir;
    std::string before, after;
    // The raw bytes are compared, so even a reordered or rewritten list would be noticed.
    pending_operations::ReadBytes(before);
    for (uint32_t options : {uint32_t(kDeleteRestartFallback), uint32_t(kDeleteAtRestart)}) {
        DWORD start = GetTickCount();
        EXPECT_FALSE(DeleteDiskFile(dir / "missing.dll", options)) << options;
        // A missing file is no sharing conflict, so no time may go into retries.
        EXPECT_LT(GetTickCount() - start, 450u);
        EXPECT_EQ(FileLastError(), DWORD(ERROR_FILE_NOT_FOUND)) << options;
    }
    pending_operations::ReadBytes(after);
    EXPECT_EQ(before, after);
}

TEST(FileRestart, MoveAndDeletionLandInPendingOperations) {
    PendingOperationsScope pending;
    FileScratchFolder dir;
    String source = dir.Write("new.dll", "new");
    String target = dir.Write("old.dll", "old");
    String doomed = dir.Write("doomed.dll", "x");

    SetFileLastError(0);
    // Success here means that the move was registered. The ERROR_BUSY left behind is how a caller
    // learns that it hasn't happened yet.
    EXPECT_TRUE(MoveDiskFile(source, target, kMoveAtRestart));
    EXPECT_EQ(FileLastError(), DWORD(ERROR_BUSY));
    // Nothing moved or deleted yet.
    EXPECT_TRUE(CompareFile(target, "old", 3));
    EXPECT_TRUE(CompareFile(source, "new", 3));

    {
        // An in-use file falls back to deletion at restart.
        ExclusiveHandle other(doomed);
        EXPECT_TRUE(DeleteDiskFile(doomed, kDeleteRestartFallback));
    }

    std::vector<std::string> items = PendingOperationTexts();
    bool moveFound = false, deleteFound = false;
    // The list may hold entries of other programs, so each neighbouring pair is tried. Writing i +
    // 1 < size also keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < items.size(); ++i) {
        if (EndsWithNoCase(items[i], source) && EndsWithNoCase(items[i + 1], target)) {
            moveFound = true;
            EXPECT_EQ(items[i + 1].compare(0, 1, "!"), 0) << items[i + 1];  // may replace
        }
        if (EndsWithNoCase(items[i], doomed) && items[i + 1].empty()) deleteFound = true;
    }
    EXPECT_TRUE(moveFound);
    EXPECT_TRUE(deleteFound);
}

// Hands the thread an open handle, which the thread then closes, and the time to hold it first.
struct DelayedRelease {
    HANDLE file;
    DWORD delayMs;
};

DWORD WINAPI ReleaseLater(void* context) {
    DelayedRelease* r = static_cast<DelayedRelease*>(context);
    Sleep(r->delayMs);
    CloseHandle(r->file);
    return 0;
}

TEST(FileAppend, WaitsWhileAnotherProgramHoldsTheFile) {
    FileScratchFolder dir;
    String path = dir.Write("shared.log", "first\r\n");
    // Opened by hand and not through ExclusiveHandle, whose destructor would close the handle a
    // second time after the thread has done so.
    HANDLE held = CreateFileA(path.Text(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Without retries the append gives up while the file is held, and the final comparison shows
    // that "never" was not written later.
    EXPECT_FALSE(AppendWhenFree(path, "never", kAppendNoRetry));

    DelayedRelease release = {held, 200};
    HANDLE thread = CreateThread(nullptr, 0, &ReleaseLater, &release, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    // The thread lets go after about 200 ms, so this succeeds only by trying again.
    EXPECT_TRUE(AppendWhenFree(path, "second", kAppendEnsureLineEnd));
    // The thread reads release from this stack frame, so it must be finished before the test
    // returns.
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    // 7 bytes of "first\r\n" and 6 of "second" make 13. The file already ended its line, so no
    // further line end was put between them, and none follows the new text.
    EXPECT_TRUE(CompareFile(path, "first\r\nsecond", 13));
}

// wininit.ini as it was before the test, put back when the test ends.
class WininitGuard {
public:
    WininitGuard() : path_(JoinPath(WindowsFolder(), "wininit.ini")) {
        // This result decides what the destructor does: write saved_ back, or delete the file that
        // the test created.
        existed_ = LoadFile(path_, saved_) == kFileOk;
    }
    ~WininitGuard() {
        if (existed_) {
            EXPECT_EQ(SaveFile(path_, saved_), kFileOk);
        } else {
            EXPECT_TRUE(DeleteDiskFile(path_, 0));
        }
    }
    const String& Path() const { return path_; }

private:
    String path_;
    String saved_;
    bool existed_;
};

TEST(FileRestart, WininitEntriesNewestFirst) {
    // Must come before the first entry is added, or the saved text would already contain it.
    WininitGuard guard;
    EXPECT_TRUE(AddWininitEntry("C:\\OLD1.DLL", "C:\\NEW1.DLL"));
    // The first argument goes left of the equals sign. NUL there is the wininit.ini form for
    // deleting the file on the right.
    EXPECT_TRUE(AddWininitEntry("NUL", "C:\\GONE.DLL"));
    String text;
    ASSERT_EQ(LoadFile(guard.Path(), text), kFileOk);
    // The search text starts at the section heading, so the entry added last must stand directly
    // below it. Entries that were there before may follow.
    EXPECT_GE(text.Find("[rename]\r\nNUL=C:\\GONE.DLL\r\nC:\\OLD1.DLL=C:\\NEW1.DLL", 0, kFindNoCase), 0)
        << text.Text();
}

TEST(FileTimes, MillisecondsDoNotCount) {
    FileScratchFolder dir;
    String path = dir.Write("t.txt", "x");
    FileStamp stamp = {2019, 12, 31, 23, 59, 30};
    uint64_t t;
    ASSERT_TRUE(FileTimeFromFileStamp(stamp, t));
    // File times count units of 100 ns, so this stays below one second and must not change the
    // stamp: 23:59:30.765 reads as 23:59:30.
    t += 7654321;  // 0.765 s
    HANDLE h = CreateFileA(path.Text(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // FILETIME holds the low half first.
    FILETIME ft = {DWORD(t), DWORD(t >> 32)};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
    FileStamp read;
    ASSERT_TRUE(GetFileWriteStamp(path, read, true));
    EXPECT_TRUE(read == stamp);

    // Local stamps go through the time zone and come back the same.
    FileStamp local = {2021, 6, 15, 8, 0, 1};
    ASSERT_TRUE(SetFileWriteStamp(path, local, false));
    ASSERT_TRUE(GetFileWriteStamp(path, read, false));
    EXPECT_TRUE(read == local);
}

}  // namespace
