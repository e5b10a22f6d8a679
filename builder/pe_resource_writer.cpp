// Writing resource directories and putting them into PE images.
#include "builder/pe_resource_writer.h"

#include <string.h>

#include <algorithm>

#include "archive/pe_writer.h"
#include "builder/project_error.h"

namespace {

// Messages of this file.
const char kErrDuplicate[] = "two resources share type {}, name {} and language {}";
const char kErrNotPe[] = "not a PE executable";
const char kErrNoResources[] = "the executable has no resources";
const char kErrShared[] = "the executable's resources share their section with other data";
const char kErrLayout[] = "the executable's sections are not laid out in address order";
const char kErrBehind[] = "the executable has a section other than the base relocations behind its resources";
const char kErrDirectoryBehind[] = "the executable's data directory {} lies behind its resources";
const char kErrSigned[] = "the executable carries a certificate, which changing its resources would break";
const char kErrSymbols[] = "the executable carries a symbol table; strip it first";
const char kErrRelocations[] = "the executable's base relocations are damaged or refer to its resources";
const char kErrTooLarge[] = "the resources are too large";

const uint32_t kSubdirectoryBit = 0x80000000u;
const uint32_t kDirectoryHeaderSize = 16;
const uint32_t kEntrySize = 8;
const uint32_t kDataEntrySize = 16;
const uint32_t kDataAlignment = 8;
const uint16_t kMagicPe32 = 0x10B;
const uint16_t kMagicPe32Plus = 0x20B;
const int kCertificateDirectory = 4;
const int kResourceDirectory = 2;
const int kRelocationDirectory = 5;
const uint32_t kSectionEntrySize = 40;

uint16_t Get16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t Get32(const std::string& b, size_t at) { return Get16(b, at) | static_cast<uint32_t>(Get16(b, at + 2)) << 16; }

void Set16(std::string& b, size_t at, uint16_t v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void Set32(std::string& b, size_t at, uint32_t v)
{
    Set16(b, at, static_cast<uint16_t>(v));
    Set16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

uint64_t AlignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

// The loader's order: named entries first, by their UTF-16 units, then
// numbered ones by number.
bool IdLess(const PeResourceId& a, const PeResourceId& b)
{
    bool aNamed = a.number < 0, bNamed = b.number < 0;
    if (aNamed != bNamed)
        return aNamed;
    if (aNamed)
        return a.name < b.name;
    return a.number < b.number;
}

struct NameGroup {
    PeResourceId name;
    std::vector<const PeResource*> languages;
};

struct TypeGroup {
    PeResourceId type;
    std::vector<NameGroup> names;
};

uint32_t DirectorySize(size_t entries) { return kDirectoryHeaderSize + static_cast<uint32_t>(entries) * kEntrySize; }

void WriteDirectoryHeader(std::string& out, uint32_t at, const std::vector<PeResourceId>& ids)
{
    uint16_t named = 0, numbered = 0;
    for (const PeResourceId& id : ids)
        (id.number < 0 ? named : numbered)++;
    Set16(out, at + 12, named);
    Set16(out, at + 14, numbered);
}

struct Section {
    uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

}  // namespace

bool BuildResourceDirectory(const std::vector<PeResource>& resources, uint32_t sectionRva, std::string& out,
                            std::string& error)
{
    std::vector<const PeResource*> sorted;
    for (const PeResource& r : resources)
        sorted.push_back(&r);
    std::stable_sort(sorted.begin(), sorted.end(), [](const PeResource* a, const PeResource* b) {
        if (a->type != b->type)
            return IdLess(a->type, b->type);
        if (a->name != b->name)
            return IdLess(a->name, b->name);
        return a->language < b->language;
    });
    std::vector<TypeGroup> types;
    for (const PeResource* r : sorted) {
        if (types.empty() || types.back().type != r->type)
            types.push_back(TypeGroup{r->type, {}});
        std::vector<NameGroup>& names = types.back().names;
        if (names.empty() || names.back().name != r->name)
            names.push_back(NameGroup{r->name, {}});
        std::vector<const PeResource*>& languages = names.back().languages;
        if (!languages.empty() && languages.back()->language == r->language) {
            error = Fill(kErrDuplicate, {r->type.Text(), r->name.Text(), std::to_string(r->language)});
            return false;
        }
        languages.push_back(r);
    }

    // Layout: the root, the name directories, the language directories,
    // the name strings, the data entries, then the data.
    uint64_t at = DirectorySize(types.size());
    std::vector<uint32_t> typeDirectory, nameDirectory;
    for (const TypeGroup& t : types) {
        typeDirectory.push_back(static_cast<uint32_t>(at));
        at += DirectorySize(t.names.size());
    }
    for (const TypeGroup& t : types)
        for (const NameGroup& n : t.names) {
            nameDirectory.push_back(static_cast<uint32_t>(at));
            at += DirectorySize(n.languages.size());
        }
    std::vector<std::pair<const std::u16string*, uint32_t>> strings;
    auto addString = [&strings, &at](const PeResourceId& id) {
        if (id.number >= 0)
            return;
        strings.emplace_back(&id.name, static_cast<uint32_t>(at));
        at += 2 + 2 * static_cast<uint64_t>(id.name.size());
    };
    for (const TypeGroup& t : types) {
        addString(t.type);
        for (const NameGroup& n : t.names)
            addString(n.name);
    }
    at = AlignUp(at, kDataAlignment);
    uint64_t dataEntries = at;
    at += static_cast<uint64_t>(sorted.size()) * kDataEntrySize;
    std::vector<uint32_t> dataAt;
    for (const PeResource* r : sorted) {
        at = AlignUp(at, kDataAlignment);
        dataAt.push_back(static_cast<uint32_t>(at));
        at += r->data.size();
    }
    if (at + sectionRva > 0x7FFFFFFFu) {
        error = kErrTooLarge;
        return false;
    }
    out.assign(static_cast<size_t>(AlignUp(at, kDataAlignment)), '\0');

    auto nameField = [&strings](const PeResourceId& id) -> uint32_t {
        if (id.number >= 0)
            return static_cast<uint32_t>(id.number) & 0xFFFF;
        for (const auto& s : strings)
            if (s.first == &id.name)
                return kSubdirectoryBit | s.second;
        return 0;
    };
    for (const auto& s : strings) {
        Set16(out, s.second, static_cast<uint16_t>(s.first->size()));
        for (size_t i = 0; i < s.first->size(); ++i)
            Set16(out, s.second + 2 + 2 * i, static_cast<uint16_t>((*s.first)[i]));
    }
    std::vector<PeResourceId> ids;
    for (const TypeGroup& t : types)
        ids.push_back(t.type);
    WriteDirectoryHeader(out, 0, ids);
    size_t nameIndex = 0, resourceIndex = 0;
    for (size_t ti = 0; ti < types.size(); ++ti) {
        const TypeGroup& t = types[ti];
        uint32_t rootEntry = kDirectoryHeaderSize + static_cast<uint32_t>(ti) * kEntrySize;
        Set32(out, rootEntry, nameField(t.type));
        Set32(out, rootEntry + 4, kSubdirectoryBit | typeDirectory[ti]);
        ids.clear();
        for (const NameGroup& n : t.names)
            ids.push_back(n.name);
        WriteDirectoryHeader(out, typeDirectory[ti], ids);
        for (size_t ni = 0; ni < t.names.size(); ++ni, ++nameIndex) {
            const NameGroup& n = t.names[ni];
            uint32_t nameEntry = typeDirectory[ti] + kDirectoryHeaderSize + static_cast<uint32_t>(ni) * kEntrySize;
            Set32(out, nameEntry, nameField(n.name));
            Set32(out, nameEntry + 4, kSubdirectoryBit | nameDirectory[nameIndex]);
            Set16(out, nameDirectory[nameIndex] + 14, static_cast<uint16_t>(n.languages.size()));
            for (size_t li = 0; li < n.languages.size(); ++li, ++resourceIndex) {
                const PeResource& r = *n.languages[li];
                uint32_t languageEntry =
                    nameDirectory[nameIndex] + kDirectoryHeaderSize + static_cast<uint32_t>(li) * kEntrySize;
                uint32_t entry = static_cast<uint32_t>(dataEntries) + static_cast<uint32_t>(resourceIndex) * kDataEntrySize;
                Set32(out, languageEntry, r.language);
                Set32(out, languageEntry + 4, entry);
                Set32(out, entry, sectionRva + dataAt[resourceIndex]);
                Set32(out, entry + 4, static_cast<uint32_t>(r.data.size()));
                Set32(out, entry + 8, r.codePage);
                if (!r.data.empty())
                    memcpy(&out[dataAt[resourceIndex]], r.data.data(), r.data.size());
            }
        }
    }
    return true;
}

bool ReplacePeResources(const std::string& image, const std::vector<PeResource>& resources, std::string& out,
                        std::string& error)
{
    PeResourceTable table;
    if (!ReadPeResources(image, table, error))
        return false;
    if (table.sectionIndex < 0) {
        error = kErrNoResources;
        return false;
    }
    const size_t h = Get32(image, 60);
    const uint16_t count = Get16(image, h + 6);
    const size_t optional = h + 24;
    const uint16_t optionalSize = Get16(image, h + 20);
    const uint16_t magic = Get16(image, optional);
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) {
        error = kErrNotPe;
        return false;
    }
    const size_t directories = optional + (magic == kMagicPe32 ? 96 : 112);
    const uint32_t directoryCount = Get32(image, directories - 4);
    const size_t sectionTable = optional + optionalSize;
    const uint32_t sectionAlignment = Get32(image, optional + 32);
    const uint32_t fileAlignment = Get32(image, optional + 36);
    if (sectionAlignment == 0 || fileAlignment == 0 || directories + 8 * static_cast<size_t>(directoryCount) > sectionTable) {
        error = kErrNotPe;
        return false;
    }
    std::vector<Section> sections;
    for (uint16_t i = 0; i < count; ++i) {
        size_t e = sectionTable + i * static_cast<size_t>(kSectionEntrySize);
        sections.push_back(Section{Get32(image, e + 8), Get32(image, e + 12), Get32(image, e + 16), Get32(image, e + 20)});
    }
    const size_t r = static_cast<size_t>(table.sectionIndex);
    const Section resource = sections[r];
    if (uint64_t(sectionTable) + uint64_t(count) * kSectionEntrySize > resource.rawOffset) {
        error = kErrLayout;
        return false;
    }
    if (table.directoryRva != resource.virtualAddress) {
        error = kErrShared;
        return false;
    }
    auto directory = [&](int index, uint32_t& rva, uint32_t& size) {
        rva = size = 0;
        if (static_cast<uint32_t>(index) >= directoryCount)
            return;
        rva = Get32(image, directories + 8 * static_cast<size_t>(index));
        size = Get32(image, directories + 8 * static_cast<size_t>(index) + 4);
    };
    uint32_t rva = 0, size = 0;
    directory(kCertificateDirectory, rva, size);
    if (rva != 0 || size != 0) {
        error = kErrSigned;
        return false;
    }
    if (Get32(image, h + 12) != 0) {
        error = kErrSymbols;
        return false;
    }
    for (uint32_t d = 0; d < directoryCount; ++d) {
        if (d == kResourceDirectory || d == kRelocationDirectory || d == kCertificateDirectory)
            continue;
        directory(static_cast<int>(d), rva, size);
        if (rva != 0 && rva >= resource.virtualAddress) {
            error = Fill(kErrDirectoryBehind, {std::to_string(d)});
            return false;
        }
    }
    // Sections keep their order in both the file and the address space;
    // only the relocations may come behind the resources, and their
    // entries must not refer to anything that moves.
    uint32_t relocationRva = 0, relocationSize = 0;
    directory(kRelocationDirectory, relocationRva, relocationSize);
    for (size_t i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (i > 0 && s.virtualAddress < sections[i - 1].virtualAddress) {
            error = kErrLayout;
            return false;
        }
        if (i < r && s.rawSize != 0 && uint64_t(s.rawOffset) + s.rawSize > resource.rawOffset) {
            error = kErrLayout;
            return false;
        }
        if (i > r) {
            bool relocations = relocationRva != 0 && relocationRva == s.virtualAddress;
            if (!relocations) {
                error = kErrBehind;
                return false;
            }
            if (s.rawSize != 0 && s.rawOffset < uint64_t(resource.rawOffset) + resource.rawSize) {
                error = kErrLayout;
                return false;
            }
        }
    }
    if (relocationRva != 0 && relocationRva > resource.virtualAddress) {
        const Section* s = nullptr;
        for (size_t i = r + 1; i < sections.size(); ++i)
            if (sections[i].virtualAddress == relocationRva)
                s = &sections[i];
        if (!s || relocationSize > s->rawSize || uint64_t(s->rawOffset) + s->rawSize > image.size()) {
            error = kErrRelocations;
            return false;
        }
        for (uint32_t at = 0; at + 8 <= relocationSize;) {
            uint32_t page = Get32(image, s->rawOffset + at);
            uint32_t block = Get32(image, s->rawOffset + at + 4);
            if (block < 8 || page >= resource.virtualAddress) {
                error = kErrRelocations;
                return false;
            }
            at += block;
        }
    }

    std::string section;
    if (!BuildResourceDirectory(resources, resource.virtualAddress, section, error))
        return false;
    const uint32_t newRawSize = static_cast<uint32_t>(AlignUp(section.size(), fileAlignment));
    const uint32_t newVirtualSize = static_cast<uint32_t>(section.size());

    // The file: everything before the resources, the new resources, the
    // sections behind them moved up, then whatever followed the last one.
    uint64_t end = 0;
    for (const Section& s : sections)
        if (s.rawSize != 0)
            end = std::max<uint64_t>(end, uint64_t(s.rawOffset) + s.rawSize);
    if (end > image.size()) {
        error = kErrNotPe;
        return false;
    }
    out = image.substr(0, resource.rawOffset);
    out += section;
    out.resize(resource.rawOffset + static_cast<size_t>(newRawSize), '\0');
    Set32(out, sectionTable + r * kSectionEntrySize + 8, newVirtualSize);
    Set32(out, sectionTable + r * kSectionEntrySize + 16, newRawSize);
    uint64_t nextAddress = AlignUp(uint64_t(resource.virtualAddress) + std::max<uint32_t>(newVirtualSize, 1), sectionAlignment);
    uint64_t lastEnd = nextAddress;
    for (size_t i = r + 1; i < sections.size(); ++i) {
        const Section& s = sections[i];
        size_t e = sectionTable + i * kSectionEntrySize;
        if (s.virtualAddress == relocationRva)
            Set32(out, directories + 8 * kRelocationDirectory, static_cast<uint32_t>(nextAddress));
        Set32(out, e + 12, static_cast<uint32_t>(nextAddress));
        if (s.rawSize != 0) {
            Set32(out, e + 20, static_cast<uint32_t>(out.size()));
            out.append(image, s.rawOffset, s.rawSize);
        }
        uint32_t extent = s.virtualSize != 0 ? s.virtualSize : s.rawSize;
        lastEnd = AlignUp(nextAddress + std::max<uint32_t>(extent, 1), sectionAlignment);
        nextAddress = lastEnd;
    }
    if (lastEnd > 0xFFFFFFFFu) {
        error = kErrTooLarge;
        return false;
    }
    out.append(image, static_cast<size_t>(end), std::string::npos);

    Set32(out, directories + 8 * kResourceDirectory + 4, newVirtualSize);
    Set32(out, optional + 56, static_cast<uint32_t>(lastEnd));   // SizeOfImage
    uint32_t initialised = Get32(image, optional + 8);
    initialised = initialised - std::min(initialised, resource.rawSize) + newRawSize;
    Set32(out, optional + 8, initialised);
    const size_t checksum = optional + 64;
    Set32(out, checksum, 0);
    Set32(out, checksum, PeImageChecksum(reinterpret_cast<const uint8_t*>(out.data()), static_cast<int32_t>(out.size()),
                                         static_cast<int32_t>(checksum)));
    return true;
}
