#include "archive/pe_sections.h"

#include <string.h>

#include "archive/setup_format.h"

namespace {

bool ReadU16(PeReadAt read, void* context, int64_t offset, uint16_t* value) {
    uint8_t b[2];
    if (!read(context, offset, b, 2)) return false;
    *value = uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(PeReadAt read, void* context, int64_t offset, uint32_t* value) {
    uint8_t b[4];
    if (!read(context, offset, b, 4)) return false;
    *value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

}  // namespace

int LocateSetupSection(PeReadAt read, void* context, int64_t fileSize, PeSectionLocation* out) {
    *out = PeSectionLocation();
    uint16_t h = 0;
    if (!ReadU16(read, context, kPeHeaderOffsetField, &h) || h < kPeMinHeaderOffset || h > kPeMaxHeaderOffset)
        return kCorruptPeHeaderOffset;
    out->headerOffset = h;

    uint16_t count = 0;
    if (!ReadU16(read, context, h + kPeNumberOfSections, &count) || count < kPeMinSections ||
        count > kPeMaxSections)
        return kCorruptSectionCount;
    out->sectionCount = count;

    // An unreadable optional-header size leaves the table unreadable too, and
    // the search below then finds no entry.
    uint16_t optionalSize = 0;
    ReadU16(read, context, h + kPeSizeOfOptionalHeader, &optionalSize);
    out->optionalHeaderSize = optionalSize;
    int64_t table = int64_t(h) + kPeOptionalHeader + optionalSize;

    for (int i = 0; i < count; ++i) {
        int64_t entry = table + int64_t(i) * kPeSectionEntrySize;
        char name[9] = {};
        if (!read(context, entry, name, 8)) break;
        if (strcmp(name, kSetupSectionName) != 0) continue;

        out->sectionIndex = i;
        out->entryOffset = entry;
        if (!ReadU32(read, context, entry + kPeSectionVirtualSize, &out->virtualSize) ||
            !ReadU32(read, context, entry + kPeSectionVirtualAddress, &out->virtualAddress) ||
            !ReadU32(read, context, entry + kPeSectionSizeOfRawData, &out->sizeOfRawData) ||
            !ReadU32(read, context, entry + kPeSectionPointerToRawData, &out->pointerToRawData))
            return kCorruptNoRawData;
        if (out->pointerToRawData == 0) return kCorruptNoRawData;
        if (int64_t(out->pointerToRawData) > fileSize) return kCorruptSeekRawData;
        return 0;
    }
    return kSetupSectionMissing;
}
