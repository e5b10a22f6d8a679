// A minimal 32-bit PE executable for tests of the archive writer and the
// builder: `sections` small sections with recognisable bytes and `tableRoom`
// free section-table slots in the headers. Not runnable; the real stub is.
#pragma once

#include <stdint.h>
#include <string.h>

#include <string>

#include "archive/setup_format.h"

namespace test_pe {

const int kHeaderOffset = 0x80;
const int kOptionalSize = 0xE0;
const uint32_t kSectionAlignment = 0x1000;
const uint32_t kFileAlignment = 0x200;

inline std::string MakeImage(int sections = 3, int tableRoom = 4) {
    const int h = kHeaderOffset;
    const int table = h + 24 + kOptionalSize;
    uint32_t headers =
        (table + (sections + tableRoom) * kPeSectionEntrySize + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
    std::string bytes(headers + sections * kFileAlignment, '\0');
    auto put32 = [&bytes](size_t at, uint32_t v) { memcpy(&bytes[at], &v, 4); };
    auto put16 = [&bytes](size_t at, uint16_t v) { memcpy(&bytes[at], &v, 2); };
    bytes[0] = 'M';
    bytes[1] = 'Z';
    put32(60, h);
    memcpy(&bytes[h], "PE\0\0", 4);
    put16(h + 4, 0x14C);
    put16(h + 6, static_cast<uint16_t>(sections));
    put16(h + 20, kOptionalSize);
    put16(h + 22, 0x102);
    put16(h + 24, 0x10B);
    put32(h + 32, sections * kFileAlignment);             // SizeOfInitializedData
    put32(h + 40, kSectionAlignment);                     // entry point
    put32(h + 52, 0x400000);                              // image base
    put32(h + 56, kSectionAlignment);
    put32(h + 60, kFileAlignment);
    put32(h + 80, kSectionAlignment * (sections + 1));    // SizeOfImage
    put32(h + 84, headers);
    put16(h + 92, 2);                                     // Subsystem: GUI
    put32(h + 116, 16);
    for (int i = 0; i < sections; ++i) {
        size_t e = table + i * kPeSectionEntrySize;
        std::string name = ".sec" + std::to_string(i);
        memcpy(&bytes[e], name.data(), name.size());
        put32(e + 8, kFileAlignment);
        put32(e + 12, kSectionAlignment * (i + 1));
        put32(e + 16, kFileAlignment);
        put32(e + 20, headers + i * kFileAlignment);
        put32(e + 36, 0x40000040);
        for (uint32_t k = 0; k < kFileAlignment; ++k)
            bytes[headers + i * kFileAlignment + k] = static_cast<char>(i * 31 + k);
    }
    return bytes;
}

}  // namespace test_pe
