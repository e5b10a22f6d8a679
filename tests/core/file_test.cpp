// File object and whole-file operations that behave the same on every
// host: error codes and texts, read/write failure texts, the memory image
// and its write-back, load/save/compare/append, unique and temporary names,
// the wininit.ini section edit, file stamps, copy and delete options.
#include <gtest/gtest.h>

#include <chrono>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "tests/core/file_fixture.h"

namespace {

TEST(FileErrors, TextsAndSystemMapping) {
    // The table ends at code 20. Codes on either side of it, 21 and -1, get the general text
    // instead of an access outside the table.
    EXPECT_STREQ(FileErrorText(0), "Success.");
    EXPECT_STREQ(FileErrorText(5), "The file is locked by another application.");
    EXPECT_STREQ(FileErrorText(13), "The file's Read-Only attribute is set.");
    EXPECT_STREQ(FileErrorText(20), "The device is not ready (usually because no disk is inserted).");
    EXPECT_STREQ(FileErrorText(21), "An unknown error occurred.");
    EXPECT_STREQ(FileErrorText(-1), "An unknown error occurred.");

    // Pairs of a system error and the file code expected for it, such as 2 (file not found) to 3
    // and 32 (sharing violation) to 5.
    const struct {
        uint32_t system;
        int file;
    } cases[] = {{2, 3}, {3, 4}, {4, 8}, {5, 12}, {21, 20}, {32, 5}, {67, 19},
                 {80, 10}, {87, 9}, {123, 2}, {183, 1}, {1, 1}};
    for (const auto& c : cases) {
        // No path is passed, so there is no attribute to look at, and system error 5 gives 12 here
        // even for writing. The next test shows it giving the read-only code once a path is known.
        EXPECT_EQ(FileErrorFromSystem(c.system, true, nullptr), c.file) << c.system;
    }
}

TEST(FileErrors, AccessDeniedOnReadOnlyFileIsCode13OnlyForWriting) {
    FileScratchFolder dir;
    String path = dir.Write("ro.txt", "x");
    ASSERT_TRUE(SetFileReadOnly(path, true));
    // Stands for the state after a failed open. The mapping queries the file's attributes in
    // between, and a caller must still find the original error afterwards.
    SetFileLastError(5);
    EXPECT_EQ(FileErrorFromSystem(5, true, path.Text()), kFileReadOnly);
    EXPECT_EQ(FileLastError(), 5u);  // preserved across the attribute test
    EXPECT_EQ(FileErrorFromSystem(5, false, path.Text()), kFileAccessDenied);
    ASSERT_TRUE(SetFileReadOnly(path, false));
}

TEST(DiskFileOpen, CodesAndTextsOfFailedOpens) {
    FileScratchFolder dir;
    DiskFile f;
    // A name made only of blanks counts as no name at all and fails as invalid, not as missing.
    EXPECT_EQ(f.Open("  ", kOpenExisting), kFileInvalidName);
    EXPECT_STREQ(f.LastErrorText().Text(), "The filename is invalid.");
    EXPECT_EQ(f.Open(dir / "missing.txt", kOpenExisting), kFileNotFound);
    EXPECT_STREQ(f.LastErrorText().Text(), "The file was not found.");
    EXPECT_FALSE(f.IsOpen());
    // Creating covers the file alone: the folders above it must exist, and their absence has its
    // own code, distinct from a missing file.
    EXPECT_EQ(f.Open(dir / "no\\such\\dir\\x.txt", kOpenOrCreate), kFileDirectoryMissing);
    String existing = dir.Write("e.txt", "abc");
    EXPECT_EQ(f.Open(existing, kOpenCreateNew), kFileAlreadyExists);
    // A probe leaves the file closed again.
    EXPECT_EQ(f.Open(existing, kOpenExisting | kOpenProbe), kFileOk);
    EXPECT_FALSE(f.IsOpen());
}

TEST(DiskFileOpen, TemporaryNamings) {
    FileScratchFolder dir;
    // This file is not created. The naming used with it takes only the folder part, so the anchor
    // need not exist.
    String beside = dir / "anchor.txt";
    const struct {
        const char* name;
        uint32_t naming;
        String folder;
    } cases[] = {
        {"", kOpenTempInTempFolder, TemporaryFolder()},
        {dir.Path().Text(), kOpenTempInFolder, dir.Path()},
        {beside.Text(), kOpenTempBesideName, dir.Path()},
    };
    for (const auto& c : cases) {
        DiskFile f;
        // The name is new, yet kOpenExisting succeeds, and the size check below finds the file
        // empty.
        ASSERT_EQ(f.Open(c.name, c.naming | kOpenExisting), kFileOk) << c.naming;
        EXPECT_STREQ(PathFolderPart(f.Path()).Text(), c.folder.Text()) << c.naming;
        EXPECT_TRUE(PathNamePart(f.Path()).BeginsWith("NRT")) << f.Path().Text();
        EXPECT_EQ(f.Size(), 0);
        // Copied before the close, so the deletion doesn't depend on what the object keeps as its
        // path afterwards.
        String made = f.Path();
        f.Close();
        EXPECT_TRUE(DeleteDiskFile(made, 0));
    }
    // The given name inside the temporary folder, created as asked.
    String name;
    // The digits come from a stack address, to make a clash with an existing file unlikely. With
    // kOpenCreateNew such a clash would fail the open.
    name.Format("ost-files-%d.tmp", int(reinterpret_cast<uintptr_t>(&name) % 100000));
    DiskFile f;
    ASSERT_EQ(f.Open(name, kOpenNameInTempFolder | kOpenCreateNew), kFileOk);
    EXPECT_STREQ(f.Path().Text(), JoinPath(TemporaryFolder(), name).Text());
    f.Close();
    EXPECT_TRUE(DeleteDiskFile(JoinPath(TemporaryFolder(), name), 0));
}

TEST(DiskFileOpen, RetryWaitsOnceBeforeGivingUp) {
    FileScratchFolder dir;
    DiskFile f;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(f.Open(dir / "missing.txt", kOpenExisting | kOpenRetry), kFileNotFound);
    auto waited = std::chrono::steady_clock::now() - start;
    // Only a lower bound is checked, since a busy machine may take longer. The steady clock can't
    // be moved by a change of the system time.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(), 140);
}

TEST(DiskFileIo, LargeWritesGoOutInPieces) {
    FileScratchFolder dir;
    String big;
    // Three mebibytes plus 17 bytes, 3145745 in all, so the last piece of a split write is a short
    // one.
    big.SetLength(3 * 1048576 + 17);
    // The term i * 7 alone repeats every 256 bytes, which would make all 4096-byte blocks alike.
    // Adding i / 4096 shifts each block: offset 0 holds 0, offset 4096 holds 1. Neighbouring
    // blocks that were swapped or written twice would thus be noticed.
    for (int32_t i = 0; i < big.Length(); ++i) big.Data()[i] = char(i * 7 + i / 4096);
    DiskFile f;
    ASSERT_EQ(f.Open(dir / "big.bin", kOpenCreateAlways), kFileOk);
    f.SetFlushAfterWrite(true);
    EXPECT_TRUE(f.Write(big.Data(), big.Length()));
    EXPECT_EQ(f.Size(), big.Length());
    String back;
    // The write left the position at the end, yet ReadAll delivers the file from its start.
    EXPECT_TRUE(f.ReadAll(back));
    EXPECT_TRUE(back == big);
    f.Close();
    EXPECT_TRUE(CompareFile(dir / "big.bin", big.Data(), big.Length()));
    // The own copy moves it in 64 KiB blocks.
    EXPECT_TRUE(CopyDiskFile(dir / "big.bin", dir / "copy.bin", kCopyOwn));
    EXPECT_TRUE(CompareFile(dir / "copy.bin", big.Data(), big.Length()));
}

TEST(DiskFileIo, FailureTextsOfReadsAndWrites) {
    FileScratchFolder dir;
    String path = dir.Write("data.bin", "0123456789");
    char buffer[32];
    DiskFile f;
    EXPECT_FALSE(f.Read(buffer, 1));
    EXPECT_STREQ(f.LastErrorText().Text(), "Read access denied");  // closed: no access at all

    ASSERT_EQ(f.Open(path, kOpenExisting | kOpenNoWrite | kOpenShareRead), kFileOk);
    // Read accepts a size of zero as nothing to do, while ReadSome further down reports the same
    // size as an error.
    EXPECT_TRUE(f.Read(buffer, 0));
    EXPECT_FALSE(f.Read(buffer, -3));
    EXPECT_STREQ(f.LastErrorText().Text(), "Illegal block size -3");
    EXPECT_FALSE(f.Read(nullptr, 2));
    EXPECT_STREQ(f.LastErrorText().Text(), "read(NULL)");
    // ReadSome returns a byte count, so 0 is its failure value and the reason has to be taken from
    // the error text.
    EXPECT_EQ(f.ReadSome(nullptr, 2), 0);
    EXPECT_STREQ(f.LastErrorText().Text(), "NULL block pointer");
    EXPECT_EQ(f.ReadSome(buffer, 0), 0);
    EXPECT_STREQ(f.LastErrorText().Text(), "Illegal block size 0");
    // Read is all or nothing: 11 bytes from a file of 10 is a failure, not a short read.
    EXPECT_FALSE(f.Read(buffer, 11));
    EXPECT_STREQ(f.LastErrorText().Text(), "Read past end of file");
    EXPECT_FALSE(f.Write("x", 1));
    EXPECT_STREQ(f.LastErrorText().Text(), "Write access denied");
    // The file is still open without write access, but the text names the size: the block size is
    // tested before the access right.
    EXPECT_FALSE(f.Write("x", -1));
    EXPECT_STREQ(f.LastErrorText().Text(), "Illegal block size");
    f.Close();

    ASSERT_EQ(f.Open(path, kOpenExisting | kOpenNoRead), kFileOk);
    EXPECT_FALSE(f.Read(buffer, 1));
    EXPECT_STREQ(f.LastErrorText().Text(), "Read access denied");
}

TEST(DiskFileIo, PositionsSeeksAndRanges) {
    FileScratchFolder dir;
    String path = dir.Write("data.bin", "0123456789");
    DiskFile f;
    ASSERT_EQ(f.Open(path, kOpenExisting | kOpenAppend), kFileOk);
    EXPECT_EQ(f.Position(), 10);
    EXPECT_FALSE(f.HasMore());
    // The end, position 10, is reachable, and one further is refused.
    EXPECT_FALSE(f.Seek(11));
    EXPECT_TRUE(f.Seek(3));
    // Saves position 3. The seek to 8 is undone by the pop, and peeking at the byte there leaves
    // the position at 3.
    EXPECT_TRUE(f.PushPosition());
    EXPECT_TRUE(f.Seek(8));
    EXPECT_TRUE(f.PopPosition());
    EXPECT_EQ(f.PeekByteValue(), '3');
    EXPECT_EQ(f.Position(), 3);
    String range;
    // Offset first, then count: three bytes from offset 5 are "567".
    EXPECT_TRUE(f.ReadRange(5, 3, range));
    EXPECT_STREQ(range.Text(), "567");
    EXPECT_TRUE(f.Seek(4));
    // Cuts at the current position, so bytes 0 to 3 remain. One back from the new end is offset 3,
    // which holds '3'.
    EXPECT_TRUE(f.SetEndOfFile());
    EXPECT_EQ(f.Size(), 4);
    EXPECT_TRUE(f.SeekFromEnd(1));
    EXPECT_EQ(f.PeekByteValue(), '3');
    EXPECT_TRUE(f.LockRange(0, 2));
    f.Close();  // unlocks the range
    String all;
    EXPECT_EQ(LoadFile(path, all), kFileOk);
    EXPECT_STREQ(all.Text(), "0123");
}

TEST(DiskFileMemory, ImageIsWrittenBackOnlyWhenModified) {
    FileScratchFolder dir;
    String path = dir.Write("mem.txt", "hello world");
    {
        DiskFile f;
        // Read sharing is needed because LoadFile opens the same path further down while this
        // object still has it open.
        ASSERT_EQ(f.Open(path, kOpenExisting | kOpenInMemory | kOpenShareRead), kFileOk);
        EXPECT_TRUE(f.IsInMemory());
        EXPECT_EQ(f.Size(), 11);
        char five[5];
        EXPECT_TRUE(f.Read(five, 5));
        EXPECT_EQ(memcmp(five, "hello", 5), 0);
        EXPECT_TRUE(f.Seek(6));
        // "there" replaces "world" in place at offset 6, and the "!" then lands at offset 11, so
        // the image grows from 11 to 12 bytes.
        EXPECT_TRUE(f.Write("there", 5));
        EXPECT_TRUE(f.Write("!", 1));
        // The disk still holds the old contents until the close.
        String before;
        EXPECT_EQ(LoadFile(path, before), kFileOk);
        EXPECT_STREQ(before.Text(), "hello world");
    }
    String after;
    // No Close was called: leaving the block destroyed the object, and that wrote the image back.
    EXPECT_EQ(LoadFile(path, after), kFileOk);
    EXPECT_STREQ(after.Text(), "hello there!");

    {
        // Shrinking through the image cuts the file at write-back.
        DiskFile f;
        ASSERT_EQ(f.Open(path, kOpenExisting | kOpenInMemory), kFileOk);
        EXPECT_TRUE(f.Seek(5));
        // Moving the end counts as a change even though no byte was written.
        EXPECT_TRUE(f.SetEndOfFile());
    }
    EXPECT_EQ(LoadFile(path, after), kFileOk);
    EXPECT_STREQ(after.Text(), "hello");
}

TEST(WholeFile, LoadSaveCompare) {
    FileScratchFolder dir;
    String path = dir / "w.bin";
    // The zeros inside show that the length passed in decides, not the first terminator.
    const char bytes[] = {'a', 0, 'b', 0, 'c'};
    EXPECT_EQ(SaveFile(path, bytes, 5), kFileOk);
    String loaded;
    EXPECT_EQ(LoadFile(path, loaded), kFileOk);
    EXPECT_EQ(loaded.Length(), 5);
    EXPECT_TRUE(CompareFile(path, bytes, 5));
    // The first four bytes agree, but the file holds a fifth, so a matching beginning isn't
    // enough.
    EXPECT_FALSE(CompareFile(path, bytes, 4));
    EXPECT_FALSE(CompareFile(path, "a\0b\0d", 5));
    EXPECT_FALSE(CompareFile(dir / "none", bytes, 5));
    EXPECT_EQ(LoadFile(dir / "none", loaded), kFileNotFound);
    // The string still held the five bytes of the earlier load, so a failed load has to empty it.
    EXPECT_TRUE(loaded.IsEmpty());
    EXPECT_EQ(LoadFile("", loaded), kFileInvalidName);

    // A larger file crosses the 4096-byte compare blocks.
    String big;
    for (int i = 0; i < 10000; ++i) big.AppendChar(char('a' + i % 26));
    EXPECT_EQ(SaveFile(path, big), kFileOk);
    EXPECT_TRUE(CompareFile(path, big.Data(), big.Length()));
    // Offset 9000 lies in the third block (9000 / 4096 = 2), so a comparison that stopped after
    // the first or second block would miss the change. The original letter there is 'e'.
    big.StrictCharAt(9000)[0] = '#';
    EXPECT_FALSE(CompareFile(path, big.Data(), big.Length()));

    // Saving replaces the content: the 10000 older bytes must be gone, and loading an empty file
    // is a success.
    EXPECT_EQ(SaveFile(path, String()), kFileOk);
    EXPECT_EQ(LoadFile(path, loaded), kFileOk);
    EXPECT_TRUE(loaded.IsEmpty());
}

TEST(WholeFile, AppendWhenFreeHeaderLimitAndLineEnd) {
    FileScratchFolder dir;
    String path = dir / "log.txt";
    // With this option a missing file is not created, and the call reports failure.
    EXPECT_FALSE(AppendWhenFree(path, "x", kAppendExistingOnly));
    // The header goes in only when the file starts out empty or new. The second call passes it
    // again and it isn't repeated.
    EXPECT_TRUE(AppendWhenFree(path, "one", 0, 0, "HEADER\r\n"));
    // "one" was written without a line end, so this option puts one in before "two". The next call
    // leaves the option out, and "three" joins directly: "twothree".
    EXPECT_TRUE(AppendWhenFree(path, "two", kAppendEnsureLineEnd, 0, "HEADER\r\n"));
    EXPECT_TRUE(AppendWhenFree(path, "three", 0));
    String text;
    EXPECT_EQ(LoadFile(path, text), kFileOk);
    EXPECT_STREQ(text.Text(), "HEADER\r\none\r\ntwothree");
    // Above the size limit nothing is written, and that counts as done.
    EXPECT_TRUE(AppendWhenFree(path, "four", 0, 5));
    EXPECT_EQ(LoadFile(path, text), kFileOk);
    EXPECT_STREQ(text.Text(), "HEADER\r\none\r\ntwothree");
}

// The digits keep their width while they can (007 to 008) and grow when they must (99 to 100). A
// name without a number gets 2. The dot in "d.x" belongs to a folder and doesn't start an
// extension, and the dash before a number is not read as a sign.
TEST(FileNames, UniqueNamesRaiseTheTrailingNumber) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"C:\\d\\file09.txt", "C:\\d\\file10.txt"},
        {"C:\\d\\file007.txt", "C:\\d\\file008.txt"},
        {"C:\\d\\file99", "C:\\d\\file100"},
        {"C:\\d\\file.txt", "C:\\d\\file2.txt"},
        {"C:\\d.x\\file", "C:\\d.x\\file2"},
        {"report-1.doc", "report-2.doc"},
    };
    for (const auto& c : cases) EXPECT_STREQ(UniqueFileName(c.in).Text(), c.out) << c.in;
}

TEST(FileNames, TemporaryNamesAreNewFiles) {
    FileScratchFolder dir;
    String plain = TemporaryFileName(dir.Path());
    EXPECT_TRUE(FileExists(plain));
    EXPECT_STREQ(PathFolderPart(plain).Text(), dir.Path().Text());
    EXPECT_TRUE(PathNamePart(plain).BeginsWith("NRT"));

    String typed = TemporaryFileName(dir.Path(), "bat");
    EXPECT_TRUE(HasPathExtension(typed, "bat")) << typed.Text();
    EXPECT_TRUE(FileExists(typed));
    // Asking for another extension must not leave a .tmp file of the same name behind.
    EXPECT_FALSE(FileExists(ReplacePathExtension(typed, "tmp")));
    // With the fallback turned off, a missing folder gives an empty name instead of a file made
    // elsewhere.
    EXPECT_TRUE(TemporaryFileName(dir / "missing", String(), kTempNoFallback).IsEmpty());

    DiskFile f;
    ASSERT_EQ(f.Open(dir.Path(), kOpenTempInFolder), kFileOk);
    EXPECT_TRUE(f.Path().BeginsWith(dir.Path().Text()));
    EXPECT_TRUE(f.Write("x", 1));
}

// The section is found regardless of case, and the new entry goes directly below its heading,
// ahead of older ones. A missing section is added at the end, after a line break if the last line
// lacks one. An empty text also gets that break first.
TEST(Wininit, NewestEntryFirstAndSectionAdded) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "\r\n[rename]\r\nNUL=C:\\A.DLL"},
        {"[boot]\r\nx=1\r\n", "[boot]\r\nx=1\r\n[rename]\r\nNUL=C:\\A.DLL"},
        {"[boot]\r\nx=1", "[boot]\r\nx=1\r\n[rename]\r\nNUL=C:\\A.DLL"},
        {"[Rename]\r\nC:\\B=C:\\C", "[Rename]\r\nNUL=C:\\A.DLL\r\nC:\\B=C:\\C"},
    };
    for (const auto& c : cases) {
        String text(c.before);
        InsertWininitEntry(text, "NUL", "C:\\A.DLL");
        EXPECT_STREQ(text.Text(), c.after) << c.before;
    }
}

TEST(FileTimes, StampsCompareToTheSecond) {
    FileStamp a = {2024, 2, 29, 23, 59, 58};
    uint64_t t;
    ASSERT_TRUE(FileTimeFromFileStamp(a, t));
    FileStamp back;
    // File times count units of 100 nanoseconds, so 10000000 make a second. One unit less is
    // dropped in the conversion, and the full second moves the stamp from 58 to 59.
    ASSERT_TRUE(FileStampFromFileTime(t + 9999999, back));  // + 0.9999999 s
    EXPECT_TRUE(back == a);
    ASSERT_TRUE(FileStampFromFileTime(t + 10000000, back));
    EXPECT_LT(CompareFileStamps(a, back), 0);
    EXPECT_EQ(back.second, 59);
    FileStamp epoch;
    // File time zero is the start of 1601.
    ASSERT_TRUE(FileStampFromFileTime(0, epoch));
    EXPECT_TRUE((epoch == FileStamp{1601, 1, 1, 0, 0, 0}));
    // 2023 is not a leap year, so this day doesn't exist and is refused. The stamp at the top uses
    // the same day in 2024, which does.
    FileStamp bad = {2023, 2, 29, 0, 0, 0};
    EXPECT_FALSE(FileTimeFromFileStamp(bad, t));

    FileScratchFolder dir;
    String path = dir.Write("t.txt", "x");
    FileStamp when = {2020, 7, 14, 12, 34, 56};
    // Setting and reading must use the same last argument for the stamp to come back unchanged.
    // Both values are tried.
    ASSERT_TRUE(SetFileWriteStamp(path, when, true));
    FileStamp read;
    ASSERT_TRUE(GetFileWriteStamp(path, read, true));
    EXPECT_TRUE(read == when);
    ASSERT_TRUE(SetFileWriteStamp(path, when, false));
    ASSERT_TRUE(GetFileWriteStamp(path, read, false));
    EXPECT_TRUE(read == when);
}

TEST(FileCopy, OptionsAndOwnCopy) {
    FileScratchFolder dir;
    String source = dir.Write("src.txt", "payload");
    ASSERT_TRUE(MakeDirectory(dir / "into"));
    // The destination names the folder, and the file keeps its own name inside it.
    EXPECT_TRUE(CopyDiskFile(source, dir / "into", kCopyIntoFolder));
    EXPECT_TRUE(CompareFile(dir / "into\\src.txt", "payload", 7));

    // The destination already holds seven bytes, so the first two options refuse. The unique-name
    // option instead turns src.txt into src2.txt and succeeds.
    EXPECT_FALSE(CopyDiskFile(source, dir / "into\\src.txt", kCopyFailIfExists));
    EXPECT_FALSE(CopyDiskFile(source, dir / "into\\src.txt", kCopyRefuseNonEmpty));
    EXPECT_TRUE(CopyDiskFile(source, dir / "into\\src.txt", kCopyUniqueName));
    EXPECT_TRUE(CompareFile(dir / "into\\src2.txt", "payload", 7));

    // The own copy cuts a longer destination at the end of the data.
    dir.Write("long.txt", "a much longer older text");
    EXPECT_TRUE(CopyDiskFile(source, dir / "long.txt", kCopyOwn));
    EXPECT_TRUE(CompareFile(dir / "long.txt", "payload", 7));
    // Neither "new" nor "deep" exists yet, so both levels have to be made before the copy.
    EXPECT_TRUE(CopyDiskFile(source, dir / "new\\deep\\c.txt", kCopyOwn | kCopyCreateFolder));
    EXPECT_TRUE(CompareFile(dir / "new\\deep\\c.txt", "payload", 7));

    SetFileLastError(0);
    EXPECT_FALSE(CopyDiskFile("", dir / "x", 0));
    // 87 is the system's code for an invalid parameter: an empty source is turned down as a bad
    // argument, not as a missing file.
    EXPECT_EQ(FileLastError(), 87u);
}

TEST(FileDelete, ReadOnlyAndEmptyOnlyOptions) {
    FileScratchFolder dir;
    String path = dir.Write("ro.txt", "x");
    ASSERT_TRUE(SetFileReadOnly(path, true));
    EXPECT_TRUE(IsFileReadOnly(path));
    // Without this option deletion overrides the read-only attribute, as the call with 0 below
    // shows on the same file.
    EXPECT_FALSE(DeleteDiskFile(path, kDeleteKeepReadOnly));
    EXPECT_TRUE(FileExists(path));
    EXPECT_TRUE(DeleteDiskFile(path, kDeleteOnlyIfEmpty) == false);  // not empty
    EXPECT_TRUE(DeleteDiskFile(path, 0));
    EXPECT_FALSE(FileExists(path));

    String empty = dir.Write("empty.txt", "");
    EXPECT_TRUE(DeleteDiskFile(empty, kDeleteOnlyIfEmpty));
    // The first call removed the file, so the second finds nothing, and a missing file doesn't
    // count as deleted.
    EXPECT_FALSE(DeleteDiskFile(empty, kDeleteOnlyIfEmpty));
    SetFileLastError(0);
    EXPECT_FALSE(DeleteDiskFile(" ", 0));
    EXPECT_EQ(FileLastError(), 87u);
}

TEST(FileAttributes, ChangedOnlyWhereTheMaskSays) {
    FileScratchFolder dir;
    String path = dir.Write("a.txt", "x");
    EXPECT_TRUE(SetFileAttributesMasked(path, kFileAttributeReadOnly, kFileAttributeReadOnly));
    EXPECT_TRUE(IsFileReadOnly(path));
    EXPECT_TRUE(SetFileReadOnly(path, true));  // already so: nothing to write
    // The mask 7 includes the read-only bit, so the check below finds the attribute gone.
    EXPECT_TRUE(ClearFileAttributes(path, 7));
    EXPECT_FALSE(IsFileReadOnly(path));
    // A missing file yields a special value rather than an empty set of attributes, and changing
    // its attributes fails.
    EXPECT_EQ(FileAttributesOf(dir / "none"), kFileAttributesInvalid);
    EXPECT_FALSE(SetFileReadOnly(dir / "none", true));
}

}  // namespace
