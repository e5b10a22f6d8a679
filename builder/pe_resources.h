// pe_resources.h - the resources of a PE executable held in memory,
// read without Windows.
//
// Offers ReadPeResources: walks the resource directory of a 32- or 64-bit
// PE image (type, name, language levels) with every offset checked against
// the image, and returns each resource with its identifiers, code page and
// bytes, plus where the directory lies (so a writer can replace it).
// FindPeResource picks one resource by type and name.  Portable: the
// builder checks and edits stubs with it, tests read built installers.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Resource types used by the builder (the Win32 RT_* numbers).
const int kPeResourceIcon = 3;
const int kPeResourceRcData = 10;
const int kPeResourceGroupIcon = 14;
const int kPeResourceVersion = 16;
const int kPeResourceManifest = 24;

// A type or name: a number, or (number < 0) a UTF-16 name.  Resource
// compilers store names upper-cased.
struct PeResourceId {
    int number = -1;
    std::u16string name;

    static PeResourceId Number(int n);
    static PeResourceId Name(const char* ascii);
    bool operator==(const PeResourceId& other) const { return number == other.number && name == other.name; }
    bool operator!=(const PeResourceId& other) const { return !(*this == other); }
    // "16" or "NAME" (non-ASCII characters as '?'), for messages.
    std::string Text() const;
};

struct PeResource {
    PeResourceId type;
    PeResourceId name;
    uint16_t language = 0;
    uint32_t codePage = 0;
    uint32_t dataRva = 0;     // where the bytes lie in the image
    std::string data;
};

struct PeResourceTable {
    std::vector<PeResource> resources;   // in directory order
    // Where the resource directory lies: its data-directory entry and the
    // section holding it (-1 with no resources at all).
    uint32_t directoryRva = 0;
    uint32_t directorySize = 0;
    int sectionIndex = -1;
    uint32_t sectionFileOffset = 0;      // the section's raw data in the file
    uint32_t sectionRawSize = 0;
};

// False with a reason when `image` is not a PE executable or its resource
// directory is damaged.  An image without resources gives an empty table.
bool ReadPeResources(const std::string& image, PeResourceTable& out, std::string& error);

// The first resource of `type` and `name` (any language), or null.
const PeResource* FindPeResource(const PeResourceTable& table, const PeResourceId& type, const PeResourceId& name);
