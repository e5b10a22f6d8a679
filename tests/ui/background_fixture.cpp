#include "tests/ui/background_fixture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"

namespace {

void Put16(String& out, uint32_t v) {
    out.AppendChar(static_cast<char>(v & 0xFF));
    out.AppendChar(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(String& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

int gScratchCounter = 0;

}  // namespace

String BuildPackedDib(const TestDib& dib) {
    String out;
    Put32(out, dib.headerSize);
    Put32(out, static_cast<uint32_t>(dib.width));
    Put32(out, static_cast<uint32_t>(dib.height));
    Put16(out, dib.planes);
    Put16(out, static_cast<uint32_t>(dib.bitCount));
    Put32(out, dib.compression);
    Put32(out, 0);  // image size
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, dib.coloursUsed);
    Put32(out, 0);
    while (out.Length() < static_cast<int32_t>(dib.headerSize)) out.AppendChar(0);
    if (dib.compression == 3 && dib.headerSize == 40) {
        bool wide = dib.bitCount == 32;
        Put32(out, wide ? 0xFF0000u : 0xF800u);
        Put32(out, wide ? 0x00FF00u : 0x07E0u);
        Put32(out, wide ? 0x0000FFu : 0x001Fu);
    }
    int32_t entries = static_cast<int32_t>(dib.coloursUsed);
    if (entries == 0 && dib.bitCount <= 8) entries = 1 << dib.bitCount;
    for (int32_t i = 0; i < entries; ++i) {
        uint32_t c = i < static_cast<int32_t>(dib.colours.size()) ? dib.colours[i] : 0;
        Put32(out, c & 0xFFFFFF);  // blue, green, red, 0
    }
    int64_t rows = dib.height < 0 ? -int64_t(dib.height) : dib.height;
    int64_t wideStride = (int64_t(dib.width) * dib.bitCount + 31) / 32 * 4;
    // Headers that claim more than a small picture get no pixel rows at all.
    if (wideStride <= 0 || wideStride * rows > (1 << 20)) return out;
    int32_t stride = static_cast<int32_t>(wideStride);
    for (int32_t r = 0; r < rows; ++r) {
        // Bottom-up bitmaps store the bottom row first.
        int32_t y = dib.height < 0 ? r : static_cast<int32_t>(rows) - 1 - r;
        String row;
        row.SetLength(stride);
        row.Fill(0, stride, 0);
        for (int32_t x = 0; x < dib.width; ++x) {
            size_t index = static_cast<size_t>(y) * dib.width + x;
            uint32_t v = index < dib.pixels.size() ? dib.pixels[index] : 0;
            char* p = row.Data();
            if (dib.bitCount <= 8) {
                int32_t perByte = 8 / dib.bitCount;
                int32_t shift = (perByte - 1 - x % perByte) * dib.bitCount;
                p[x / perByte] = static_cast<char>(p[x / perByte] | (v << shift));
            } else {
                int32_t bytes = dib.bitCount / 8;
                for (int32_t b = 0; b < bytes; ++b) p[x * bytes + b] = static_cast<char>(v >> (8 * b));
            }
        }
        out.Append(row);
    }
    return out;
}

String BuildBmpFile(const String& packedDib) {
    String out("BM");
    Put32(out, static_cast<uint32_t>(packedDib.Length() + 14));
    Put32(out, 0);
    Put32(out, 14 + 40);
    out.Append(packedDib);
    return out;
}

BackgroundScratchFolder::BackgroundScratchFolder() {
    srand(unsigned(time(nullptr)) ^ unsigned(reinterpret_cast<uintptr_t>(this)));
    String name;
    name.Format("ost-background-%d-%d-%d", int(time(nullptr) % 100000), rand() % 100000,
                ++gScratchCounter);
    path_ = JoinPath(TemporaryFolder(), name);
    EXPECT_TRUE(MakeDirectory(path_)) << path_.Text();
}

BackgroundScratchFolder::~BackgroundScratchFolder() {
    EXPECT_TRUE(RemoveDirectoryTree(path_, 0)) << path_.Text();
}

String BackgroundScratchFolder::operator/(const char* name) const { return JoinPath(path_, name); }
