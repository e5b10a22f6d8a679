// Files: the DiskFile object (a byte stream over a system file handle with
// numbered open error codes and fixed English texts, optional in-memory
// use with write-back), whole-file load/save/compare/append, existence and
// in-use probes, attribute changes, file times, copy, move and delete (with
// the reboot-time fallbacks) and temporary file names.
// Names are 8-bit texts in the system code page; every operation refuses a
// blank name. Copy, move and delete answer true or false and leave the
// reason in the system's last error (FileLastError()).
#pragma once

#include <stdint.h>

#include "core/nr_filestamp.h"
#include "core/nr_stream.h"
#include "core/nr_string.h"
#include "core/nr_vector.h"

// --- Open error codes (FileErrorText gives their texts) ---
const int kFileOk = 0;
const int kFileUnknownError = 1;
const int kFileInvalidName = 2;
const int kFileNotFound = 3;
const int kFileDirectoryMissing = 4;
const int kFileLocked = 5;
const int kFileReadFailed = 6;
const int kFileWriteFailed = 7;
const int kFileTooManyOpen = 8;
const int kFileInvalidParameter = 9;
const int kFileAlreadyExists = 10;
const int kFileTooManyIndexed = 11;
const int kFileAccessDenied = 12;
const int kFileReadOnly = 13;
const int kFileCorrupted = 14;
const int kFileDeleteFailed = 15;
const int kFileTooLarge = 16;
const int kFileAborted = 17;
const int kFileDirectoryFailed = 18;
const int kFileBadNetworkPath = 19;
const int kFileNotReady = 20;

// The text of an open error code ("An unknown error occurred." for codes
// outside the table).
const char* FileErrorText(int code);
// The open error code of a system error; ERROR_ACCESS_DENIED becomes
// kFileReadOnly when opening for writing a file whose read-only attribute
// is set. The system's last error is left as it was.
int FileErrorFromSystem(uint32_t systemError, bool forWriting, const char* path);

// --- Open modes ---
const uint32_t kOpenOrCreate = 0x0;     // OPEN_ALWAYS
const uint32_t kOpenExisting = 0x1;     // OPEN_EXISTING
const uint32_t kOpenCreateNew = 0x2;    // CREATE_NEW
const uint32_t kOpenCreateAlways = 0x3; // CREATE_ALWAYS
const uint32_t kOpenCreationMask = 0x3;
const uint32_t kOpenNoRead = 0x8;
const uint32_t kOpenNoWrite = 0x10;
const uint32_t kOpenRequired = 0x20;     // failure is fatal
const uint32_t kOpenRetry = 0x40;        // one retry after 150 ms
const uint32_t kOpenInMemory = 0x80;     // load the contents after opening
const uint32_t kOpenShareRead = 0x100;
const uint32_t kOpenShareWrite = 0x200;
const uint32_t kOpenAppend = 0x400;      // position at the end
const uint32_t kOpenProbe = 0x800;       // close again right after opening
const uint32_t kOpenNoSharingRetry = 0x1000;
const uint32_t kOpenNamingMask = 0xE0000000u;
const uint32_t kOpenTempInTempFolder = 0x20000000u;   // name may be blank
const uint32_t kOpenTempInFolder = 0x40000000u;       // name is the folder
const uint32_t kOpenTempBesideName = 0x80000000u;     // in the name's folder
const uint32_t kOpenNameInTempFolder = 0xC0000000u;   // name inside the temp folder

// Flags-and-attributes words the library passes (FILE_ATTRIBUTE_NORMAL and
// FILE_FLAG_SEQUENTIAL_SCAN).
const uint32_t kFileAttributeNormal = 0x80;
const uint32_t kFileSequentialScan = 0x08000000;

// Attribute bits (the Win32 FILE_ATTRIBUTE_* values).
const uint32_t kFileAttributeReadOnly = 0x1;
const uint32_t kFileAttributeHidden = 0x2;
const uint32_t kFileAttributeSystem = 0x4;
const uint32_t kFileAttributeDirectory = 0x10;
const uint32_t kFileAttributesInvalid = 0xFFFFFFFFu;

// Largest piece handed to one system write call.
const uint32_t kFileWritePiece = 1048576;

class DiskFile : public InputStream, public OutputStream {
public:
    DiskFile();
    ~DiskFile() override;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    // Opens (closing first when open); returns an open error code. On
    // failure the last error text is the code's text.
    int Open(const String& name, uint32_t mode = kOpenOrCreate,
             uint32_t flagsAndAttributes = kFileAttributeNormal);
    // View, then write-back of a modified memory image, then the locked
    // ranges, then the handle. Closing a closed file does nothing.
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // InputStream
    bool Read(void* buffer, int32_t n) override;
    int32_t ReadSome(void* buffer, int32_t n) override;
    bool PeekByte(uint8_t& out) override;
    bool Peek16(uint16_t& out) override;
    uint8_t PeekByteValue() override;
    int32_t Position() const override;
    bool Seek(int32_t offset) override;
    bool HasMore() const override;
    // OutputStream
    bool Write(const void* bytes, int32_t n) override;

    int64_t Size() const;           // -1 when it can't be read
    int64_t Position64() const;
    bool Seek64(int64_t offset);
    bool SeekRelative64(int64_t delta);
    bool SeekFromEnd(int64_t offsetBack);
    bool SetEndOfFile();            // truncates at the position
    bool Flush();
    void SetFlushAfterWrite(bool on) { flushAfterWrite_ = on; }
    // Sets the last-write time from a local (utc false) or UTC stamp.
    bool SetWriteStamp(const FileStamp& stamp, bool utc = false);
    // The same for the creation time and the last-write time together.
    bool SetCreationAndWriteStamp(const FileStamp& stamp, bool utc = false);

    bool PushPosition();
    bool PopPosition();

    // Loads the whole file into the memory image (reads and writes then go
    // there; a modified image is written back at close).
    bool LoadIntoMemory();
    bool IsInMemory() const { return inMemory_; }

    bool ReadAll(String& out);
    bool ReadRange(int64_t offset, int32_t n, String& out);
    // Appends text, first ending the file with "\r\n" when it doesn't.
    bool AppendText(const String& text);

    bool LockRange(int64_t offset, int64_t length);
    bool UnlockRange(int64_t offset, int64_t length);

    const String& Path() const { return path_; }
    const String& LastErrorText() const { return lastError_; }

    bool CanRead() const { return readable_; }
    bool CanWrite() const { return writable_; }

private:
    struct LockedRange {
        int64_t offset;
        int64_t length;
    };

    int OpenOnce(uint32_t mode, uint32_t flagsAndAttributes);
    bool MakeOpenPath(const String& name, uint32_t mode);
    bool WriteToHandle(const void* bytes, int32_t n);
    bool ReadFromHandle(void* buffer, int32_t n, int32_t* done);
    void SetSystemErrorText(uint32_t error);
    bool FailWith(const char* text);

    void* handle_;
    String path_;
    Vector<int64_t> positions_;
    MemoryStream memory_;
    String lastError_;
    Vector<LockedRange> lockedRanges_;
    bool inMemory_;
    bool modified_;
    bool flushAfterWrite_;
    bool readable_;
    bool writable_;
    bool openedReadable_;
    bool openedWritable_;
};

// --- Whole-file operations ---
// Reads a whole file: kFileInvalidName, kFileTooLarge (2 GiB or more),
// kFileReadFailed (short read) or the open's code.
int LoadFile(const String& name, String& contents);
// Creates or truncates the file and writes the bytes (kFileWriteFailed).
int SaveFile(const String& name, const void* bytes, int32_t n);
int SaveFile(const String& name, const String& contents);
// True when the file exists with exactly these n bytes.
bool CompareFile(const String& name, const void* bytes, int32_t n);

// AppendWhenFree options.
const uint32_t kAppendEnsureLineEnd = 0x1;  // end the file with "\r\n" first
const uint32_t kAppendNoRetry = 0x2;        // give up after the first failure
const uint32_t kAppendExistingOnly = 0x4;   // never create the file
// Appends text once no other program holds the file (up to 100 tries 10 ms
// apart). A header is written into an empty file first; a file larger than
// a non-zero size limit is left alone (and the call counts as done).
bool AppendWhenFree(const String& name, const String& text, uint32_t options = 0,
                    int64_t sizeLimit = 0, const char* header = nullptr);

// --- Probes ---
// Opens with no access, sharing everything: codes 0, 5 and 12 mean "exists".
bool FileExists(const String& name);
// Opens for reading and writing, sharing everything: code 5 means "in use".
bool FileInUse(const String& name);
// Changes into the folder (and back); access denied counts as existing.
bool DirectoryExists(const String& path);
// The system attribute word, 0xFFFFFFFF when absent.
uint32_t FileAttributesOf(const String& name);
bool IsFileReadOnly(const String& name);

// --- Attributes (each writes only when something changes) ---
bool SetFileReadOnly(const String& name, bool on);
bool ClearFileAttributes(const String& name, uint32_t mask);
bool SetFileAttributesMasked(const String& name, uint32_t values, uint32_t mask);

// --- File times ---
// Sets the last-write time (opened existing, sharing everything).
bool SetFileWriteStamp(const String& name, const FileStamp& stamp, bool utc = false);

// --- Copy ---
const uint32_t kCopyFailIfExists = 0x1;
const uint32_t kCopyCreateFolder = 0x2;
const uint32_t kCopyRetry = 0x4;            // up to 10 tries 100 ms apart
const uint32_t kCopyIntoFolder = 0x20;      // destination is a folder
const uint32_t kCopyUniqueName = 0x40;      // raise a number until free
const uint32_t kCopyOwn = 0x80;             // the library's own block copy
const uint32_t kCopyRefuseNonEmpty = 0x100; // refuse an existing non-empty destination
bool CopyDiskFile(const String& source, const String& destination, uint32_t options = 0);

// --- Move ---
const uint32_t kMoveReplace = 0x1;          // destination must exist; replaced
const uint32_t kMoveNoReplace = 0x2;        // fail when the destination exists
const uint32_t kMoveCreateFolder = 0x4;
const uint32_t kMoveAtRestart = 0x8;        // success leaves ERROR_BUSY
const uint32_t kMoveRefuseReadOnly = 0x40;
const uint32_t kMoveIntoFolder = 0x80;
const uint32_t kMoveByCopy = 0x100;         // own copy, then delete the source
bool MoveDiskFile(const String& source, const String& destination, uint32_t options = 0);

// --- Delete ---
const uint32_t kDeleteKeepReadOnly = 0x1;
const uint32_t kDeleteAtRestart = 0x2;
const uint32_t kDeleteRestartFallback = 0x10;
const uint32_t kDeleteToRecycleBin = 0x80;
const uint32_t kDeleteOnlyIfEmpty = 0x100;
bool DeleteDiskFile(const String& name, uint32_t options = 0);

// Schedules operations for the next restart (NT: the pending-operations
// list of MoveFileExA; 9x, or when that is refused and wininit.exe exists:
// the "[rename]" section of wininit.ini). A null destination deletes.
bool ScheduleRestartOperation(const String& source, const String* destination);
// Adds "name=value" as the first line of wininit.ini's "[rename]" section
// in the Windows folder; true when the file was rewritten.
bool AddWininitEntry(const String& name, const String& value);
// The same on a text (the rewrite of the file's contents).
void InsertWininitEntry(String& text, const String& name, const String& value);

// --- Temporary names ---
// Creates a new empty file "NRT....tmp" in the folder (the temp folder when
// blank) and returns its name, the extension replaced when one is given.
// Option 1: no fallback to the temp folder; empty result when none.
const uint32_t kTempNoFallback = 0x1;
String TemporaryFileName(const String& folder = String(), const String& extension = String(),
                         uint32_t options = 0);
// The system temporary folder without a trailing backslash ("c:\temp" when
// the system gives none).
String TemporaryFolder();
// The next free name by raising (or adding "2" to) the number at the end of
// the name part: file09.txt, file10.txt, ...
String UniqueFileName(const String& name);

// The thread's last system error (what copy, move and delete leave).
uint32_t FileLastError();
void SetFileLastError(uint32_t code);
