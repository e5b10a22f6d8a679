// Drive and disk queries in the native build: there are no drive letters;
// space and the read-only test come from the file system of the path.
#include "core/nr_drive.h"

#include <errno.h>
#include <sys/statvfs.h>

#include "core/nr_file_sys.h"

namespace {

bool Query(const String& path, struct statvfs& info) {
    String native(path);
    native.ReplaceChar('\\', '/');
    if (native.IsBlank() || statvfs(native.Text(), &info) != 0) {
        SysSetLastError(kErrPathNotFound);
        return false;
    }
    return true;
}

}  // namespace

bool DrivePresent(char) { return false; }
uint32_t DriveTypeFlags(char) { return 0; }
bool IsNetworkDrive(char) { return false; }
bool IsRemovableDrive(char) { return false; }

bool DiskFreeSpace(const String& path, uint64_t& freeBytes, uint64_t& totalBytes) {
    freeBytes = totalBytes = 0;
    struct statvfs info;
    if (!Query(path, info)) return false;
    freeBytes = uint64_t(info.f_bfree) * info.f_frsize;
    totalBytes = uint64_t(info.f_blocks) * info.f_frsize;
    return true;
}

int64_t DiskFreeBytes(const String& path) {
    uint64_t freeBytes, totalBytes;
    return DiskFreeSpace(path, freeBytes, totalBytes) ? int64_t(freeBytes) : -1;
}

bool IsReadOnlyVolume(const String& path) {
    struct statvfs info;
    return !Query(path, info) || (info.f_flag & ST_RDONLY) != 0;
}
