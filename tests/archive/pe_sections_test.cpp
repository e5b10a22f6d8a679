// Locating `.setup` in a PE image: the header-offset and section-count
// limits, the case-sensitive name search, and the raw-data checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "archive/pe_sections.h"

namespace {

// A minimal PE head: H at 60, n section entries, one of them named `name`.
struct Image {
    std::string bytes;
    void Put16(size_t at, uint16_t v) { std::memcpy(&bytes[at], &v, 2); }
    void Put32(size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }
};

Image MakeImage(uint16_t h, uint16_t sections, int setupIndex, const char* name, uint32_t rawPointer) {
    Image image;
    image.bytes.assign(16384, '\0');
    image.Put16(60, h);
    if (h + 24u + 224u + 40u * 100u < image.bytes.size()) {
        image.Put16(h + 6, sections);
        image.Put16(h + 20, 224);
        size_t table = h + 24 + 224;
        for (int i = 0; i < sections && i < 100; ++i) {
            size_t entry = table + 40 * i;
            const char* n = i == setupIndex ? name : ".text";
            std::memcpy(&image.bytes[entry], n, std::strlen(n));
            image.Put32(entry + 8, 0x3000);
            image.Put32(entry + 12, 0x1000 * (i + 1));
            image.Put32(entry + 16, 0x200);
            image.Put32(entry + 20, i == setupIndex ? rawPointer : 0x400 + 0x200 * i);
        }
    }
    return image;
}

bool ReadImage(void* context, int64_t offset, void* buffer, int32_t count) {
    const std::string& bytes = *static_cast<const std::string*>(context);
    if (offset < 0 || count < 0 || uint64_t(offset) + uint64_t(count) > bytes.size()) return false;
    std::memcpy(buffer, bytes.data() + offset, size_t(count));
    return true;
}

TEST(PeSections, LimitsAndSearch) {
    struct Case {
        const char* what;
        uint16_t h, sections;
        int setupIndex;
        const char* name;
        uint32_t rawPointer;
        int expected;
    } cases[] = {
        {"found as the last of five", 128, 5, 4, ".setup", 0x1000, 0},
        {"found in the middle", 64, 4, 1, ".setup", 0x1000, 0},
        {"header offset below 64", 63, 5, 4, ".setup", 0x1000, 43},
        {"header offset above 4096", 4097, 5, 4, ".setup", 0x1000, 43},
        {"header offset 4096 is allowed", 4096, 5, 4, ".setup", 0x1000, 0},
        {"three sections", 128, 3, 2, ".setup", 0x1000, 44},
        {"one hundred sections", 128, 100, 2, ".setup", 0x1000, 44},
        {"name differs only in case", 128, 5, 4, ".SETUP", 0x1000, kSetupSectionMissing},
        {"longer name", 128, 5, 4, ".setupx", 0x1000, kSetupSectionMissing},
        {"raw data offset 0", 128, 5, 4, ".setup", 0, 9},
        {"raw data past the end of the file", 128, 5, 4, ".setup", 0x8000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image = MakeImage(c.h, c.sections, c.setupIndex, c.name, c.rawPointer);
        PeSectionLocation where;
        int result = LocateSetupSection(ReadImage, &image.bytes, int64_t(image.bytes.size()), &where);
        EXPECT_EQ(result, c.expected);
        if (c.expected == 0) {
            EXPECT_EQ(where.sectionIndex, c.setupIndex);
            EXPECT_EQ(where.entryOffset, int64_t(c.h) + 24 + 224 + 40 * c.setupIndex);
            EXPECT_EQ(where.virtualAddress, 0x1000u * (c.setupIndex + 1));
            EXPECT_EQ(where.virtualSize, 0x3000u);
            EXPECT_EQ(where.pointerToRawData, c.rawPointer);
        }
    }
}

TEST(PeSections, ShortFileIsCorruptNotAnOverrun) {
    std::string tiny(62, '\0');
    PeSectionLocation where;
    EXPECT_EQ(LocateSetupSection(ReadImage, &tiny, int64_t(tiny.size()), &where), 43);
    Image image = MakeImage(128, 5, 4, ".setup", 0x1000);
    image.bytes.resize(140);  // the section count is there, the table is not
    EXPECT_EQ(LocateSetupSection(ReadImage, &image.bytes, int64_t(image.bytes.size()), &where),
              kSetupSectionMissing);
}

}  // namespace
