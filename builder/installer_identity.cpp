// Writing an installer's icon, version block and execution level into its
// resources.
#include "builder/installer_identity.h"

#include "builder/pe_resource_writer.h"
#include "builder/pe_resources.h"
#include "builder/version_block.h"
#include "builder/project_error.h"

namespace {

// Messages of this file.
const char kErrVersion[] = "the stub's version resource can't be read: {}";
const char kErrVersionNumber[] = "\"{}\" can't be a version number of the installer: a part exceeds 65535";
const char kErrIconGroup[] = "the stub's group icon 1 is damaged";
const char kErrManifestLevel[] = "the stub's manifest has a requestedExecutionLevel without a level";

const char* const kTextNames[kIdentityTextCount] = {
    "ProductName", "CompanyName", "FileDescription", "FileVersion", "ProductVersion", "LegalCopyright",
    "OriginalFilename"};
const char* const kLevelNames[] = {"asInvoker", "requireAdministrator", "highestAvailable"};

const int kIconGroupName = 1;          // the icon the installer's windows load
const int kVersionName = 1;
const int kManifestName = 1;           // the process's own manifest
const uint16_t kDefaultLanguage = 0x409;
const size_t kGroupHeaderSize = 6;
const size_t kGroupEntrySize = 14;

const char kLevelElement[] = "requestedExecutionLevel";
const char kLevelAttribute[] = "level=";
const char kAssemblyEnd[] = "</assembly>";
const char kTrustInfo[] =
    "  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">\n"
    "    <security>\n"
    "      <requestedPrivileges>\n"
    "        <requestedExecutionLevel level=\"{}\" uiAccess=\"false\"/>\n"
    "      </requestedPrivileges>\n"
    "    </security>\n"
    "  </trustInfo>\n";
const char kManifestStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n";

uint16_t Get16(const std::string& b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

bool IsType(const PeResource& r, int type) { return r.type.number == type; }
bool IsResource(const PeResource& r, int type, int name) { return r.type.number == type && r.name.number == name; }

// The RT_ICON numbers a group icon names; false when it is damaged.
bool GroupMembers(const std::string& group, std::vector<int>& ids)
{
    if (group.size() < kGroupHeaderSize)
        return false;
    size_t count = Get16(group, 4);
    if (kGroupHeaderSize + count * kGroupEntrySize > group.size())
        return false;
    for (size_t i = 0; i < count; ++i)
        ids.push_back(Get16(group, kGroupHeaderSize + i * kGroupEntrySize + 12));
    return true;
}

// Where the value of the manifest's level attribute lies; false when the
// manifest names no level element.
bool FindLevel(const std::string& manifest, size_t& valueStart, size_t& valueEnd, bool& malformed)
{
    malformed = false;
    size_t element = manifest.find(kLevelElement);
    if (element == std::string::npos)
        return false;
    size_t close = manifest.find('>', element);
    size_t attribute = manifest.find(kLevelAttribute, element);
    if (attribute == std::string::npos || (close != std::string::npos && attribute > close)) {
        malformed = true;
        return true;
    }
    size_t quote = attribute + sizeof kLevelAttribute - 1;
    if (quote >= manifest.size() || (manifest[quote] != '"' && manifest[quote] != '\'')) {
        malformed = true;
        return true;
    }
    size_t end = manifest.find(manifest[quote], quote + 1);
    if (end == std::string::npos) {
        malformed = true;
        return true;
    }
    valueStart = quote + 1;
    valueEnd = end;
    return true;
}

// The manifest with its level set (a trust block added when it has none).
bool ManifestWithLevel(std::string manifest, ExecutionLevel level, std::string& out, std::string& error)
{
    const std::string name = ExecutionLevelName(level);
    if (manifest.empty())
        manifest = std::string(kManifestStart) + kAssemblyEnd + "\n";
    size_t start = 0, end = 0;
    bool malformed = false;
    if (FindLevel(manifest, start, end, malformed)) {
        if (malformed) {
            error = kErrManifestLevel;
            return false;
        }
        manifest.replace(start, end - start, name);
    } else {
        size_t closing = manifest.rfind(kAssemblyEnd);
        if (closing == std::string::npos)
            closing = manifest.size();
        manifest.insert(closing, Fill(kTrustInfo, {name}));
    }
    out = manifest;
    return true;
}

}  // namespace

ExecutionLevel ExecutionLevelFor(uint8_t adminRequirement)
{
    switch (adminRequirement) {
    case 1:
        return kRequireAdministrator;
    case 2:
        return kHighestAvailable;
    default:
        return kAsInvoker;
    }
}

const char* ExecutionLevelName(ExecutionLevel level) { return kLevelNames[level]; }

const char* IdentityTextName(IdentityText text) { return kTextNames[text]; }

bool ApplyInstallerIdentity(const InstallerIdentity& identity, std::string& image, std::string& error)
{
    PeResourceTable table;
    if (!ReadPeResources(image, table, error))
        return false;
    std::vector<PeResource> kept;
    const PeResource* version = nullptr;
    const PeResource* manifest = nullptr;
    const PeResource* group = nullptr;
    for (const PeResource& r : table.resources) {
        if (IsResource(r, kPeResourceVersion, kVersionName) && !version)
            version = &r;
        else if (IsResource(r, kPeResourceManifest, kManifestName) && !manifest)
            manifest = &r;
        else if (IsResource(r, kPeResourceGroupIcon, kIconGroupName) && !group)
            group = &r;
    }

    // The version block: the stub's own entries stay unless the identity
    // names them.
    VersionBlock block;
    if (version && !ParseVersionBlock(version->data, block, error)) {
        error = Fill(kErrVersion, {error});
        return false;
    }
    for (int t = 0; t < kIdentityTextCount; ++t)
        SetVersionString(block, kTextNames[t], identity.texts[t]);
    const struct {
        IdentityText text;
        VersionFixedWord high, low;
    } numbers[] = {{kIdentityFileVersion, kFixedFileVersionHigh, kFixedFileVersionLow},
                   {kIdentityProductVersion, kFixedProductVersionHigh, kFixedProductVersionLow}};
    for (const auto& n : numbers) {
        if (!VersionNumbers(identity.texts[n.text], block.fixed[n.high], block.fixed[n.low])) {
            error = Fill(kErrVersionNumber, {identity.texts[n.text]});
            return false;
        }
    }

    std::string manifestText;
    if (!ManifestWithLevel(manifest ? manifest->data : std::string(), identity.level, manifestText, error))
        return false;

    // The icon: the old group's images go, the new ones take the lowest
    // numbers that no other icon uses.
    std::vector<int> replaced;
    if (!identity.icon.empty() && group && !GroupMembers(group->data, replaced)) {
        error = kErrIconGroup;
        return false;
    }
    std::vector<int> used;
    for (const PeResource& r : table.resources) {
        if (&r == version || &r == manifest || (!identity.icon.empty() && &r == group))
            continue;
        if (!identity.icon.empty() && IsType(r, kPeResourceIcon) && r.name.number >= 0) {
            bool member = false;
            for (int id : replaced)
                member = member || id == r.name.number;
            if (member)
                continue;
            used.push_back(r.name.number);
        }
        kept.push_back(r);
    }

    auto make = [](int type, int name, uint16_t language, const std::string& data) {
        PeResource r;
        r.type = PeResourceId::Number(type);
        r.name = PeResourceId::Number(name);
        r.language = language;
        r.data = data;
        return r;
    };
    kept.push_back(make(kPeResourceVersion, kVersionName, version ? version->language : kDefaultLanguage,
                        WriteVersionBlock(block)));
    kept.push_back(make(kPeResourceManifest, kManifestName, manifest ? manifest->language : kDefaultLanguage,
                        manifestText));
    if (!identity.icon.empty()) {
        uint16_t language = group ? group->language : kDefaultLanguage;
        auto taken = [&used](int id) {
            for (int u : used)
                if (u == id)
                    return true;
            return false;
        };
        std::vector<int> ids;
        int next = 1;
        for (const IconImage& icon : identity.icon) {
            while (taken(next))
                ++next;
            ids.push_back(next);
            kept.push_back(make(kPeResourceIcon, next, language, icon.data));
            ++next;
        }
        kept.push_back(make(kPeResourceGroupIcon, kIconGroupName, language, GroupIconData(identity.icon, ids)));
    }

    std::string rebuilt;
    if (!ReplacePeResources(image, kept, rebuilt, error))
        return false;
    image.swap(rebuilt);
    return true;
}

bool ReadInstallerIdentity(const std::string& image, InstallerIdentity& out, bool& hasManifestLevel,
                           std::string& error)
{
    out = InstallerIdentity();
    hasManifestLevel = false;
    PeResourceTable table;
    if (!ReadPeResources(image, table, error))
        return false;
    if (const PeResource* version =
            FindPeResource(table, PeResourceId::Number(kPeResourceVersion), PeResourceId::Number(kVersionName))) {
        VersionBlock block;
        if (!ParseVersionBlock(version->data, block, error))
            return false;
        for (int t = 0; t < kIdentityTextCount; ++t)
            out.texts[t] = VersionString(block, kTextNames[t]);
    }
    if (const PeResource* manifest =
            FindPeResource(table, PeResourceId::Number(kPeResourceManifest), PeResourceId::Number(kManifestName))) {
        size_t start = 0, end = 0;
        bool malformed = false;
        if (FindLevel(manifest->data, start, end, malformed) && !malformed) {
            std::string level = manifest->data.substr(start, end - start);
            for (int l = kAsInvoker; l <= kHighestAvailable; ++l)
                if (level == kLevelNames[l]) {
                    out.level = static_cast<ExecutionLevel>(l);
                    hasManifestLevel = true;
                }
        }
    }
    if (const PeResource* group =
            FindPeResource(table, PeResourceId::Number(kPeResourceGroupIcon), PeResourceId::Number(kIconGroupName))) {
        std::vector<int> ids;
        if (!GroupMembers(group->data, ids)) {
            error = kErrIconGroup;
            return false;
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            const PeResource* icon =
                FindPeResource(table, PeResourceId::Number(kPeResourceIcon), PeResourceId::Number(ids[i]));
            IconImage image;
            size_t e = kGroupHeaderSize + i * kGroupEntrySize;
            image.width = static_cast<uint8_t>(group->data[e]);
            image.height = static_cast<uint8_t>(group->data[e + 1]);
            image.colourCount = static_cast<uint8_t>(group->data[e + 2]);
            image.planes = Get16(group->data, e + 4);
            image.bitCount = Get16(group->data, e + 6);
            if (icon)
                image.data = icon->data;
            out.icon.push_back(image);
        }
    }
    return true;
}
