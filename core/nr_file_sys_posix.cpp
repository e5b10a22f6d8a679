// POSIX side of the file-layer primitives, so that the portable logic above
// them runs natively: backslashes in paths become slashes, errno values
// become the matching Win32 codes, and sharing is not enforced (POSIX has no
// mandatory sharing modes).
#include "core/nr_file_sys.h"

#include <dirent.h>
#include <limits.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

// The counterpart of the Win32 last-error word, one per thread so that threads don't overwrite
// each other's code. Failing primitives set it through Fail, FailForPath or directly; success
// doesn't reset it, so it means something only right after a reported failure.
thread_local uint32_t tLastError = 0;

// Seconds between 1601-01-01 and 1970-01-01.
const uint64_t kEpochDifference = 11644473600ull;
const uint64_t kTicksPerSecond = 10000000ull;

// A stack copy of a path with its backslashes turned, so "data\log.txt" becomes "data/log.txt".
// Null gives an empty string. The text is writable because SysFindFirst cuts it in place.
struct NativePath {
    char text[4096];
    explicit NativePath(const char* path) {
        size_t i = 0;
        for (; path && path[i] && i + 1 < sizeof(text); ++i) text[i] = path[i] == '\\' ? '/' : path[i];
        text[i] = 0;
    }
};

// Several errno values share one code, so the mapping can't be reversed. ENOENT becomes "file not
// found" here; telling it from "path not found" needs the path and is left to FailForPath.
uint32_t FromErrno(int e) {
    switch (e) {
        case ENOENT: return kErrFileNotFound;
        case ENOTDIR: return kErrPathNotFound;
        case EMFILE:
        case ENFILE: return kErrTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return kErrAccessDenied;
        case EBUSY:
        case ETXTBSY: return kErrSharingViolation;
        case EEXIST: return kErrFileExists;
        case EINVAL: return kErrInvalidParameter;
        case ENAMETOOLONG: return kErrInvalidName;
        case ENOTEMPTY: return kErrDirNotEmpty;
        default: return 1;  // ERROR_INVALID_FUNCTION: "something else"
    }
}

// Must run straight after the failing call, before another library call can change errno. The code
// is also returned, so status functions can pass it on directly.
uint32_t Fail() {
    tLastError = FromErrno(errno);
    return tLastError;
}

// A missing parent folder is "path not found", as on Windows.
uint32_t FailForPath(const char* nativePath) {
    // Kept aside because the stat of the parent below may overwrite errno.
    int e = errno;
    if (e == ENOENT) {
        char parent[4096];
        snprintf(parent, sizeof(parent), "%s", nativePath);
        char* slash = strrchr(parent, '/');
        // Without a slash the parent is the current folder, and with the slash in first place it
        // is the root; neither is checked. For "a/b/c.txt" the folder "a/b" is: missing gives code
        // 3, present gives 2.
        if (slash && slash != parent) {
            *slash = 0;
            struct stat st;
            if (stat(parent, &st) != 0) return tLastError = kErrPathNotFound;
        }
    }
    // Fail reads errno, so the original value has to be put back first.
    errno = e;
    return Fail();
}

// Shifts the epoch from 1970 to 1601 and counts in 100 ns ticks. One second and 1500 ns after the
// 1970 epoch gives 116444736010000015.
uint64_t ToFileTime(const struct timespec& t) {
    return (uint64_t(t.tv_sec) + kEpochDifference) * kTicksPerSecond + uint64_t(t.tv_nsec) / 100;
}

// A handle holds the descriptor plus one, so descriptor 0 doesn't look like a null handle;
// descriptor 3 travels as 4. SysOpenFile adds the one that is taken off here.
int Fd(SysHandle handle) { return int(reinterpret_cast<intptr_t>(handle)) - 1; }

// An open search, allocated by SysFindFirst and released by SysFindClose. The folder is kept
// because readdir yields bare names, which need it in front before lstat can find them.
struct FindState {
    DIR* dir;
    char folder[4096];
    char mask[4096];
};

// Reads on from where the directory stream stands until an entry fits, so the first and later hits
// share one path. The data is written only on a hit. "." and ".." are matched like other names, so
// "*" returns them.
bool NextMatch(FindState* state, SysFindData* data) {
    while (struct dirent* entry = readdir(state->dir)) {
        // With the mask "*.*", "Makefile" fails fnmatch for want of a dot, but the comparison
        // below lets it through.
        if (fnmatch(state->mask, entry->d_name, 0) != 0) {
            // "*.*" matches names without a dot too, as on Windows.
            if (strcmp(state->mask, "*.*") != 0) continue;
        }
        char full[8192];
        snprintf(full, sizeof(full), "%s/%s", state->folder, entry->d_name);
        struct stat st;
        // lstat describes a symbolic link itself, not its target. An entry that vanished since
        // readdir is skipped instead of ending the search.
        if (lstat(full, &st) != 0) continue;
        data->attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : 0;
        if (!(st.st_mode & S_IWUSR)) data->attributes |= kAttrReadOnly;
        // The normal attribute stands alone, for when no other bit is set: a writable file gives
        // 0x80, a read-only folder 0x11.
        if (data->attributes == 0) data->attributes = kAttrNormal;
        data->size = S_ISDIR(st.st_mode) ? 0 : int64_t(st.st_size);
        // The inode's status-change time stands in for the creation time.
        data->creationTime = ToFileTime(st.st_ctim);
        data->lastAccessTime = ToFileTime(st.st_atim);
        data->lastWriteTime = ToFileTime(st.st_mtim);
        snprintf(data->name, sizeof(data->name), "%s", entry->d_name);
        data->shortName[0] = 0;
        return true;
    }
    tLastError = kErrNoMoreFiles;
    return false;
}

}  // namespace

uint32_t SysLastError() { return tLastError; }
void SysSetLastError(uint32_t code) { tLastError = code; }

void SysSleep(int milliseconds) {
    struct timespec t = {milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// The share and flagsAndAttributes arguments have no effect here. The handle stays null unless the
// open succeeds.
uint32_t SysOpenFile(const char* path, uint32_t access, uint32_t share, int creation,
                     uint32_t flagsAndAttributes, SysHandle* handle) {
    NativePath p(path);
    *handle = nullptr;
    int flags = (access & kSysAccessWrite) ? ((access & kSysAccessRead) ? O_RDWR : O_WRONLY) : O_RDONLY;
    static const int kCreation[4] = {O_CREAT, 0, O_CREAT | O_EXCL, O_CREAT | O_TRUNC};
    flags |= kCreation[creation & 3];
    // Truncating through a read-only descriptor is undefined in POSIX, so create-or-truncate
    // without write access is opened for reading and writing.
    if ((creation & 3) == 3 && !(access & kSysAccessWrite)) flags = (flags & ~O_RDONLY) | O_RDWR;
    struct stat st;
    // A read-only open of a folder would succeed on POSIX, so folders are turned away first with
    // the code Windows gives.
    if (stat(p.text, &st) == 0 && S_ISDIR(st.st_mode)) return tLastError = kErrAccessDenied;
    int fd = open(p.text, flags | O_CLOEXEC, 0666);
    if (fd < 0) return FailForPath(p.text);
    *handle = reinterpret_cast<SysHandle>(intptr_t(fd) + 1);
    return 0;
}

void SysCloseFile(SysHandle handle) { close(Fd(handle)); }

// End of file isn't an error: the result is 0 with a count of 0. A short read is also a success,
// so callers must look at the count.
uint32_t SysReadFile(SysHandle handle, void* buffer, uint32_t n, uint32_t* done) {
    ssize_t got = read(Fd(handle), buffer, n);
    *done = got > 0 ? uint32_t(got) : 0;
    return got < 0 ? Fail() : 0;
}

// Fewer bytes than asked for may be written with a result of 0; the count tells how many.
uint32_t SysWriteFile(SysHandle handle, const void* buffer, uint32_t n, uint32_t* done) {
    ssize_t put = write(Fd(handle), buffer, n);
    *done = put > 0 ? uint32_t(put) : 0;
    return put < 0 ? Fail() : 0;
}

// The origin indexes the table unchecked and must be 0, 1 or 2. A null newPosition is allowed.
uint32_t SysSeekFile(SysHandle handle, int64_t offset, int origin, int64_t* newPosition) {
    static const int kOrigin[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t r = lseek(Fd(handle), off_t(offset), kOrigin[origin]);
    if (r < 0) return Fail();
    if (newPosition) *newPosition = int64_t(r);
    return 0;
}

uint32_t SysFileSize(SysHandle handle, int64_t* size) {
    struct stat st;
    if (fstat(Fd(handle), &st) != 0) return Fail();
    *size = int64_t(st.st_size);
    return 0;
}

// Cuts or extends the file at the current position, so the caller seeks first: after a seek to 100
// the file is 100 bytes long.
uint32_t SysSetEndOfFile(SysHandle handle) {
    off_t here = lseek(Fd(handle), 0, SEEK_CUR);
    if (here < 0 || ftruncate(Fd(handle), here) != 0) return Fail();
    return 0;
}

uint32_t SysFlushFile(SysHandle handle) { return fsync(Fd(handle)) == 0 ? 0 : Fail(); }
uint32_t SysLockRange(SysHandle, int64_t, int64_t) { return 0; }
uint32_t SysUnlockRange(SysHandle, int64_t, int64_t) { return 0; }

uint32_t SysSetFileWriteTime(SysHandle handle, uint64_t utcFileTime) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Tells futimens to leave the access time alone.
    times[0].tv_nsec = UTIME_OMIT;
    // Undoes ToFileTime: 116444736000000015 gives second 0 here and 1500 ns below.
    times[1].tv_sec = time_t(utcFileTime / kTicksPerSecond - kEpochDifference);
    times[1].tv_nsec = long(utcFileTime % kTicksPerSecond) * 100;
    return futimens(Fd(handle), times) == 0 ? 0 : Fail();
}

uint32_t SysSetFileCreationAndWriteTime(SysHandle handle, uint64_t utcFileTime) {
    return SysSetFileWriteTime(handle, utcFileTime);
}

// Follows symbolic links, unlike the search. The result is never 0, since a plain writable file
// reports the normal attribute.
uint32_t SysFileAttributes(const char* path) {
    NativePath p(path);
    struct stat st;
    if (stat(p.text, &st) != 0) {
        FailForPath(p.text);
        return kInvalidFileAttributes;
    }
    uint32_t a = S_ISDIR(st.st_mode) ? kAttrDirectory : 0;
    if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
    return a ? a : kAttrNormal;
}

bool SysSetFileAttributes(const char* path, uint32_t attributes) {
    NativePath p(path);
    struct stat st;
    if (stat(p.text, &st) != 0) return FailForPath(p.text), false;
    mode_t mode = st.st_mode & 07777;
    // Only the read-only bit is honoured. Setting it strips write permission from owner, group and
    // others, while clearing it gives write back to the owner alone: 0666 becomes 0444, then 0644.
    mode = (attributes & kAttrReadOnly) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
    return chmod(p.text, mode) == 0 || (Fail(), false);
}

bool SysDeleteFile(const char* path) {
    NativePath p(path);
    struct stat st;
    // A path that stat can't find passes both checks, and unlink then supplies the error.
    if (stat(p.text, &st) == 0 && S_ISDIR(st.st_mode)) return tLastError = kErrAccessDenied, false;
    // Windows refuses to delete a read-only file.
    if (stat(p.text, &st) == 0 && !(st.st_mode & S_IWUSR)) return tLastError = kErrAccessDenied, false;
    return unlink(p.text) == 0 || (FailForPath(p.text), false);
}

bool SysMoveFile(const char* from, const char* to) {
    NativePath a(from), b(to);
    struct stat st;
    // rename would silently replace an existing target, so that case is refused first. Identical
    // paths skip the test, as the target is then the source itself.
    if (strcmp(a.text, b.text) != 0 && stat(b.text, &st) == 0) return tLastError = kErrAlreadyExists, false;
    return rename(a.text, b.text) == 0 || (FailForPath(a.text), false);
}

bool SysCopyFile(const char*, const char*, bool) {
    tLastError = kErrCallNotImplemented;
    return false;
}

bool SysMoveFileAtRestart(const char*, const char*) {
    tLastError = kErrCallNotImplemented;
    return false;
}

bool SysRecycleFile(const char*) {
    tLastError = kErrCallNotImplemented;
    return false;
}

bool SysCreateDirectory(const char* path) {
    NativePath p(path);
    if (mkdir(p.text, 0777) == 0) return true;
    // FromErrno would turn EEXIST into code 80, the one for files; an existing folder is reported
    // as 183.
    if (errno == EEXIST) return tLastError = kErrAlreadyExists, false;
    FailForPath(p.text);
    return false;
}

bool SysRemoveDirectory(const char* path) {
    NativePath p(path);
    return rmdir(p.text) == 0 || (Fail(), false);
}

bool SysSetCurrentDirectory(const char* path) {
    NativePath p(path);
    return chdir(p.text) == 0 || (FailForPath(p.text), false);
}

int SysCurrentDirectory(char* buffer, int capacity) {
    if (!getcwd(buffer, size_t(capacity))) {
        if (capacity > 0) buffer[0] = 0;
        return 0;
    }
    return int(strlen(buffer));
}

// gmtime_r splits the local time into calendar fields without a zone shift, and mktime reads the
// same fields as local time. At UTC+2, 12:00 goes in and 10:00 comes out; the fraction of a second
// is carried over separately.
bool SysLocalToUtc(uint64_t local, uint64_t* utc) {
    time_t secs = time_t(local / kTicksPerSecond - kEpochDifference);
    struct tm parts;
    if (!gmtime_r(&secs, &parts)) return false;
    // Lets mktime work out whether daylight time applied on that date.
    parts.tm_isdst = -1;
    time_t back = mktime(&parts);
    if (back == time_t(-1)) return false;
    *utc = (uint64_t(back) + kEpochDifference) * kTicksPerSecond + local % kTicksPerSecond;
    return true;
}

// The offset is the one in force at that moment. West of Greenwich it is negative, and the
// unsigned addition wraps round to the right smaller value.
bool SysUtcToLocal(uint64_t utc, uint64_t* local) {
    time_t secs = time_t(utc / kTicksPerSecond - kEpochDifference);
    struct tm parts;
    if (!localtime_r(&secs, &parts)) return false;
    *local = utc + uint64_t(int64_t(parts.tm_gmtoff) * int64_t(kTicksPerSecond));
    return true;
}

SysFindHandle SysFindFirst(const char* pattern, SysFindData* data) {
    NativePath p(pattern);
    FindState* state = static_cast<FindState*>(calloc(1, sizeof(FindState)));
    if (!state) return nullptr;
    // Splits at the last slash: "src\*.cpp" searches "src" for "*.cpp", while "*.cpp" alone
    // searches ".".
    char* slash = strrchr(p.text, '/');
    if (slash) {
        *slash = 0;
        // Cutting at a leading slash leaves an empty text, so the root is put back by hand.
        snprintf(state->folder, sizeof(state->folder), "%s", slash == p.text ? "/" : p.text);
        snprintf(state->mask, sizeof(state->mask), "%s", slash + 1);
    } else {
        snprintf(state->folder, sizeof(state->folder), ".");
        snprintf(state->mask, sizeof(state->mask), "%s", p.text);
    }
    state->dir = opendir(state->folder);
    if (!state->dir) {
        FailForPath(state->folder);
        // What is missing is the folder to search, not a file in it, hence "path not found".
        if (tLastError == kErrFileNotFound) tLastError = kErrPathNotFound;
        free(state);
        return nullptr;
    }
    if (!NextMatch(state, data)) {
        closedir(state->dir);
        free(state);
        // Replaces the "no more files" code left by NextMatch, because a search without a first
        // hit counts as "not found". The state is already freed, so a null result needs no
        // SysFindClose.
        tLastError = kErrFileNotFound;
        return nullptr;
    }
    return state;
}

bool SysFindNext(SysFindHandle find, SysFindData* data) {
    return NextMatch(static_cast<FindState*>(find), data);
}

// Needs a handle that SysFindFirst returned, and just once. Running out of hits doesn't close the
// search.
void SysFindClose(SysFindHandle find) {
    FindState* state = static_cast<FindState*>(find);
    closedir(state->dir);
    free(state);
}

bool SysCreateTempFileName(const char* folder, const char* prefix, char* buffer) {
    NativePath p(folder);
    char name[4200];
    snprintf(name, sizeof(name), "%s/%sXXXXXX", p.text, prefix);
    // mkstemp replaces the six X characters and creates the file in one step, so the name can't be
    // taken in between. The empty file stays after the close.
    int fd = mkstemp(name);
    if (fd < 0) return Fail(), false;
    close(fd);
    // Hand the name back on the folder as the caller spelled it.
    const char* base = strrchr(name, '/') + 1;
    size_t folderLength = strlen(folder);
    bool separated = folderLength > 0 && (folder[folderLength - 1] == '\\' || folder[folderLength - 1] == '/');
    // The 2 covers a separator and the terminator. A folder of 240 characters and a name of 8 need
    // 250 and fit; a folder of 251 needs 261, so the new file is removed again.
    if (folderLength + strlen(base) + 2 > 260) {
        unlink(name);
        tLastError = kErrInvalidName;
        return false;
    }
    snprintf(buffer, 260, "%s%s%s", folder, separated ? "" : "\\", base);
    return true;
}

int SysTempFolder(char* buffer, int capacity) {
    const char* dir = getenv("TMPDIR");
    if (!dir || !*dir) dir = "/tmp";
    int n = snprintf(buffer, size_t(capacity), "%s", dir);
    // A result of capacity or more means the text was cut, and a cut path could name another
    // folder.
    if (n <= 0 || n >= capacity) {
        buffer[0] = 0;
        return 0;
    }
    while (n > 1 && buffer[n - 1] == '/') buffer[--n] = 0;
    return n;
}

int SysFullPath(const char* path, char* buffer, int capacity) {
    // Only the parts that exist can be resolved; without them the path
    // stays as given (native paths carry no drive roots to protect).
    NativePath p(path);
    char resolved[PATH_MAX];
    // realpath needs the path to exist and also resolves symbolic links. The fallback copies the
    // caller's spelling, backslashes included.
    if (!realpath(p.text, resolved)) {
        int n = snprintf(buffer, size_t(capacity), "%s", path);
        return n > 0 && n < capacity ? n : 0;
    }
    int n = snprintf(buffer, size_t(capacity), "%s", resolved);
    return n > 0 && n < capacity ? n : 0;
}

int SysWindowsFolder(char* buffer, int capacity) {
    if (capacity > 0) buffer[0] = 0;
    return 0;
}

void SysPumpMessages(int) {}
