// Whole-file operations, probes, attributes, file times, copy, move and
// delete (see nr_file.h). The reboot-time scheduling lives in
// nr_file_restart.cpp.
#include <string.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_file_sys.h"
#include "core/nr_path.h"

namespace {

const int32_t kCompareBlock = 4096;
// The copy block is allocated on the heap, while the smaller compare block sits on the stack.
const int32_t kCopyBlock = 65536;
const int kAppendAttempts = 100;
const int kAppendWaitMs = 10;
const int kCopyAttempts = 10;
const int kCopyWaitMs = 100;
const char kIntermediateSuffix[] = ".ren";
// LoadFile refuses sizes equal to or above this value, so the largest file it loads has 2147483644
// bytes and the length fits an int32_t.
const int64_t kLoadLimit = int64_t(2147483647) - 2;  // 2 GiB, less the terminator

// Sets the reason and returns false in one step, so a refusing function can end with "return
// Refuse(...)" and keep the rule that the cause is in the last error.
bool Refuse(uint32_t error) {
    SysSetLastError(error);
    return false;
}

// The attribute word to write: FILE_ATTRIBUTE_NORMAL is valid only alone,
// and the directory bit can't be written.
uint32_t WritableAttributes(uint32_t a) {
    // Clearing read-only from a file that has only that attribute leaves 0, which goes out as
    // FILE_ATTRIBUTE_NORMAL.
    a &= ~(kAttrNormal | kAttrDirectory);
    return a ? a : kAttrNormal;
}

// Bits inside the mask come from values, bits outside it stay as they are. With attributes 0x21,
// mask 0x1 and values 0, the wanted word is 0x20. An absent file returns false with the error left
// by the attribute query.
bool ChangeAttributes(const String& name, uint32_t values, uint32_t mask) {
    if (name.IsBlank()) return Refuse(kErrInvalidParameter);
    uint32_t a = SysFileAttributes(name.Text());
    if (a == kInvalidFileAttributes) return false;
    uint32_t wanted = (a & ~mask) | (values & mask);
    // Both sides are compared in their writable form, so a word that differs only in the normal or
    // directory bit counts as unchanged and causes no write.
    if (WritableAttributes(wanted) == WritableAttributes(a)) return true;
    return SysSetFileAttributes(name.Text(), WritableAttributes(wanted));
}

// The library's own copy: size from the directory entry, 64 KiB blocks,
// the destination cut at the end of the data and flushed.
bool OwnCopy(const String& source, const String& destination, bool failIfExists) {
    // The size found here fixes how many bytes are copied. Data added to the source later is not
    // picked up, and a source that has become shorter makes a read fail.
    SysFindData entry;
    SysFindHandle find = SysFindFirst(source.Text(), &entry);
    if (!find) return false;
    SysFindClose(find);
    if (entry.attributes & kAttrDirectory) return Refuse(kErrAccessDenied);

    DiskFile in, out;
    int code = in.Open(source, kOpenExisting | kOpenNoWrite | kOpenShareRead);
    if (code != kFileOk) return false;
    // Without failIfExists an existing destination is opened with its old contents in place and
    // overwritten from the start; CREATE_NEW makes the open itself fail when the name is taken.
    code = out.Open(destination, failIfExists ? kOpenCreateNew : kOpenOrCreate);
    if (code != kFileOk) return false;
    char* block = static_cast<char*>(MemAlloc(kCopyBlock));
    bool ok = true;
    // For 150000 bytes the pieces are 65536, 65536 and 18928. An empty source skips the loop, and
    // the destination is then cut to nothing below.
    for (int64_t left = entry.size; ok && left > 0;) {
        int32_t n = left < kCopyBlock ? int32_t(left) : kCopyBlock;
        ok = in.Read(block, n) && out.Write(block, n);
        left -= n;
    }
    MemFree(block);
    // Copying 100 bytes over a 300-byte destination leaves 200 old bytes behind the new ones until
    // the file is cut at the current position.
    if (ok) ok = out.SetEndOfFile() && out.Flush();
    // A read or write can fail with no system error set; a non-zero code is put in so that a false
    // result still carries a reason.
    if (!ok && SysLastError() == 0) SysSetLastError(kErrInvalidParameter);
    return ok;
}

// True when the directory entry of `path` is spelled exactly so.
bool NameOnDiskIs(const String& path) {
    SysFindData entry;
    SysFindHandle find = SysFindFirst(path.Text(), &entry);
    if (!find) return false;
    SysFindClose(find);
    // The lookup can match a name in another letter case; the entry holds the spelling stored on
    // disk, and that is what gets compared.
    return PathNamePart(path).Equals(entry.name);
}

// A rename that changes only the letter case, for file systems that take
// the new name as the old one and change nothing: through a free
// intermediate name in the same folder, back again should the second step
// fail.
bool RenameCaseThroughIntermediate(const String& source, const String& target) {
    String intermediate = source + kIntermediateSuffix;
    // For a source named README the candidates are README.ren, README2.ren, README3.ren and so on.
    // An existing file is not used as the intermediate.
    while (SysFileAttributes(intermediate.Text()) != kInvalidFileAttributes) {
        intermediate = UniqueFileName(intermediate);
    }
    if (!SysMoveFile(source.Text(), intermediate.Text())) return false;
    if (SysMoveFile(intermediate.Text(), target.Text())) return true;
    // The rename back may change the last error, so the code of the failed second step is kept and
    // restored for the caller.
    uint32_t error = SysLastError();
    SysMoveFile(intermediate.Text(), source.Text());
    SysSetLastError(error);
    return false;
}

bool SystemCopy(const String& source, const String& destination, bool failIfExists) {
    if (SysCopyFile(source.Text(), destination.Text(), failIfExists)) return true;
    // Hosts without a system copy (the native build) use the own copy.
    if (SysLastError() == kErrCallNotImplemented) return OwnCopy(source, destination, failIfExists);
    return false;
}

}  // namespace

// --- Whole-file operations ---

int LoadFile(const String& name, String& contents) {
    contents.Clear();
    if (name.IsBlank()) return kFileInvalidName;
    DiskFile file;
    int code = file.Open(name, kOpenExisting | kOpenNoWrite | kOpenShareRead, kFileSequentialScan);
    if (code != kFileOk) return code;
    int64_t size = file.Size();
    if (size < 0) return kFileReadFailed;
    // This check must come before the casts to int32_t below.
    if (size >= kLoadLimit) return kFileTooLarge;
    if (size == 0) return kFileOk;
    contents.SetExactLength(int32_t(size));
    if (!file.Read(contents.Data(), int32_t(size))) {
        // A partial read is discarded, so on any failure the caller gets an empty text.
        contents.Clear();
        return kFileReadFailed;
    }
    return kFileOk;
}

int SaveFile(const String& name, const void* bytes, int32_t n) {
    if (name.IsBlank()) return kFileInvalidName;
    DiskFile file;
    // The old contents are gone once this open succeeds; a later kFileWriteFailed does not bring
    // them back. With n of 0 the result is an empty file.
    int code = file.Open(name, kOpenCreateAlways);
    if (code != kFileOk) return code;
    if (n > 0 && !file.Write(bytes, n)) return kFileWriteFailed;
    return kFileOk;
}

int SaveFile(const String& name, const String& contents) {
    return SaveFile(name, contents.Data(), contents.Length());
}

bool CompareFile(const String& name, const void* bytes, int32_t n) {
    if (name.IsBlank() || n < 0 || (n > 0 && !bytes)) return false;
    DiskFile file;
    if (file.Open(name, kOpenExisting | kOpenNoWrite | kOpenShareRead) != kFileOk) return false;
    // Different sizes settle the answer without reading, and equal sizes mean the loop below never
    // asks for bytes past the end.
    if (file.Size() != n) return false;
    char block[kCompareBlock];
    const char* p = static_cast<const char*>(bytes);
    // For n = 10000 the pieces are 4096, 4096 and 1808 bytes; the first difference or failed read
    // ends the comparison.
    for (int32_t done = 0; done < n;) {
        int32_t piece = n - done < kCompareBlock ? n - done : kCompareBlock;
        if (!file.Read(block, piece) || memcmp(block, p + done, size_t(piece)) != 0) return false;
        done += piece;
    }
    return true;
}

bool AppendWhenFree(const String& name, const String& text, uint32_t options, int64_t sizeLimit,
                    const char* header) {
    if (name.IsBlank()) return Refuse(kErrInvalidParameter);
    // No sharing flags are passed, so the open succeeds only when it can have the file to itself.
    // The open's own sharing retry is turned off because the loop below does the waiting.
    uint32_t mode = kOpenAppend | kOpenNoSharingRetry |
                    ((options & kAppendExistingOnly) ? kOpenExisting : kOpenOrCreate);
    DiskFile file;
    int code = kFileUnknownError;
    for (int attempt = 0; attempt < kAppendAttempts; ++attempt) {
        code = file.Open(name, mode);
        // Only a locked file is worth another try; other errors end the loop at once. With all 100
        // tries used the waiting adds up to about one second.
        if (code != kFileLocked || (options & kAppendNoRetry)) break;
        SysSleep(kAppendWaitMs);
    }
    if (code != kFileOk) return false;
    int64_t size = file.Size();
    if (size < 0) return false;
    // The size is measured before the append: with a limit of 1000, a file of 1000 bytes still
    // gets the text and one of 1001 does not.
    if (sizeLimit > 0 && size > sizeLimit) return true;
    if (size == 0 && header && *header && !file.Write(header, int32_t(strlen(header)))) return false;
    if (options & kAppendEnsureLineEnd) return file.AppendText(text);
    return file.Write(text.Data(), text.Length());
}

// --- Probes ---

bool FileExists(const String& name) {
    if (name.IsBlank()) return false;
    DiskFile probe;
    int code = probe.Open(name, kOpenExisting | kOpenNoRead | kOpenNoWrite | kOpenShareRead |
                                    kOpenShareWrite | kOpenProbe);
    // A file that is locked or denies access must be there to refuse the open, so those codes
    // count as existing too.
    return code == kFileOk || code == kFileLocked || code == kFileAccessDenied;
}

bool FileInUse(const String& name) {
    if (name.IsBlank()) return false;
    DiskFile probe;
    // A probe answers at once: waiting out a sharing violation would only
    // delay the same answer.
    int code = probe.Open(name, kOpenExisting | kOpenShareRead | kOpenShareWrite | kOpenProbe |
                                    kOpenNoSharingRetry);
    // Other failures, a missing file among them, answer false: only a sharing violation shows that
    // someone holds the file.
    return code == kFileLocked;
}

bool DirectoryExists(const String& path) {
    if (path.IsBlank()) return false;
    char previous[1024];
    // The current directory belongs to the whole process, so other threads' relative paths are
    // affected until it is set back. It is read first because a successful probe replaces it.
    int n = SysCurrentDirectory(previous, sizeof(previous));
    if (SysSetCurrentDirectory(path.Text())) {
        if (n > 0) SysSetCurrentDirectory(previous);
        return true;
    }
    return SysLastError() == kErrAccessDenied;
}

uint32_t FileAttributesOf(const String& name) {
    if (name.IsBlank()) {
        SysSetLastError(kErrInvalidParameter);
        return kInvalidFileAttributes;
    }
    return SysFileAttributes(name.Text());
}

bool IsFileReadOnly(const String& name) {
    uint32_t a = FileAttributesOf(name);
    // The invalid word has all bits set, so without the first test an absent file would look
    // read-only.
    return a != kInvalidFileAttributes && (a & kAttrReadOnly);
}

// --- Attributes ---

bool SetFileReadOnly(const String& name, bool on) {
    return ChangeAttributes(name, on ? kAttrReadOnly : 0, kAttrReadOnly);
}

bool ClearFileAttributes(const String& name, uint32_t mask) { return ChangeAttributes(name, 0, mask); }

bool SetFileAttributesMasked(const String& name, uint32_t values, uint32_t mask) {
    return ChangeAttributes(name, values, mask);
}

// --- File times ---

bool SetFileWriteStamp(const String& name, const FileStamp& stamp, bool utc) {
    if (name.IsBlank()) return Refuse(kErrInvalidParameter);
    DiskFile file;
    if (file.Open(name, kOpenExisting | kOpenShareRead | kOpenShareWrite) != kFileOk) return false;
    return file.SetWriteStamp(stamp, utc);
}

// --- Copy ---

String UniqueFileName(const String& name) {
    String folder = PathFolderPart(name);
    String stem, extension;
    SplitPathExtension(PathNamePart(name), stem, extension);
    // file09 becomes file10 and keeps its width; a stem without a number, such as file, becomes
    // file2. Callers repeat the call until the name is free, since nothing here looks at the disk.
    stem.IncrementTrailingNumber(1, 2, true);
    // The dot is put back by hand, also for a name that ends in a bare dot and has no extension
    // text.
    if (!extension.IsEmpty() || PathNamePart(name).LastCharIs('.')) stem.AppendChar('.');
    stem.Append(extension);
    return JoinPath(folder, stem);
}

bool CopyDiskFile(const String& source, const String& destination, uint32_t options) {
    if (source.IsBlank() || destination.IsBlank()) return Refuse(kErrInvalidParameter);
    String target = destination;
    if (options & kCopyIntoFolder) target = JoinPath(destination, PathNamePart(source));
    if (options & kCopyUniqueName) {
        while (FileExists(target)) target = UniqueFileName(target);
    }
    // Only a destination that opens and holds data is refused; a missing, empty or unopenable one
    // goes on to the copy. The probe is closed at the end of this block, before the copy needs the
    // file.
    if (options & kCopyRefuseNonEmpty) {
        DiskFile existing;
        if (existing.Open(target, kOpenExisting | kOpenNoWrite | kOpenShareRead |
                                      kOpenShareWrite | kOpenNoSharingRetry) == kFileOk &&
            existing.Size() > 0) {
            return Refuse(kErrFileExists);
        }
    }
    // The result is not checked: if the folder could not be made, the copy fails and leaves the
    // reason.
    if (options & kCopyCreateFolder) MakeDirectoryForFile(target);
    bool failIfExists = (options & kCopyFailIfExists) != 0;
    int attempts = (options & kCopyRetry) ? kCopyAttempts : 1;
    // With kCopyRetry any failure is repeated, not just a locked file, which adds up to nine waits
    // or 0.9 seconds. The last error is that of the final try.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) SysSleep(kCopyWaitMs);
        bool ok = (options & kCopyOwn) ? OwnCopy(source, target, failIfExists)
                                       : SystemCopy(source, target, failIfExists);
        if (ok) return true;
    }
    return false;
}

// --- Move ---

bool MoveDiskFile(const String& source, const String& destination, uint32_t options) {
    if (source.IsBlank() || destination.IsBlank()) return Refuse(kErrInvalidParameter);
    if (!FileExists(source)) return Refuse(kErrFileNotFound);
    if (source.Equals(destination)) return true;

    String target = destination;
    if (options & kMoveIntoFolder) target = JoinPath(destination, PathNamePart(source));
    if ((options & kMoveRefuseReadOnly) && IsFileReadOnly(target)) return Refuse(kErrAccessDenied);

    // When the names differ only in letter case, the existing target may be the source itself.
    // Moving a.txt to A.TXT would then delete the file to be moved, so the whole block is skipped.
    if (source.CompareNoCase(target) != 0) {
        bool exists = FileExists(target);
        // kMoveReplace is tested first and so wins when kMoveNoReplace is given as well.
        if (options & kMoveReplace) {
            if (!exists) return Refuse(kErrFileNotFound);
        } else if ((options & kMoveNoReplace) && exists) {
            return Refuse(kErrFileExists);
        }
        // A move at restart replaces the destination itself then; deleting
        // it now would lose it should the scheduling fail.
        bool replaceNow = (options & kMoveReplace) || !(options & kMoveByCopy);
        // A system rename does not overwrite, so the destination has to go first even without
        // kMoveReplace. The own copy overwrites in place and needs this only when replacing is
        // asked for. A failed deletion is not reported here; the move that follows runs into it.
        if (exists && replaceNow && !(options & kMoveAtRestart)) DeleteDiskFile(target, 0);
    }
    if (options & kMoveCreateFolder) MakeDirectoryForFile(target);

    if (options & kMoveAtRestart) {
        if (!ScheduleRestartOperation(source, &target)) return false;
        // ERROR_BUSY beside a true result tells the caller that the move is pending rather than
        // done.
        SysSetLastError(kErrBusy);
        return true;
    }
    if (!(options & kMoveByCopy)) {
        if (SysMoveFile(source.Text(), target.Text())) {
            bool caseOnly = source.CompareNoCase(target) == 0;
            // A rename to a really different name is finished here. A change of case is checked
            // against the disk, and the two-step rename runs only when the old spelling is still
            // there.
            return !caseOnly || NameOnDiskIs(target) || RenameCaseThroughIntermediate(source, target);
        }
        // The probe in the next line changes the last error, so the rename's code is taken first.
        // A target held by another program is reported as a sharing violation instead.
        uint32_t error = SysLastError();
        SysSetLastError(FileInUse(target) ? kErrSharingViolation : error);
        return false;
    }
    // The source is deleted only after the copy has been written, cut and flushed. If that
    // deletion fails, the result is false and both files exist.
    if (!OwnCopy(source, target, false)) return false;
    return DeleteDiskFile(source, 0);
}

// --- Delete ---

bool DeleteDiskFile(const String& name, uint32_t options) {
    if (name.IsBlank()) return Refuse(kErrInvalidParameter);
    if (options & kDeleteOnlyIfEmpty) {
        // The file is closed when this block ends, so the check's own handle does not stand in the
        // way of the deletion.
        DiskFile file;
        if (file.Open(name, kOpenExisting | kOpenNoWrite | kOpenShareRead | kOpenShareWrite |
                                kOpenNoSharingRetry) != kFileOk) {
            // Whatever kept the file from opening, the caller sees "file not found".
            return Refuse(kErrFileNotFound);
        }
        // A size that can't be read is -1 and is refused like a non-empty file.
        if (file.Size() != 0) return Refuse(kErrFileExists);
    }
    bool clearReadOnly = !(options & kDeleteKeepReadOnly);
    if (options & kDeleteAtRestart) {
        if (clearReadOnly) SetFileReadOnly(name, false);
        // Nothing to schedule for a name that isn't there.
        if (SysFileAttributes(name.Text()) == kInvalidFileAttributes) return false;
        return ScheduleRestartOperation(name, nullptr);
    }
    if (options & kDeleteToRecycleBin) {
        if (clearReadOnly) SetFileReadOnly(name, false);
        return SysRecycleFile(name.Text());
    }
    // The deletion tries first and clears the read-only attribute only when
    // refused: reading the attributes of every file up front costs as much
    // as the deletion itself when thousands of files go.
    if (SysDeleteFile(name.Text())) return true;
    // The attribute calls below can change the last error, so the code is carried in a variable
    // and put back at the end.
    uint32_t error = SysLastError();
    // The second deletion is tried only when the read-only attribute was set and has been cleared;
    // access denied for another cause keeps its code.
    if (clearReadOnly && error == kErrAccessDenied && IsFileReadOnly(name) && SetFileReadOnly(name, false)) {
        if (SysDeleteFile(name.Text())) return true;
        error = SysLastError();
    }
    // A file or folder that isn't there leaves nothing to do at the restart, so those two errors
    // go back to the caller.
    if ((options & kDeleteRestartFallback) && error != kErrFileNotFound && error != kErrPathNotFound) {
        // The added flag makes the inner call return from its restart branch, so the recursion
        // goes one level deep. The other options stay in force, so kDeleteOnlyIfEmpty is checked
        // again. True then means scheduled, with the file still present.
        return DeleteDiskFile(name, options | kDeleteAtRestart);
    }
    SysSetLastError(error);
    return false;
}
