// Small bitmaps for the background window's tests: a packed bitmap built
// field by field (so a test can damage any of them), the BMP file around
// it, and a throwaway folder.
#pragma once

#include <stdint.h>

#include <vector>

#include "core/nr_string.h"

struct TestDib {
    int32_t width = 4;
    int32_t height = 2;          // negative: rows stored top row first
    int32_t bitCount = 8;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;    // 0: the full table for <= 8 bits
    uint16_t planes = 1;
    uint32_t headerSize = 40;
    std::vector<uint32_t> colours;   // 0x00RRGGBB entries; the rest of the table is black
    std::vector<uint32_t> pixels;    // width * |height| values, top row first
};

// The packed bitmap (header, colour table, rows in the stored order).
String BuildPackedDib(const TestDib& dib);
// The BMP file: "BM", the file size, 0, the pixel offset, then the bitmap.
String BuildBmpFile(const String& packedDib);

class BackgroundScratchFolder {
public:
    BackgroundScratchFolder();
    ~BackgroundScratchFolder();
    BackgroundScratchFolder(const BackgroundScratchFolder&) = delete;
    BackgroundScratchFolder& operator=(const BackgroundScratchFolder&) = delete;
    String operator/(const char* name) const;

private:
    String path_;
};
