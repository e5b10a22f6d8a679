// Win32 side of the file-layer primitives: thin wrappers over the ANSI
// kernel functions, each leaving the system's last error in place.
#include "core/nr_file_sys.h"

#include <string.h>
#include <windows.h>
#include <shellapi.h>

namespace {

// Widened before the shift, because shifting a 32-bit value by 32 is undefined. High 1 and low 5
// give 4294967301.
uint64_t FromFileTime(const FILETIME& t) {
    return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME ToFileTime(uint64_t v) {
    FILETIME t;
    t.dwLowDateTime = DWORD(v);
    t.dwHighDateTime = DWORD(v >> 32);
    return t;
}

// Turns the system's record into the portable one for both search calls. The name arrays have the
// same sizes on both sides, 260 and 14, and the last byte of each is forced to zero.
void FillFindData(const WIN32_FIND_DATAA& w, SysFindData* data) {
    data->attributes = w.dwFileAttributes;
    data->size = (int64_t(w.nFileSizeHigh) << 32) | w.nFileSizeLow;
    data->creationTime = FromFileTime(w.ftCreationTime);
    data->lastAccessTime = FromFileTime(w.ftLastAccessTime);
    data->lastWriteTime = FromFileTime(w.ftLastWriteTime);
    memcpy(data->name, w.cFileName, sizeof(data->name));
    data->name[sizeof(data->name) - 1] = 0;
    memcpy(data->shortName, w.cAlternateFileName, sizeof(data->shortName));
    data->shortName[sizeof(data->shortName) - 1] = 0;
}

// The argument is a finished system call, so GetLastError still holds that call's code.
uint32_t ErrorOrSuccess(BOOL ok) { return ok ? 0 : GetLastError(); }

}  // namespace

// The word belongs to Windows and later system calls may change it, so read it right after the
// failure.
uint32_t SysLastError() { return GetLastError(); }
void SysSetLastError(uint32_t code) { SetLastError(code); }
void SysSleep(int milliseconds) { Sleep(DWORD(milliseconds)); }

uint32_t SysOpenFile(const char* path, uint32_t access, uint32_t share, int creation,
                     uint32_t flagsAndAttributes, SysHandle* handle) {
    // Indexed by the creation argument; the mask keeps the index within the four entries, so 5
    // would act as 1.
    static const DWORD kCreation[4] = {OPEN_ALWAYS, OPEN_EXISTING, CREATE_NEW, CREATE_ALWAYS};
    DWORD desired = 0;
    if (access & kSysAccessRead) desired |= GENERIC_READ;
    if (access & kSysAccessWrite) desired |= GENERIC_WRITE;
    // With no share bits the open is exclusive, and other attempts to open the file fail with a
    // sharing violation while the handle lives.
    DWORD shareMode = 0;
    if (share & kSysShareRead) shareMode |= FILE_SHARE_READ;
    if (share & kSysShareWrite) shareMode |= FILE_SHARE_WRITE;
    HANDLE h = CreateFileA(path, desired, shareMode, nullptr, kCreation[creation & 3],
                           flagsAndAttributes, nullptr);
    // CreateFileA marks failure with -1, not null. It is turned into null so that callers can test
    // the handle the same way in both builds.
    if (h == INVALID_HANDLE_VALUE) {
        *handle = nullptr;
        return GetLastError();
    }
    *handle = h;
    return 0;
}

void SysCloseFile(SysHandle handle) { CloseHandle(handle); }

// Without an overlapped structure the read starts at the current position and moves it on. At the
// end of a file it succeeds with a count of 0.
uint32_t SysReadFile(SysHandle handle, void* buffer, uint32_t n, uint32_t* done) {
    DWORD got = 0;
    BOOL ok = ReadFile(handle, buffer, n, &got, nullptr);
    *done = got;
    return ErrorOrSuccess(ok);
}

uint32_t SysWriteFile(SysHandle handle, const void* buffer, uint32_t n, uint32_t* done) {
    DWORD put = 0;
    BOOL ok = WriteFile(handle, buffer, n, &put, nullptr);
    *done = put;
    return ErrorOrSuccess(ok);
}

uint32_t SysSeekFile(SysHandle handle, int64_t offset, int origin, int64_t* newPosition) {
    static const DWORD kOrigin[3] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    // Goes in as the upper half of the offset and comes back as the upper half of the new
    // position. The signed shift keeps negative offsets: -1 splits into -1 and 0xFFFFFFFF.
    LONG high = LONG(offset >> 32);
    // 0xFFFFFFFF is both the failure mark and a valid lower half. Clearing the error first settles
    // it: at position 8589934591 the low half is 0xFFFFFFFF, but the error stays 0.
    SetLastError(0);
    DWORD low = SetFilePointer(handle, LONG(uint32_t(offset)), &high, kOrigin[origin]);
    if (low == INVALID_SET_FILE_POINTER && GetLastError() != 0) return GetLastError();
    if (newPosition) *newPosition = (int64_t(high) << 32) | low;
    return 0;
}

uint32_t SysFileSize(SysHandle handle, int64_t* size) {
    DWORD high = 0;
    // The same ambiguity as in SysSeekFile: a file of 4294967295 bytes returns the failure mark
    // without an error.
    SetLastError(0);
    DWORD low = GetFileSize(handle, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != 0) return GetLastError();
    *size = (int64_t(high) << 32) | low;
    return 0;
}

uint32_t SysSetEndOfFile(SysHandle handle) { return ErrorOrSuccess(SetEndOfFile(handle)); }
uint32_t SysFlushFile(SysHandle handle) { return ErrorOrSuccess(FlushFileBuffers(handle)); }

// LockFile doesn't wait; if another holder has part of the range, it fails at once. Offset and
// length are passed as 32-bit halves.
uint32_t SysLockRange(SysHandle handle, int64_t offset, int64_t length) {
    return ErrorOrSuccess(LockFile(handle, DWORD(offset), DWORD(uint64_t(offset) >> 32),
                                   DWORD(length), DWORD(uint64_t(length) >> 32)));
}

// The range must be exactly one that was locked before; part of it can't be released alone.
uint32_t SysUnlockRange(SysHandle handle, int64_t offset, int64_t length) {
    return ErrorOrSuccess(UnlockFile(handle, DWORD(offset), DWORD(uint64_t(offset) >> 32),
                                     DWORD(length), DWORD(uint64_t(length) >> 32)));
}

uint32_t SysSetFileWriteTime(SysHandle handle, uint64_t utcFileTime) {
    FILETIME t = ToFileTime(utcFileTime);
    // A null time leaves that stamp as it is, here creation and last access.
    return ErrorOrSuccess(SetFileTime(handle, nullptr, nullptr, &t));
}

uint32_t SysSetFileCreationAndWriteTime(SysHandle handle, uint64_t utcFileTime) {
    FILETIME t = ToFileTime(utcFileTime);
    return ErrorOrSuccess(SetFileTime(handle, &t, nullptr, &t));
}

// The system's failure value is the same 0xFFFFFFFF as kInvalidFileAttributes, so it passes
// through untranslated.
uint32_t SysFileAttributes(const char* path) { return GetFileAttributesA(path); }
bool SysSetFileAttributes(const char* path, uint32_t attributes) {
    return SetFileAttributesA(path, attributes) != 0;
}
bool SysDeleteFile(const char* path) { return DeleteFileA(path) != 0; }
// Fails when the target already exists; the POSIX side tests for that itself to behave alike.
bool SysMoveFile(const char* from, const char* to) { return MoveFileA(from, to) != 0; }
bool SysCopyFile(const char* from, const char* to, bool failIfExists) {
    return CopyFileA(from, to, failIfExists) != 0;
}
bool SysMoveFileAtRestart(const char* from, const char* toOrNull) {
    typedef BOOL(WINAPI * MoveFileExFunction)(LPCSTR, LPCSTR, DWORD);
    // Looked up on the first call and kept for later ones. Fetching it by name lets the program
    // load on a system whose kernel32 lacks it.
    static MoveFileExFunction moveFileEx = reinterpret_cast<MoveFileExFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "MoveFileExA")));
    if (!moveFileEx) {
        SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    // The system merely records the request, so a true result means it is scheduled; the file
    // stays in place until the restart.
    DWORD flags = MOVEFILE_DELAY_UNTIL_REBOOT;
    if (toOrNull) flags |= MOVEFILE_REPLACE_EXISTING;
    return moveFileEx(from, toOrNull, flags) != 0;
}

bool SysRecycleFile(const char* path) {
    // The shell wants a list of names ending in an empty one.
    size_t n = strlen(path);
    // Two bytes beyond the name, zeroed by the heap, end the name and then the list: "a.txt" takes
    // 7 bytes.
    char* list = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n + 2));
    if (!list) return false;
    memcpy(list, path, n);
    SHFILEOPSTRUCTA op;
    memset(&op, 0, sizeof(op));
    op.wFunc = FO_DELETE;
    op.pFrom = list;
    // FOF_ALLOWUNDO is what sends the file to the recycle bin instead of deleting it outright. The
    // other flags suppress the progress, confirmation and error windows.
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_ALLOWUNDO | FOF_NOERRORUI;
    int result = SHFileOperationA(&op);
    // op.pFrom points into this block, so it can be freed only once the shell call has returned.
    HeapFree(GetProcessHeap(), 0, list);
    return result == 0;
}

bool SysCreateDirectory(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }
bool SysRemoveDirectory(const char* path) { return RemoveDirectoryA(path) != 0; }
bool SysSetCurrentDirectory(const char* path) { return SetCurrentDirectoryA(path) != 0; }

int SysCurrentDirectory(char* buffer, int capacity) {
    DWORD n = GetCurrentDirectoryA(DWORD(capacity), buffer);
    // On success the length excludes the terminator; for a buffer that is too small it is the size
    // needed, terminator included. "C:\data" with capacity 7 returns 8 and is refused; capacity 8
    // returns 7.
    if (n == 0 || int(n) >= capacity) {
        if (capacity > 0) buffer[0] = 0;
        return 0;
    }
    return int(n);
}

bool SysLocalToUtc(uint64_t local, uint64_t* utc) {
    // TzSpecificLocalTimeToSystemTime applies the daylight rule of the date
    // itself; LocalFileTimeToFileTime (the older road) uses today's bias.
    typedef BOOL(WINAPI * TzToSystem)(void*, const SYSTEMTIME*, SYSTEMTIME*);
    // Null on systems without the function, which then use the older conversion at the end. It is
    // looked up once.
    static TzToSystem tzToSystem = reinterpret_cast<TzToSystem>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "TzSpecificLocalTimeToSystemTime")));
    FILETIME in = ToFileTime(local);
    if (tzToSystem) {
        SYSTEMTIME localTime, systemTime;
        FILETIME out;
        // The null zone means the system's current one. A failure in one of the three steps drops
        // through to the older conversion. SYSTEMTIME counts in milliseconds, so finer ticks are
        // not carried this way.
        if (FileTimeToSystemTime(&in, &localTime) &&
            tzToSystem(nullptr, &localTime, &systemTime) &&
            SystemTimeToFileTime(&systemTime, &out)) {
            *utc = FromFileTime(out);
            return true;
        }
    }
    FILETIME out;
    if (!LocalFileTimeToFileTime(&in, &out)) return false;
    *utc = FromFileTime(out);
    return true;
}

bool SysUtcToLocal(uint64_t utc, uint64_t* local) {
    FILETIME in = ToFileTime(utc), out;
    if (!FileTimeToLocalFileTime(&in, &out)) return false;
    *local = FromFileTime(out);
    return true;
}

// The handle is the system's own and goes back through SysFindClose. When nothing matches, data is
// left untouched.
SysFindHandle SysFindFirst(const char* pattern, SysFindData* data) {
    WIN32_FIND_DATAA w;
    HANDLE h = FindFirstFileA(pattern, &w);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    FillFindData(w, data);
    return h;
}

// At the end of the search the last error is "no more files", which tells it from a real failure.
bool SysFindNext(SysFindHandle find, SysFindData* data) {
    WIN32_FIND_DATAA w;
    if (!FindNextFileA(find, &w)) return false;
    FillFindData(w, data);
    return true;
}

void SysFindClose(SysFindHandle find) { FindClose(find); }

bool SysCreateTempFileName(const char* folder, const char* prefix, char* buffer) {
    // The 0 makes the system choose a unique number and create the file; with another number it
    // would only build the name. At most three characters of the prefix are used.
    return GetTempFileNameA(folder, prefix, 0, buffer) != 0;
}

int SysTempFolder(char* buffer, int capacity) {
    DWORD n = GetTempPathA(DWORD(capacity), buffer);
    if (n == 0 || int(n) >= capacity) {
        buffer[0] = 0;
        return 0;
    }
    // Drop the trailing backslash, but keep a drive root whole ("C:\\").
    if (n > 1 && buffer[n - 1] == '\\' && buffer[n - 2] != ':') buffer[--n] = 0;
    return int(n);
}

int SysFullPath(const char* path, char* buffer, int capacity) {
    // Works on the text and the current folder alone, so the path need not exist.
    DWORD n = GetFullPathNameA(path, DWORD(capacity), buffer, nullptr);
    if (n == 0 || int(n) >= capacity) {
        if (capacity > 0) buffer[0] = 0;
        return 0;
    }
    return int(n);
}

int SysWindowsFolder(char* buffer, int capacity) {
    UINT n = GetWindowsDirectoryA(buffer, UINT(capacity));
    if (n == 0 || int(n) >= capacity) {
        buffer[0] = 0;
        return 0;
    }
    return int(n);
}

void SysPumpMessages(int limit) {
    MSG msg;
    // Stops at an empty queue or at the limit, so a steady flow of messages can't hold the caller
    // here. Window procedures run inside this call and may re-enter the program.
    for (int i = 0; i < limit && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
