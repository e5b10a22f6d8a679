// Reading the resource directory of a PE image.
#include "builder/pe_resources.h"

#include <string.h>

namespace {

// Messages of this file.
const char kErrNotPe[] = "not a PE executable";
const char kErrOptionalHeader[] = "unknown optional header";
const char kErrSectionTable[] = "the section table lies outside the file";
const char kErrNoSection[] = "the resource directory lies in no section";
const char kErrDirectory[] = "the resource directory is damaged";
const char kErrData[] = "a resource's data lies outside the file";

const uint32_t kPeSignatureOffsetField = 60;
const uint16_t kMagicPe32 = 0x10B;
const uint16_t kMagicPe32Plus = 0x20B;
const int kResourceDataDirectory = 2;
const uint32_t kSubdirectoryBit = 0x80000000u;
const int kLevels = 3;                     // type, name, language
const uint32_t kDirectoryHeaderSize = 16;
const uint32_t kEntrySize = 8;
const uint32_t kDataEntrySize = 16;

bool Read16(const std::string& b, uint64_t at, uint16_t& v)
{
    if (at + 2 > b.size())
        return false;
    v = static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
    return true;
}

bool Read32(const std::string& b, uint64_t at, uint32_t& v)
{
    uint16_t lo = 0, hi = 0;
    if (!Read16(b, at, lo) || !Read16(b, at + 2, hi))
        return false;
    v = lo | static_cast<uint32_t>(hi) << 16;
    return true;
}

struct Section {
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// Reads the directory tree; `start` is the file offset of its root, `size`
// the bytes from there to the end of its section (every directory offset
// is relative to the root).
class DirectoryWalker {
public:
    DirectoryWalker(const std::string& image, uint64_t start, uint64_t size,
                    const std::vector<Section>& sections, PeResourceTable& out)
        : image_(image), start_(start), size_(size), sections_(sections), out_(out) {}

    bool Walk(std::string& error)
    {
        PeResource path;
        if (!Directory(0, 0, path)) {
            error = problem_;
            return false;
        }
        return true;
    }

private:
    bool Fail(const char* why)
    {
        problem_ = why;
        return false;
    }

    bool In(uint64_t offset, uint64_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }

    bool Name(uint32_t field, PeResourceId& id)
    {
        if ((field & kSubdirectoryBit) == 0) {
            id = PeResourceId::Number(field & 0xFFFF);
            return true;
        }
        uint32_t at = field & ~kSubdirectoryBit;
        uint16_t length = 0;
        if (!In(at, 2) || !Read16(image_, start_ + at, length) || !In(at + 2, uint64_t(length) * 2))
            return Fail(kErrDirectory);
        id = PeResourceId();
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t c = 0;
            Read16(image_, start_ + at + 2 + i * 2u, c);
            id.name.push_back(static_cast<char16_t>(c));
        }
        return true;
    }

    bool Data(uint32_t at, PeResource& resource)
    {
        uint32_t rva = 0, size = 0, codePage = 0;
        if (!In(at, kDataEntrySize) || !Read32(image_, start_ + at, rva) || !Read32(image_, start_ + at + 4, size) ||
            !Read32(image_, start_ + at + 8, codePage))
            return Fail(kErrDirectory);
        for (const Section& s : sections_) {
            uint64_t extent = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
            if (rva < s.virtualAddress || rva - s.virtualAddress >= extent)
                continue;
            uint64_t inSection = rva - s.virtualAddress;
            if (inSection + size > s.rawSize || uint64_t(s.rawOffset) + inSection + size > image_.size())
                return Fail(kErrData);
            dataSeen_ += size;
            if (dataSeen_ > image_.size())
                return Fail(kErrDirectory);
            resource.codePage = codePage;
            resource.dataRva = rva;
            resource.data = image_.substr(s.rawOffset + inSection, size);
            out_.resources.push_back(resource);
            return true;
        }
        return Fail(kErrData);
    }

    bool Directory(uint32_t at, int level, PeResource& path)
    {
        uint16_t named = 0, numbered = 0;
        if (!In(at, kDirectoryHeaderSize) || !Read16(image_, start_ + at + 12, named) ||
            !Read16(image_, start_ + at + 14, numbered))
            return Fail(kErrDirectory);
        uint32_t count = uint32_t(named) + numbered;
        if (!In(at + kDirectoryHeaderSize, uint64_t(count) * kEntrySize))
            return Fail(kErrDirectory);
        // Entries of a sound tree occupy distinct bytes, so more entries than
        // fit in the directory's bytes mean a crafted tree that revisits
        // its own parts.
        entriesSeen_ += count;
        if (entriesSeen_ > size_ / kEntrySize)
            return Fail(kErrDirectory);
        for (uint32_t i = 0; i < count; ++i) {
            uint64_t entry = start_ + at + kDirectoryHeaderSize + uint64_t(i) * kEntrySize;
            uint32_t nameField = 0, target = 0;
            Read32(image_, entry, nameField);
            Read32(image_, entry + 4, target);
            PeResourceId id;
            if (!Name(nameField, id))
                return false;
            if (level == 0)
                path.type = id;
            else if (level == 1)
                path.name = id;
            else
                path.language = static_cast<uint16_t>(id.number < 0 ? 0 : id.number);
            bool subdirectory = (target & kSubdirectoryBit) != 0;
            // Leaves sit at the language level; anything else is damage
            // (and a bound on the depth of a crafted tree).
            if (subdirectory != (level < kLevels - 1))
                return Fail(kErrDirectory);
            bool ok = subdirectory ? Directory(target & ~kSubdirectoryBit, level + 1, path) : Data(target, path);
            if (!ok)
                return false;
        }
        return true;
    }

    const std::string& image_;
    uint64_t start_, size_;
    const std::vector<Section>& sections_;
    PeResourceTable& out_;
    const char* problem_ = kErrDirectory;
    uint64_t entriesSeen_ = 0;
    uint64_t dataSeen_ = 0;
};

}  // namespace

PeResourceId PeResourceId::Number(int n)
{
    PeResourceId id;
    id.number = n;
    return id;
}

PeResourceId PeResourceId::Name(const char* ascii)
{
    PeResourceId id;
    for (const char* p = ascii; *p; ++p)
        id.name.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return id;
}

std::string PeResourceId::Text() const
{
    if (number >= 0)
        return std::to_string(number);
    std::string out;
    for (char16_t c : name)
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return out;
}

bool ReadPeResources(const std::string& image, PeResourceTable& out, std::string& error)
{
    out = PeResourceTable();
    uint32_t h = 0, signature = 0;
    if (image.size() < 64 || image.compare(0, 2, "MZ") != 0 || !Read32(image, kPeSignatureOffsetField, h) ||
        !Read32(image, h, signature) || signature != 0x4550) {
        error = kErrNotPe;
        return false;
    }
    uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!Read16(image, uint64_t(h) + 6, sectionCount) || !Read16(image, uint64_t(h) + 20, optionalSize) ||
        !Read16(image, uint64_t(h) + 24, magic)) {
        error = kErrNotPe;
        return false;
    }
    uint64_t optional = uint64_t(h) + 24;
    uint64_t directoryCountAt = optional + (magic == kMagicPe32 ? 92 : 108);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) {
        error = kErrOptionalHeader;
        return false;
    }
    uint32_t directoryCount = 0;
    if (!Read32(image, directoryCountAt, directoryCount) || directoryCountAt + 4 > optional + optionalSize) {
        error = kErrOptionalHeader;
        return false;
    }
    uint64_t sectionTable = optional + optionalSize;
    std::vector<Section> sections;
    for (uint16_t i = 0; i < sectionCount; ++i) {
        uint64_t e = sectionTable + uint64_t(i) * 40;
        Section s;
        if (!Read32(image, e + 8, s.virtualSize) || !Read32(image, e + 12, s.virtualAddress) ||
            !Read32(image, e + 16, s.rawSize) || !Read32(image, e + 20, s.rawOffset)) {
            error = kErrSectionTable;
            return false;
        }
        sections.push_back(s);
    }
    if (directoryCount <= static_cast<uint32_t>(kResourceDataDirectory))
        return true;
    uint64_t entry = directoryCountAt + 4 + kResourceDataDirectory * 8;
    uint32_t rva = 0, size = 0;
    if (entry + 8 > optional + optionalSize || !Read32(image, entry, rva) || !Read32(image, entry + 4, size)) {
        error = kErrOptionalHeader;
        return false;
    }
    if (rva == 0 && size == 0)
        return true;
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (rva < s.virtualAddress || rva - s.virtualAddress >= s.rawSize)
            continue;
        uint64_t start = uint64_t(s.rawOffset) + (rva - s.virtualAddress);
        if (uint64_t(s.rawOffset) + s.rawSize > image.size()) {
            error = kErrDirectory;
            return false;
        }
        out.directoryRva = rva;
        out.directorySize = size;
        out.sectionIndex = static_cast<int>(i);
        out.sectionFileOffset = s.rawOffset;
        out.sectionRawSize = s.rawSize;
        // Names and entries may lie anywhere after the directory's start
        // within its section.
        DirectoryWalker walker(image, start, uint64_t(s.rawOffset) + s.rawSize - start, sections, out);
        return walker.Walk(error);
    }
    error = kErrNoSection;
    return false;
}

const PeResource* FindPeResource(const PeResourceTable& table, const PeResourceId& type, const PeResourceId& name)
{
    for (const PeResource& r : table.resources)
        if (r.type == type && r.name == name)
            return &r;
    return nullptr;
}
