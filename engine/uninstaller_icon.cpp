#include "engine/uninstaller_icon.h"

namespace {

// Icon file layout: a 6-byte directory header (reserved, type 1, count),
// then one 16-byte entry per image: width, height, colour count, reserved,
// planes, bit count (the 12 bytes the group entry repeats), the image's
// size and its offset in the file.
const int32_t kDirectoryHeaderSize = 6;
const int32_t kFileEntrySize = 16;
const int32_t kSharedEntryBytes = 12;
const uint16_t kIconType = 1;

uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Load32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Append16(String& out, uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    out.Append(bytes, 2);
}

}  // namespace

bool ParseIconFile(const String& iconFile, IconResources& resources) {
    resources.groupDirectory.Clear();
    resources.images.Clear();
    const uint8_t* file = reinterpret_cast<const uint8_t*>(iconFile.Data());
    int64_t length = iconFile.Length();
    if (length < kDirectoryHeaderSize || Load16(file + 2) != kIconType) return false;
    uint16_t count = Load16(file + 4);
    if (count == 0 || kDirectoryHeaderSize + static_cast<int64_t>(count) * kFileEntrySize > length) return false;

    String group(file, 4);
    Append16(group, count);
    for (uint16_t i = 0; i < count; ++i) {
        const uint8_t* entry = file + kDirectoryHeaderSize + i * kFileEntrySize;
        uint32_t size = Load32(entry + 8);
        uint32_t offset = Load32(entry + 12);
        // 64-bit sums: a size and offset near 4 GiB must not wrap inside.
        if (size == 0 || static_cast<int64_t>(offset) + size > length) {
            resources.images.Clear();
            return false;
        }
        resources.images.Add(String(file + offset, static_cast<int32_t>(size)));
        group.Append(entry, kSharedEntryBytes);
        Append16(group, static_cast<uint16_t>(i + 1));
    }
    resources.groupDirectory = group;
    return true;
}
