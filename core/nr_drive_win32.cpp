// Drive and disk queries on Win32 (see nr_drive.h).
#include "core/nr_drive.h"

#include <windows.h>

#include "core/nr_path.h"

namespace {

String DriveRoot(char letter) {
    // The trailing backslash is part of the root form that the drive type and volume calls expect.
    char root[4] = {letter, ':', '\\', 0};
    return String(root);
}

// The root a path lies on, for the calls that want one ("C:\" or
// "\\server\share\"); the path itself when it has no recognisable root.
String RootOf(const String& path) {
    if (PathDriveLetter(path)) return DriveRoot(PathDriveLetter(path));
    if (path.BeginsWith("\\\\")) {
        // The search starts behind the two leading backslashes. In "\\srv\pub\dir" the server ends
        // at index 5 and the share at 9, which gives "\\srv\pub\". With no backslash after the
        // share, the whole path is taken and one is added.
        int32_t server = path.FindChar('\\', 2);
        int32_t share = server < 0 ? -1 : path.FindChar('\\', server + 1);
        String root = share < 0 ? path : path.Substring(0, share);
        root.EnsureTrailingChar('\\');
        return root;
    }
    return path;
}

}  // namespace

bool DrivePresent(char letter) {
    // A drive whose type can't be determined still counts as present here, although DriveTypeFlags
    // gives 0 for it.
    return GetDriveTypeA(DriveRoot(letter).Text()) != DRIVE_NO_ROOT_DIR;
}

uint32_t DriveTypeFlags(char letter) {
    switch (GetDriveTypeA(DriveRoot(letter).Text())) {
        case DRIVE_REMOVABLE: return kDriveRemovable;
        case DRIVE_FIXED: return kDriveFixed;
        case DRIVE_REMOTE: return kDriveRemote;
        case DRIVE_CDROM: return kDriveCdRom;
        case DRIVE_RAMDISK: return kDriveRamDisk;
        default: return 0;
    }
}

bool IsNetworkDrive(char letter) { return (DriveTypeFlags(letter) & kDriveNetworkBit) != 0; }
// The CD-ROM word 13 is 1 + 4 + 8 and contains the removable bit, so CD drives pass this test too.
bool IsRemovableDrive(char letter) { return (DriveTypeFlags(letter) & kDriveRemovableBit) != 0; }

bool DiskFreeSpace(const String& path, uint64_t& freeBytes, uint64_t& totalBytes) {
    // Both results are cleared first, so every failure leaves them at 0.
    freeBytes = totalBytes = 0;
    if (path.IsBlank()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    typedef BOOL(WINAPI * FreeSpaceEx)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    // The function is looked up at run time, once, and the pointer kept; a system without it gets
    // null and uses the cluster count below.
    static FreeSpaceEx freeSpaceEx = reinterpret_cast<FreeSpaceEx>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA")));
    if (freeSpaceEx) {
        ULARGE_INTEGER available, total, totalFree;
        if (freeSpaceEx(path.Text(), &available, &total, &totalFree)) {
            // This is the free space of the whole volume; the amount available to the calling
            // user, which a quota can make smaller, is not used.
            freeBytes = totalFree.QuadPart;
            totalBytes = total.QuadPart;
            return true;
        }
        // Only a call that exists but is not implemented falls through to the older one. Other
        // errors are final, and the last error is left for the caller.
        if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
    }
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, totalClusters;
    if (!GetDiskFreeSpaceA(RootOf(path).Text(), &sectorsPerCluster, &bytesPerSector,
                           &freeClusters, &totalClusters)) {
        return false;
    }
    // Widening before the multiplication keeps the products in 64 bits: 8 sectors of 512 bytes
    // make 4096, and 2,000,000 such clusters are 8,192,000,000 bytes, too many for 32 bits.
    uint64_t cluster = uint64_t(sectorsPerCluster) * bytesPerSector;
    freeBytes = cluster * freeClusters;
    totalBytes = cluster * totalClusters;
    return true;
}

int64_t DiskFreeBytes(const String& path) {
    uint64_t freeBytes, totalBytes;
    // The -1 sets a failed query apart from a full volume, which gives 0.
    return DiskFreeSpace(path, freeBytes, totalBytes) ? int64_t(freeBytes) : -1;
}

bool IsReadOnlyVolume(const String& path) {
    DWORD flags = 0;
    // Only the flags are asked for; the name, serial number and file system outputs are optional
    // and passed as null.
    if (!GetVolumeInformationA(RootOf(path).Text(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        return true;
    }
    return (flags & FILE_READ_ONLY_VOLUME) != 0;
}
