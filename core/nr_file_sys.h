// Host-system primitives beneath the file, folder and listing operations:
// handles, attributes, times, folders, directory search and the last-error
// word. Every primitive speaks in Win32 error codes, so the logic above it is
// the same for the Windows build (nr_file_sys_win32.cpp) and the native POSIX
// build (nr_file_sys_posix.cpp, which turns backslashes into slashes and
// errno values into the matching Win32 codes).
#pragma once

#include <stdint.h>

// Win32 error codes used by the file layer (same numbers as winerror.h).
const uint32_t kErrSuccess = 0;
const uint32_t kErrFileNotFound = 2;
const uint32_t kErrPathNotFound = 3;
const uint32_t kErrTooManyOpenFiles = 4;
const uint32_t kErrAccessDenied = 5;
const uint32_t kErrInvalidHandle = 6;
const uint32_t kErrNotReady = 21;
const uint32_t kErrSharingViolation = 32;
const uint32_t kErrBadNetName = 67;
const uint32_t kErrFileExists = 80;
const uint32_t kErrInvalidParameter = 87;
const uint32_t kErrCallNotImplemented = 120;
const uint32_t kErrInvalidName = 123;
const uint32_t kErrDirNotEmpty = 145;
const uint32_t kErrBusy = 170;
const uint32_t kErrAlreadyExists = 183;
const uint32_t kErrDirectory = 267;
const uint32_t kErrNoMoreFiles = 18;
const uint32_t kErrRequestAborted = 1235;

const uint32_t kInvalidFileAttributes = 0xFFFFFFFFu;
const uint32_t kAttrReadOnly = 0x1;
const uint32_t kAttrHidden = 0x2;
const uint32_t kAttrSystem = 0x4;
const uint32_t kAttrDirectory = 0x10;
const uint32_t kAttrNormal = 0x80;

// Access and sharing bits of SysOpenFile.
const uint32_t kSysAccessRead = 0x1;
const uint32_t kSysAccessWrite = 0x2;
const uint32_t kSysShareRead = 0x1;
const uint32_t kSysShareWrite = 0x2;

typedef void* SysHandle;

// The thread's last error word (GetLastError/SetLastError on Windows).
uint32_t SysLastError();
void SysSetLastError(uint32_t code);

void SysSleep(int milliseconds);

// Opens or creates a file; creation is 0 open-or-create, 1 open existing,
// 2 create new, 3 create or truncate. Returns 0 and the handle, or the error.
uint32_t SysOpenFile(const char* path, uint32_t access, uint32_t share, int creation,
                     uint32_t flagsAndAttributes, SysHandle* handle);
void SysCloseFile(SysHandle handle);
// Reads/writes at most n bytes; 0 or the error, with the count done.
uint32_t SysReadFile(SysHandle handle, void* buffer, uint32_t n, uint32_t* done);
uint32_t SysWriteFile(SysHandle handle, const void* buffer, uint32_t n, uint32_t* done);
// origin 0 start, 1 current, 2 end. Returns 0 or the error.
uint32_t SysSeekFile(SysHandle handle, int64_t offset, int origin, int64_t* newPosition);
uint32_t SysFileSize(SysHandle handle, int64_t* size);
uint32_t SysSetEndOfFile(SysHandle handle);
uint32_t SysFlushFile(SysHandle handle);
uint32_t SysLockRange(SysHandle handle, int64_t offset, int64_t length);
uint32_t SysUnlockRange(SysHandle handle, int64_t offset, int64_t length);
// Last-write time as 100 ns units since 1601, UTC.
uint32_t SysSetFileWriteTime(SysHandle handle, uint64_t utcFileTime);
// Creation and last-write time at once (POSIX keeps no creation time).
uint32_t SysSetFileCreationAndWriteTime(SysHandle handle, uint64_t utcFileTime);

uint32_t SysFileAttributes(const char* path);  // kInvalidFileAttributes when absent
bool SysSetFileAttributes(const char* path, uint32_t attributes);
bool SysDeleteFile(const char* path);
bool SysMoveFile(const char* from, const char* to);
// The system's own copy; false with the last error set when there is none.
bool SysCopyFile(const char* from, const char* to, bool failIfExists);
// MoveFileExA with MOVEFILE_DELAY_UNTIL_REBOOT (and MOVEFILE_REPLACE_EXISTING
// for a move; a null destination deletes), looked up at run time; false with
// ERROR_CALL_NOT_IMPLEMENTED when the system lacks it.
bool SysMoveFileAtRestart(const char* from, const char* toOrNull);
// Moves a file or folder to the recycle bin, silently; true on success.
bool SysRecycleFile(const char* path);
bool SysCreateDirectory(const char* path);
bool SysRemoveDirectory(const char* path);
bool SysSetCurrentDirectory(const char* path);
// Writes the current folder (zero-terminated) into buffer; its length or 0.
int SysCurrentDirectory(char* buffer, int capacity);

// Local time <-> UTC file times (100 ns units since 1601).
bool SysLocalToUtc(uint64_t local, uint64_t* utc);
bool SysUtcToLocal(uint64_t utc, uint64_t* local);

// One directory-search hit.
struct SysFindData {
    uint32_t attributes;
    int64_t size;
    uint64_t creationTime;   // UTC file times
    uint64_t lastAccessTime;
    uint64_t lastWriteTime;
    char name[260];
    char shortName[14];
};
typedef void* SysFindHandle;
// Starts a search for a wildcard pattern; null when nothing matches (last
// error set).
SysFindHandle SysFindFirst(const char* pattern, SysFindData* data);
bool SysFindNext(SysFindHandle find, SysFindData* data);
void SysFindClose(SysFindHandle find);

// Creates a new empty uniquely named file "<folder>\<prefix>XXXX.tmp" and
// writes its name into buffer (capacity at least 260). False when none.
bool SysCreateTempFileName(const char* folder, const char* prefix, char* buffer);
// The system temporary folder without a trailing separator ("" on failure).
int SysTempFolder(char* buffer, int capacity);

// The canonical full form of a path ("." and ".." resolved, repeated
// separators collapsed); its length, or 0 when the system can't give one.
int SysFullPath(const char* path, char* buffer, int capacity);

// The Windows folder ("" when there is none, as in the native build).
int SysWindowsFolder(char* buffer, int capacity);

// Dispatches up to `limit` pending window messages of this thread.
void SysPumpMessages(int limit);
