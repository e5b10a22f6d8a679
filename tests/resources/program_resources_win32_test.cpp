// The other program resources of the built stub: the left picture
// (bitmap 2) and the banner (bitmap 3) load through the system and have
// sizes that fit their controls, the banner keeps its text area light; icon
// 1 holds 16x16 and 32x32 images with alpha and mask in language 1033; the
// manifest asks for common controls 6 and DPI awareness; the version block
// is complete.
#include <windows.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stub_module_win32.h"

namespace {

const LPCSTR kBitmapType = MAKEINTRESOURCEA(2);
const LPCSTR kIconType = MAKEINTRESOURCEA(3);
const LPCSTR kGroupIconType = MAKEINTRESOURCEA(14);
const LPCSTR kManifestType = MAKEINTRESOURCEA(24);
const WORD kEnglishUs = 0x409;

uint32_t Get32(const std::string& b, size_t at) {
    uint32_t v = 0;
    if (at + 4 <= b.size()) memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t Get16(const std::string& b, size_t at) {
    uint16_t v = 0;
    if (at + 2 <= b.size()) memcpy(&v, b.data() + at, 2);
    return v;
}

// The pixels of a bitmap as 32-bit top-down rows (blue, green, red, unused).
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> data;
    int Luminance(int x, int y) const {
        uint32_t p = data[static_cast<size_t>(y) * width + x];
        int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return (r * 299 + g * 587 + b * 114) / 1000;
    }
};

bool ReadPixels(HBITMAP bitmap, Pixels& out) {
    BITMAP info;
    if (!GetObjectA(bitmap, sizeof(info), &info)) return false;
    out.width = info.bmWidth;
    out.height = info.bmHeight;
    out.data.assign(static_cast<size_t>(out.width) * out.height, 0);
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    format.bmiHeader.biWidth = out.width;
    format.bmiHeader.biHeight = -out.height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    int rows = GetDIBits(screen, bitmap, 0, out.height, out.data.data(), &format, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return rows == out.height;
}

class ProgramResources : public StubModule {};

struct BitmapCase {
    int id;
    int minWidth, maxWidth;
    double minAspect, maxAspect;  // width / height
};

TEST_F(ProgramResources, PictureAndBannerLoadWithFittingSizes) {
    // The picture covers 94x188 dialog units, the banner 280x26; at 96 DPI
    // a dialog unit is 1.5 to 2 pixels wide and 1.6 to 2 pixels high.
    const BitmapCase cases[] = {
        {2, 140, 400, 0.4, 0.65},
        {3, 420, 1200, 8.0, 13.0},
    };
    for (const BitmapCase& c : cases) {
        SCOPED_TRACE(c.id);
        std::string bytes = Resource(MAKEINTRESOURCEA(c.id), kBitmapType);
        ASSERT_GE(bytes.size(), 40u);
        ASSERT_EQ(Get32(bytes, 0), 40u);  // BITMAPINFOHEADER
        int width = static_cast<int>(Get32(bytes, 4));
        int height = static_cast<int>(Get32(bytes, 8));
        int bits = Get16(bytes, 14);
        uint32_t compression = Get32(bytes, 16);
        EXPECT_EQ(compression, static_cast<uint32_t>(BI_RGB));
        EXPECT_TRUE(bits == 8 || bits == 24) << bits;
        EXPECT_GE(width, c.minWidth);
        EXPECT_LE(width, c.maxWidth);
        ASSERT_GT(height, 0);  // bottom-up rows, as every loader accepts
        double aspect = static_cast<double>(width) / height;
        EXPECT_GE(aspect, c.minAspect);
        EXPECT_LE(aspect, c.maxAspect);
        size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
        size_t colours = bits == 8 ? (Get32(bytes, 32) ? Get32(bytes, 32) : 256) : 0;
        EXPECT_EQ(bytes.size(), 40 + colours * 4 + stride * height);

        // Both kinds of bitmap the pages may make from it.
        for (UINT flags : {0u, static_cast<UINT>(LR_CREATEDIBSECTION)}) {
            HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(module_, MAKEINTRESOURCEA(c.id), IMAGE_BITMAP, 0, 0, flags));
            ASSERT_NE(bitmap, nullptr) << flags;
            BITMAP info;
            ASSERT_TRUE(GetObjectA(bitmap, sizeof(info), &info));
            EXPECT_EQ(info.bmWidth, width);
            EXPECT_EQ(info.bmHeight, height);
            DeleteObject(bitmap);
        }
    }
}

// Black banner lines are drawn from 81 units on, between 4 and 22 units
// from the top: the banner stays light there. The mark sits left of it.
TEST_F(ProgramResources, BannerKeepsItsTextAreaLight) {
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(module_, MAKEINTRESOURCEA(3), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr);
    Pixels pixels;
    bool read = ReadPixels(bitmap, pixels);
    DeleteObject(bitmap);
    ASSERT_TRUE(read);
    int textLeft = pixels.width * 81 / 280, textTop = pixels.height * 4 / 26, textBottom = pixels.height * 22 / 26;
    int darkestText = 255, darkestMark = 255;
    for (int y = textTop; y < textBottom; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            int l = pixels.Luminance(x, y);
            if (x >= textLeft) darkestText = l < darkestText ? l : darkestText;
            if (x < textLeft) darkestMark = l < darkestMark ? l : darkestMark;
        }
    }
    EXPECT_GE(darkestText, 200);
    EXPECT_LT(darkestMark, 140);
}

struct IconEntry {
    int width, height, bits;
    uint32_t bytes;
    int id;
};

TEST_F(ProgramResources, IconHoldsSmallAndLargeImagesWithAlphaAndMask) {
    // Language 1033: the uninstaller copy's icon is replaced in that
    // language, which must hit these resources rather than add beside them.
    std::string group = Resource(MAKEINTRESOURCEA(1), kGroupIconType, kEnglishUs);
    ASSERT_GE(group.size(), 6u);
    EXPECT_EQ(Get16(group, 0), 0);
    EXPECT_EQ(Get16(group, 2), 1);
    int count = Get16(group, 4);
    ASSERT_EQ(group.size(), 6u + 14u * count);
    std::vector<IconEntry> entries;
    for (int i = 0; i < count; ++i) {
        size_t at = 6 + 14 * i;
        IconEntry e;
        e.width = static_cast<uint8_t>(group[at]);
        e.height = static_cast<uint8_t>(group[at + 1]);
        e.bits = Get16(group, at + 6);
        e.bytes = Get32(group, at + 8);
        e.id = Get16(group, at + 12);
        entries.push_back(e);
    }
    for (int size : {16, 32}) {
        SCOPED_TRACE(size);
        const IconEntry* e = nullptr;
        for (const IconEntry& x : entries) {
            if (x.width == size && x.height == size) e = &x;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->bits, 32);
        std::string image = Resource(MAKEINTRESOURCEA(e->id), kIconType, kEnglishUs);
        ASSERT_EQ(image.size(), e->bytes);
        const size_t colourBytes = static_cast<size_t>(size) * size * 4;
        const size_t maskBytes = static_cast<size_t>((size + 31) / 32 * 4) * size;
        ASSERT_EQ(image.size(), 40 + colourBytes + maskBytes);
        EXPECT_EQ(static_cast<int>(Get32(image, 4)), size);
        EXPECT_EQ(static_cast<int>(Get32(image, 8)), size * 2);
        EXPECT_EQ(Get16(image, 14), 32);
        // Transparent corners and an opaque middle, in alpha and in the mask.
        auto alpha = [&](int x, int y) { return static_cast<uint8_t>(image[40 + ((size - 1 - y) * size + x) * 4 + 3]); };
        auto masked = [&](int x, int y) {
            size_t row = 40 + colourBytes + (size - 1 - y) * ((size + 31) / 32 * 4);
            return (static_cast<uint8_t>(image[row + x / 8]) & (0x80 >> (x % 8))) != 0;
        };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_TRUE(masked(0, 0));
        EXPECT_EQ(alpha(size / 2, size / 2), 255);
        EXPECT_FALSE(masked(size / 2, size / 2));

        HICON icon = static_cast<HICON>(LoadImageA(module_, MAKEINTRESOURCEA(1), IMAGE_ICON, size, size, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info = {};
        EXPECT_TRUE(GetIconInfo(icon, &info));
        EXPECT_NE(info.hbmMask, nullptr);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        if (info.hbmColor) DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
}

TEST_F(ProgramResources, ManifestAsksForCommonControlsSixAndDpiAwareness) {
    std::string manifest = Resource(MAKEINTRESOURCEA(1), kManifestType);
    ASSERT_FALSE(manifest.empty());
    EXPECT_EQ(manifest.compare(0, 5, "<?xml"), 0);
    EXPECT_NE(manifest.rfind("</assembly>"), std::string::npos);
    const char* const wanted[] = {
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"",
        "publicKeyToken=\"6595b64144ccf1df\"",
        "<requestedExecutionLevel level=",
        "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">",
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>",
        "<compatibility xmlns=\"urn:schemas-microsoft-com:compatibility.v1\">",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10 and 11
    };
    // The manifest's own line breaks may fall inside an element.
    std::string flat;
    bool space = false;
    for (char c : manifest) {
        bool white = c == ' ' || c == '\r' || c == '\n' || c == '\t';
        if (white && !space) flat += ' ';
        if (!white) flat += c;
        space = white;
    }
    for (const char* w : wanted) EXPECT_NE(flat.find(w), std::string::npos) << w;
}

TEST_F(ProgramResources, VersionBlockIsComplete) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(OST_STUB_PATH, &handle);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(OST_STUB_PATH, 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (25u << 16) | 1u);
    EXPECT_EQ(fixed->dwProductVersionMS, (25u << 16) | 1u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], kEnglishUs);
    EXPECT_EQ(translation[1], 1200);
    for (const char* name : {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                             "OriginalFilename", "ProductName", "ProductVersion"}) {
        SCOPED_TRACE(name);
        char* value = nullptr;
        std::string path = std::string("\\StringFileInfo\\040904b0\\") + name;
        ASSERT_TRUE(VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length));
        ASSERT_NE(value, nullptr);
        EXPECT_GT(strlen(value), 0u);
        if (strcmp(name, "OriginalFilename") == 0) {
            EXPECT_STREQ(value, "setup.exe");
        }
        if (strcmp(name, "FileVersion") == 0 || strcmp(name, "ProductVersion") == 0) {
            EXPECT_STREQ(value, "25.1");
        }
    }
}

}  // namespace
