// Drives and disks: whether a drive letter is present, its type as flag
// bits, free and total space (with the fallback for systems without the
// 64-bit call) and the read-only volume test.
#pragma once

#include <stdint.h>

#include "core/nr_string.h"

// Drive type flags: bit 0 present, bit 1 fixed, bit 2 removable media,
// bit 3 CD-ROM, bit 4 RAM disk, bit 5 network.
const uint32_t kDrivePresent = 0x1;
const uint32_t kDriveFixedBit = 0x2;
const uint32_t kDriveRemovableBit = 0x4;
const uint32_t kDriveCdRomBit = 0x8;
const uint32_t kDriveRamDiskBit = 0x10;
const uint32_t kDriveNetworkBit = 0x20;
// Full words by drive kind.
const uint32_t kDriveRemovable = 5;
const uint32_t kDriveFixed = 3;
const uint32_t kDriveRemote = 33;
const uint32_t kDriveCdRom = 13;
const uint32_t kDriveRamDisk = 17;

// The drive's root ("C:\") has a type other than "no root directory".
bool DrivePresent(char letter);
// The flag word of the drive (0 for other kinds and absent drives).
uint32_t DriveTypeFlags(char letter);
bool IsNetworkDrive(char letter);
bool IsRemovableDrive(char letter);

// Free and total bytes of the volume holding `path` (a folder or root).
bool DiskFreeSpace(const String& path, uint64_t& freeBytes, uint64_t& totalBytes);
// The free bytes, or -1 on failure.
int64_t DiskFreeBytes(const String& path);
// True when the volume information can't be read or says read-only.
bool IsReadOnlyVolume(const String& path);
