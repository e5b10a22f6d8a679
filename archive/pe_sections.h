// Locating the `.setup` section in an executable: reads the PE header
// offset, the section count and the section table through a caller's
// read-at-offset function (so the same code serves the installer, which reads
// its own file, and the builder and tests, which read buffers), checks the
// values and returns the section's table entry.
#pragma once

#include <stdint.h>

// Reads `count` bytes at `offset`; false when fewer bytes are there.
typedef bool (*PeReadAt)(void* context, int64_t offset, void* buffer, int32_t count);

struct PeSectionLocation {
    uint16_t headerOffset = 0;        // H, the PE header offset
    uint16_t sectionCount = 0;
    uint16_t optionalHeaderSize = 0;
    int32_t sectionIndex = -1;        // index of `.setup` in the table
    int64_t entryOffset = 0;          // file offset of its 40-byte entry
    uint32_t virtualSize = 0;
    uint32_t virtualAddress = 0;
    uint32_t sizeOfRawData = 0;
    uint32_t pointerToRawData = 0;
};

// Result of LocateSetupSection: 0 found, kSetupSectionMissing when no entry
// is named `.setup`, else the corruption code (43, 44, 9, 10).
const int kSetupSectionMissing = -1;

// `fileSize` bounds the raw-data position: a section whose raw data starts
// past the end of the file cannot be positioned (code 10); `out` is filled
// all the same, so that a reader of the mapped image can go on and report
// the short head in its place.
int LocateSetupSection(PeReadAt read, void* context, int64_t fileSize, PeSectionLocation* out);
