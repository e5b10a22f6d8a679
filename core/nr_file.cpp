// DiskFile (see nr_file.h): opening with its retries and namings, reads and
// writes through the handle or the memory image, positions, and the error
// texts. The host system is reached through nr_file_sys.h.
#include "core/nr_file.h"

#include <string.h>

#include "core/nr_fatal.h"
#include "core/nr_file_sys.h"
#include "core/nr_path.h"
#include "core/nr_sysinfo.h"

namespace {

// Indexed directly by the kFile... result codes, so the order must match their values; a new code
// needs its text at the same index.
const char* const kFileErrorTexts[] = {
    "Success.",
    "An unknown error occurred.",
    "The filename is invalid.",
    "The file was not found.",
    "The directory does not exist.",
    "The file is locked by another application.",
    "Failed to read the file into memory.",
    "Failed to write data to the file.",
    "Too many files are already open.",
    "An invalid parameter was used.",
    "The file already exists.",
    "Too many indexed files exist.",
    "Access denied.",
    "The file's Read-Only attribute is set.",
    "The file's contents are corrupted.",
    "Deletion failed.",
    "The file is too large to load into memory.",
    "Aborted by the user.",
    "Failed to create the directory.",
    "The network path is not valid.",
    "The device is not ready (usually because no disk is inserted).",
};

// Takes the path first and then the error text.
const char kRequiredFileFatal[] = "Failed to open required file:\r\n%s\r\n\r\n%s";
const char kTextIllegalBlockSize[] = "Illegal block size %d";
const char kTextIllegalWriteSize[] = "Illegal block size";
const char kTextReadNull[] = "read(NULL)";
const char kTextNullBlock[] = "NULL block pointer";
const char kTextReadDenied[] = "Read access denied";
const char kTextWriteDenied[] = "Write access denied";
const char kTextPastEnd[] = "Read past end of file";
const char kTextNotOpen[] = "File not open";
const char kTextShortWrite[] = "Not all data could be written";

// Used once per open, after the first failure of whatever kind, while the sharing wait below
// applies to sharing violations alone.
const int kRetryWaitMs = 150;          // option kOpenRetry
const int kSharingWaitMs = 100;        // between sharing-violation attempts
const int kSharingAttemptLimit = 5;

const char kTempPrefix[] = "NRT";

}  // namespace

const char* FileErrorText(int code) {
    // Codes outside the table, negative ones included, get the text for an unknown error, so the
    // result is never null and needs no freeing.
    if (code < 0 || code >= int(sizeof(kFileErrorTexts) / sizeof(kFileErrorTexts[0]))) {
        return kFileErrorTexts[kFileUnknownError];
    }
    return kFileErrorTexts[code];
}

int FileErrorFromSystem(uint32_t systemError, bool forWriting, const char* path) {
    switch (systemError) {
        case kErrFileNotFound: return kFileNotFound;
        case kErrPathNotFound: return kFileDirectoryMissing;
        case kErrTooManyOpenFiles: return kFileTooManyOpen;
        // The system reports one code for two situations. For a write with a known path, the
        // attributes tell a read-only file from a real lack of rights.
        case kErrAccessDenied: {
            bool readOnly = false;
            if (forWriting && path) {
                // The attribute query may change the system's last error, so it is saved and put
                // back; callers can still read the error of the operation that failed.
                uint32_t saved = SysLastError();
                uint32_t a = SysFileAttributes(path);
                readOnly = a != kInvalidFileAttributes && (a & kAttrReadOnly);
                SysSetLastError(saved);
            }
            return readOnly ? kFileReadOnly : kFileAccessDenied;
        }
        case kErrNotReady: return kFileNotReady;
        case kErrSharingViolation: return kFileLocked;
        case kErrBadNetName: return kFileBadNetworkPath;
        case kErrFileExists: return kFileAlreadyExists;
        case kErrInvalidParameter: return kFileInvalidParameter;
        case kErrInvalidName: return kFileInvalidName;
        default: return kFileUnknownError;
    }
}

uint32_t FileLastError() { return SysLastError(); }
void SetFileLastError(uint32_t code) { SysSetLastError(code); }

String TemporaryFolder() {
    char buffer[512];
    // A fixed folder stands in when the system names none, so callers always get a non-empty path;
    // that the folder exists is not checked.
    if (SysTempFolder(buffer, sizeof(buffer)) <= 0) return String("c:\\temp");
    return String(buffer);
}

DiskFile::DiskFile()
    : handle_(nullptr), inMemory_(false), modified_(false), flushAfterWrite_(false),
      readable_(false), writable_(false), openedReadable_(false), openedWritable_(false) {}

DiskFile::~DiskFile() { Close(); }

// Always returns false, so a failing method can record its text and return in one statement.
// Methods returning a count use it with a comma and 0.
bool DiskFile::FailWith(const char* text) {
    lastError_ = text;
    return false;
}

void DiskFile::SetSystemErrorText(uint32_t error) {
    lastError_ = SystemErrorText(error);
    // An error code without a system text would leave the message empty, so the general
    // unknown-error text replaces it.
    if (lastError_.IsEmpty()) lastError_ = FileErrorText(kFileUnknownError);
}

// Sets path_ from the naming bits of the mode. The three temporary namings also create the file on
// disk while choosing its name, and fail with an empty path when none can be made; the other two
// only build a path.
bool DiskFile::MakeOpenPath(const String& name, uint32_t mode) {
    uint32_t naming = mode & kOpenNamingMask;
    switch (naming) {
        case 0:
            path_ = name;
            return true;
        case kOpenNameInTempFolder:
            path_ = JoinPath(TemporaryFolder(), name);
            return true;
        case kOpenTempInTempFolder:
            // An empty folder stands for the temporary folder. The two cases below pass
            // kTempNoFallback instead, so a file wanted in a particular folder never ends up
            // elsewhere.
            path_ = TemporaryFileName(String(), String(), 0);
            break;
        case kOpenTempInFolder:
            path_ = TemporaryFileName(name, String(), kTempNoFallback);
            break;
        default:  // kOpenTempBesideName
            path_ = TemporaryFileName(PathFolderPart(name), String(), kTempNoFallback);
            break;
    }
    return !path_.IsEmpty();
}

int DiskFile::OpenOnce(uint32_t mode, uint32_t flagsAndAttributes) {
    uint32_t access = 0;
    if (!(mode & kOpenNoRead)) access |= kSysAccessRead;
    if (!(mode & kOpenNoWrite)) access |= kSysAccessWrite;
    uint32_t share = 0;
    if (mode & kOpenShareRead) share |= kSysShareRead;
    if (mode & kOpenShareWrite) share |= kSysShareWrite;
    // A reader that shares reading lets writers in too, and a writer that
    // shares writing lets readers in: neither can disturb the other's view.
    if ((mode & kOpenNoWrite) && (mode & kOpenShareRead)) share |= kSysShareWrite;
    if ((mode & kOpenNoRead) && (mode & kOpenShareWrite)) share |= kSysShareRead;
    int creation = int(mode & kOpenCreationMask);
    // A temporary file already exists by now, so the creation bits of the mode are overridden; a
    // mode that demands a new file would otherwise fail on the file just made.
    if ((mode & kOpenNamingMask) && (mode & kOpenNamingMask) != kOpenNameInTempFolder) {
        creation = int(kOpenCreateAlways);
    }

    uint32_t error = 0;
    // If each attempt meets a sharing violation, attempts 0 to 4 wait 100 ms each and attempt 5
    // gives up: six opens and 500 ms. With kOpenRetry the first wait is 150 ms instead, 550 ms in
    // all. Other errors get one more attempt with kOpenRetry and none without it.
    for (int attempt = 0;; ++attempt) {
        error = SysOpenFile(path_.Text(), access, share, creation, flagsAndAttributes, &handle_);
        if (error == 0) break;
        if ((mode & kOpenRetry) && attempt == 0) {
            SysSleep(kRetryWaitMs);
            continue;
        }
        if (error == kErrSharingViolation && !(mode & kOpenNoSharingRetry) &&
            attempt < kSharingAttemptLimit) {
            SysSleep(kSharingWaitMs);
            continue;
        }
        break;
    }
    if (error != 0) {
        handle_ = nullptr;
        int code = FileErrorFromSystem(error, (access & kSysAccessWrite) != 0, path_.Text());
        // Puts the open's own error back as the last error, since Open and callers of
        // FileLastError read it after the mapping above.
        SysSetLastError(error);
        return code;
    }
    // Close clears readable_ and writable_ but leaves the opened... pair as it is, so that pair
    // still tells how the file was last opened.
    readable_ = openedReadable_ = (access & kSysAccessRead) != 0;
    writable_ = openedWritable_ = (access & kSysAccessWrite) != 0;
    return kFileOk;
}

int DiskFile::Open(const String& name, uint32_t mode, uint32_t flagsAndAttributes) {
    // An object can be reused: the previous file is closed first, which also writes back a
    // modified memory image.
    Close();
    lastError_.Clear();
    int code = kFileOk;
    // Only kOpenTempInTempFolder needs no name. For the others a blank name fails before the
    // system is asked, and path_ still takes the name for the error report.
    if (name.IsBlank() && (mode & kOpenNamingMask) != kOpenTempInTempFolder) {
        path_ = name;
        code = kFileInvalidName;
    } else if (!MakeOpenPath(name, mode)) {
        code = kFileUnknownError;
    } else {
        code = OpenOnce(mode, flagsAndAttributes);
        // A temporary file made for this open is not left behind empty.
        uint32_t naming = mode & kOpenNamingMask;
        if (code != kFileOk && naming != 0 && naming != kOpenNameInTempFolder) {
            // Deleting may change the last error, so the reason the open failed is kept across it.
            uint32_t error = SysLastError();
            SysDeleteFile(path_.Text());
            SysSetLastError(error);
        }
    }
    if (code == kFileOk) {
        // Whatever stopped the loading, the caller gets kFileReadFailed, and its text replaces the
        // one LoadIntoMemory left in lastError_.
        if ((mode & kOpenInMemory) && !LoadIntoMemory()) {
            Close();
            code = kFileReadFailed;
        } else if (mode & kOpenAppend) {
            // This comes after loading so that it moves the position in use, the image's or the
            // handle's. It positions once only; a later seek can move writes away from the end.
            SeekFromEnd(0);
        }
        // A probe only answers whether the file can be opened this way: the code stays kFileOk,
        // but the object is closed again on return.
        if (code == kFileOk && (mode & kOpenProbe)) Close();
    }
    if (code != kFileOk) {
        lastError_ = FileErrorText(code);
        // Fatal does not return, so with kOpenRequired a caller never sees a failure code.
        if (mode & kOpenRequired) Fatal(kRequiredFileFatal, path_.Text(), lastError_.Text());
    }
    return code;
}

void DiskFile::Close() {
    if (!handle_) {
        inMemory_ = modified_ = false;
        memory_.Buffer().Clear();
        return;
    }
    // No mapping or view is ever made, so nothing to release before the
    // write-back.
    if (inMemory_ && modified_) {
        String& image = memory_.Buffer();
        // Cleared before the seek, because Seek64 would otherwise move the position inside the
        // image and leave the handle where it was.
        inMemory_ = false;
        // Cutting at the position after the write removes the old tail: a 100-byte file with a
        // 60-byte image ends up 60 bytes long. It is skipped when the seek or the write failed, so
        // the file is not cut at a wrong place.
        if (Seek64(0) && WriteToHandle(image.Data(), image.Length())) SysSetEndOfFile(handle_);
    }
    inMemory_ = modified_ = false;
    memory_.Buffer().Clear();
    memory_.Seek(0);
    // Locks still recorded are released while the handle is valid, so this must come before
    // SysCloseFile.
    for (int32_t i = 0; i < lockedRanges_.Count(); ++i) {
        SysUnlockRange(handle_, lockedRanges_[i].offset, lockedRanges_[i].length);
    }
    lockedRanges_.Clear();
    positions_.Clear();
    SysCloseFile(handle_);
    handle_ = nullptr;
    readable_ = writable_ = false;
}

// A short read is not an error here: the result is true and done holds the smaller count. Read,
// ReadSome and LoadIntoMemory each decide what a short count means to them.
bool DiskFile::ReadFromHandle(void* buffer, int32_t n, int32_t* done) {
    uint32_t got = 0;
    uint32_t error = SysReadFile(handle_, buffer, uint32_t(n), &got);
    *done = int32_t(got);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    return true;
}

// All or nothing: fewer than n bytes count as failure. A read through the handle may by then have
// filled part of the buffer and moved the position, so callers that care must seek back, as Peek16
// does.
bool DiskFile::Read(void* buffer, int32_t n) {
    if (n < 0) {
        lastError_.Format(kTextIllegalBlockSize, n);
        return false;
    }
    // Zero bytes succeed before any other check, even with a null buffer or a closed file.
    if (n == 0) return true;
    if (!buffer) return FailWith(kTextReadNull);
    if (!readable_) return FailWith(kTextReadDenied);
    if (inMemory_) {
        if (!memory_.Read(buffer, n)) return FailWith(kTextPastEnd);
        return true;
    }
    if (!handle_) return FailWith(kTextNotOpen);
    int32_t got = 0;
    if (!ReadFromHandle(buffer, n, &got)) return false;
    if (got != n) return FailWith(kTextPastEnd);
    return true;
}

// Accepts a short count, unlike Read: with 10 bytes left, a request for 64 returns 10 and the next
// one returns 0 with the past-end text. Asking for 0 bytes is an error here.
int32_t DiskFile::ReadSome(void* buffer, int32_t n) {
    if (n <= 0) {
        lastError_.Format(kTextIllegalBlockSize, n);
        return 0;
    }
    if (!buffer) return FailWith(kTextNullBlock), 0;
    if (!readable_) return FailWith(kTextReadDenied), 0;
    if (inMemory_) {
        int32_t got = memory_.ReadSome(buffer, n);
        if (got == 0) FailWith(kTextPastEnd);
        return got;
    }
    if (!handle_) return FailWith(kTextNotOpen), 0;
    int32_t got = 0;
    if (!ReadFromHandle(buffer, n, &got)) return 0;
    if (got == 0) FailWith(kTextPastEnd);
    return got;
}

bool DiskFile::WriteToHandle(const void* bytes, int32_t n) {
    const char* p = static_cast<const char*>(bytes);
    int32_t left = n;
    while (left > 0) {
        // Large blocks go out in pieces of at most kFileWritePiece bytes. If a later piece fails,
        // the earlier ones are already in the file and the position has moved.
        uint32_t piece = uint32_t(left) < kFileWritePiece ? uint32_t(left) : kFileWritePiece;
        uint32_t put = 0;
        uint32_t error = SysWriteFile(handle_, p, piece, &put);
        if (error != 0) {
            SetSystemErrorText(error);
            return false;
        }
        if (put != piece) return FailWith(kTextShortWrite);
        p += piece;
        left -= int32_t(piece);
    }
    // Flushes once after the last piece, not after each one, and its result does not affect the
    // return value.
    if (flushAfterWrite_) SysFlushFile(handle_);
    return true;
}

bool DiskFile::Write(const void* bytes, int32_t n) {
    if (n < 0) return FailWith(kTextIllegalWriteSize);
    if (n == 0) return true;
    if (!bytes) return FailWith(kTextNullBlock);
    if (!writable_) return FailWith(kTextWriteDenied);
    if (!handle_) return FailWith(kTextNotOpen);
    if (inMemory_) {
        if (!memory_.Write(bytes, n)) return FailWith(FileErrorText(kFileWriteFailed));
        // The image alone has changed so far; this mark makes Close write it to disk.
        modified_ = true;
        return true;
    }
    return WriteToHandle(bytes, n);
}

bool DiskFile::PeekByte(uint8_t& out) {
    if (inMemory_) return memory_.PeekByte(out);
    int64_t here = Position64();
    // Peeking is a real read followed by a seek back, so on a handle it needs read access. At the
    // end of the file nothing was consumed and no seek is needed.
    if (here < 0 || !Read(&out, 1)) return false;
    return Seek64(here);
}

bool DiskFile::Peek16(uint16_t& out) {
    if (inMemory_) return memory_.Peek16(out);
    int64_t here = Position64();
    uint8_t b[2];
    if (here < 0 || !Read(b, 2)) {
        // With a single byte left, the failed read has still moved the position by one, so it is
        // restored here too.
        if (here >= 0) Seek64(here);
        return false;
    }
    // The low byte comes first whatever the machine's byte order: bytes 0x34 0x12 give 0x1234.
    out = uint16_t(b[0] | (b[1] << 8));
    return Seek64(here);
}

uint8_t DiskFile::PeekByteValue() {
    uint8_t b = 0;
    // A failed peek and a real zero byte both give 0; use PeekByte where the difference matters.
    return PeekByte(b) ? b : 0;
}

int64_t DiskFile::Position64() const {
    if (inMemory_) return memory_.Position();
    if (!handle_) return -1;
    int64_t pos = -1;
    // Moving by 0 from the current position (origin 1) only reports where the handle stands.
    // Failure gives -1, which the callers test as a negative position.
    if (SysSeekFile(handle_, 0, 1, &pos) != 0) return -1;
    return pos;
}

// Narrows to 32 bits, so -1 survives but positions above 0x7FFFFFFF do not; use Position64 for
// large files.
int32_t DiskFile::Position() const { return int32_t(Position64()); }

bool DiskFile::Seek64(int64_t offset) {
    // The upper bound is tested before narrowing, since a larger offset would turn into a
    // different 32-bit one.
    if (inMemory_) return offset <= 0x7FFFFFFF && memory_.Seek(int32_t(offset));
    if (!handle_) return FailWith(kTextNotOpen);
    if (offset < 0) return false;
    // Origin 0 counts from the start of the file. The offset is not compared with the size here;
    // that is what Seek adds.
    uint32_t error = SysSeekFile(handle_, offset, 0, nullptr);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    return true;
}

bool DiskFile::Seek(int32_t offset) {
    // The stream contract: offsets beyond the size are refused.
    int64_t size = Size();
    if (offset < 0 || size < 0 || offset > size) return false;
    return Seek64(offset);
}

bool DiskFile::SeekRelative64(int64_t delta) {
    int64_t here = Position64();
    // Without the test, the -1 of a failed query would be added to delta as if it were a position.
    return here >= 0 && Seek64(here + delta);
}

// The distance counts backwards: with size 100, an offset of 10 goes to 90 and 0 goes to the end.
bool DiskFile::SeekFromEnd(int64_t offsetBack) {
    int64_t size = Size();
    return size >= 0 && Seek64(size - offsetBack);
}

bool DiskFile::HasMore() const {
    int64_t here = Position64();
    // A closed file gives false through the first test, and a failed size query through the
    // second, because no valid position is below -1.
    return here >= 0 && here < Size();
}

int64_t DiskFile::Size() const {
    // While loaded, the size is that of the image, which may differ from the file on disk until
    // Close writes it back.
    if (inMemory_) return memory_.Buffer().Length();
    if (!handle_) return -1;
    int64_t size = -1;
    if (SysFileSize(handle_, &size) != 0) return -1;
    return size;
}

bool DiskFile::SetEndOfFile() {
    if (inMemory_) {
        // The current position becomes the new length, just as the system call does for a handle.
        memory_.Buffer().SetLength(memory_.Position());
        modified_ = true;
        return true;
    }
    if (!handle_) return FailWith(kTextNotOpen);
    uint32_t error = SysSetEndOfFile(handle_);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    return true;
}

bool DiskFile::Flush() {
    if (!handle_) return FailWith(kTextNotOpen);
    // Works on the handle only; changes held in a memory image reach the file in Close, not here.
    uint32_t error = SysFlushFile(handle_);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    return true;
}

bool DiskFile::SetWriteStamp(const FileStamp& stamp, bool utc) {
    if (!handle_) return FailWith(kTextNotOpen);
    uint64_t t;
    // The stamp is converted before the file is touched, so an invalid one changes nothing and
    // reports an invalid parameter.
    if (!UtcFromFileStamp(stamp, utc, t)) return FailWith(FileErrorText(kFileInvalidParameter));
    uint32_t error = SysSetFileWriteTime(handle_, t);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    return true;
}

bool DiskFile::SetCreationAndWriteStamp(const FileStamp& stamp, bool utc) {
    if (!handle_) return FailWith(kTextNotOpen);
    uint64_t t;
    if (!UtcFromFileStamp(stamp, utc, t)) return FailWith(FileErrorText(kFileInvalidParameter));
    // Both times get the same value in one call.
    uint32_t error = SysSetFileCreationAndWriteTime(handle_, t);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    return true;
}

// Positions form a last-in, first-out stack, so pushes and pops must be paired. Close empties it.
bool DiskFile::PushPosition() {
    int64_t here = Position64();
    if (here < 0) return false;
    positions_.Add(here);
    return true;
}

bool DiskFile::PopPosition() {
    if (positions_.IsEmpty()) return false;
    int64_t saved = positions_[positions_.Count() - 1];
    // Removed before the seek, so an entry is used up even when the seek fails.
    positions_.RemoveLast();
    return Seek64(saved);
}

bool DiskFile::LoadIntoMemory() {
    if (!handle_) return FailWith(kTextNotOpen);
    // Loading twice keeps the present image with its changes and position; the file is not read
    // again.
    if (inMemory_) return true;
    int64_t size = Size();
    // The image's length is a 32-bit int, so 2147483644 bytes is the largest size accepted. The
    // size is checked before any narrowing cast.
    if (size < 0 || size >= 0x7FFFFFFF - 2) return FailWith(FileErrorText(kFileTooLarge));
    int64_t here = Position64();
    String& image = memory_.Buffer();
    image.Clear();
    if (size > 0) {
        image.SetExactLength(int32_t(size));
        int32_t got = 0;
        // inMemory_ is still false here, so Seek64 acts on the handle. A count below the size, as
        // when the file shrank meanwhile, is a failure, and the handle goes back to its old
        // position.
        if (!Seek64(0) || !ReadFromHandle(image.Data(), int32_t(size), &got) || got != size) {
            image.Clear();
            Seek64(here < 0 ? 0 : here);
            return FailWith(FileErrorText(kFileReadFailed));
        }
    }
    // The image takes over the handle's position, so loading does not disturb a caller in
    // mid-file; a position that is unknown or past the end becomes 0.
    memory_.Seek(here > 0 && here <= size ? int32_t(here) : 0);
    inMemory_ = true;
    modified_ = false;
    return true;
}

// Reads from the start wherever the position was and leaves it at the end, except that an empty
// file returns true at once with an empty text. On failure out is empty, never partly filled.
bool DiskFile::ReadAll(String& out) {
    out.Clear();
    int64_t size = Size();
    if (size < 0) return FailWith(kTextNotOpen);
    if (size >= 0x7FFFFFFF - 2) return FailWith(FileErrorText(kFileTooLarge));
    if (size == 0) return true;
    if (!Seek64(0)) return false;
    out.SetExactLength(int32_t(size));
    if (!Read(out.Data(), int32_t(size))) {
        out.Clear();
        return false;
    }
    return true;
}

bool DiskFile::ReadRange(int64_t offset, int32_t n, String& out) {
    out.Clear();
    if (n < 0) {
        lastError_.Format(kTextIllegalBlockSize, n);
        return false;
    }
    if (n == 0) return true;
    // The position is not restored: after success it stands just behind the range. A request for 0
    // bytes has already returned without moving it.
    if (!Seek64(offset)) return false;
    out.SetExactLength(n);
    if (!Read(out.Data(), n)) {
        out.Clear();
        return false;
    }
    return true;
}

// Puts the text on a line of its own: "abc" plus "def" becomes "abc\r\ndef", and a file already
// ending in \r\n gets no second break. An empty file gets just the text, and no break is added
// after it. A non-empty file must be readable as well as writable, because its tail is inspected.
bool DiskFile::AppendText(const String& text) {
    int64_t size = Size();
    if (size < 0) return FailWith(kTextNotOpen);
    if (size > 0) {
        char last[2] = {0, 0};
        // A one-byte file cannot end in \r\n, so only that byte is read and the break is added.
        int32_t tail = size >= 2 ? 2 : 1;
        if (!Seek64(size - tail) || !Read(last, tail)) return false;
        bool endsWithCrLf = tail == 2 && last[0] == '\r' && last[1] == '\n';
        // Sets the position to the end explicitly between the read and the write.
        if (!Seek64(size)) return false;
        if (!endsWithCrLf && !Write("\r\n", 2)) return false;
    }
    return Write(text.Data(), text.Length());
}

bool DiskFile::LockRange(int64_t offset, int64_t length) {
    if (!handle_) return FailWith(kTextNotOpen);
    uint32_t error = SysLockRange(handle_, offset, length);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    LockedRange range = {offset, length};
    // Recorded only once the system granted the lock, so Close releases just the ranges really
    // held.
    lockedRanges_.Add(range);
    return true;
}

bool DiskFile::UnlockRange(int64_t offset, int64_t length) {
    if (!handle_) return FailWith(kTextNotOpen);
    for (int32_t i = 0; i < lockedRanges_.Count(); ++i) {
        // Offset and length must both match a recorded lock; part of a range does not. One record
        // is removed per call, so a range recorded twice needs two calls. The system is asked even
        // when no record matched.
        if (lockedRanges_[i].offset == offset && lockedRanges_[i].length == length) {
            lockedRanges_.RemoveAt(i);
            break;
        }
    }
    uint32_t error = SysUnlockRange(handle_, offset, length);
    if (error != 0) {
        SetSystemErrorText(error);
        return false;
    }
    return true;
}

// Returns the name of a file that now exists on disk, so the caller owns it and must delete it; an
// empty result means none was made.
String TemporaryFileName(const String& folder, const String& extension, uint32_t options) {
    String where = folder.IsBlank() ? TemporaryFolder() : folder;
    char buffer[1024];
    if (!SysCreateTempFileName(where.Text(), kTempPrefix, buffer)) {
        if (options & kTempNoFallback) return String();
        // The fallback retries in the temporary folder and moves where along with it, so later
        // draws for the extension use the folder that worked.
        if (!SysCreateTempFileName(TemporaryFolder().Text(), kTempPrefix, buffer)) return String();
        where = TemporaryFolder();
    }
    String created(buffer);
    // Without an extension the name the system chose is final.
    if (extension.IsBlank()) return created;
    for (int attempt = 0; attempt < 100; ++attempt) {
        String renamed = ReplacePathExtension(created, extension);
        // Never replace a file that already has the new name: it isn't ours.
        if (MoveDiskFile(created, renamed, kMoveNoReplace)) return renamed;
        // The name with the extension is taken: draw another one.
        DeleteDiskFile(created, 0);
        if (!SysCreateTempFileName(where.Text(), kTempPrefix, buffer)) return String();
        created = buffer;
    }
    // After 100 taken names the last file drawn is returned under the name the system gave it, so
    // a caller cannot rely on the extension being there.
    return created;
}
