// The installer's identity: the resource writer read back through the
// resource reader, the sections behind the resources moved with the header
// following, the icon, version block and execution level a project gives
// (and their defaults from [product]), and the icon files and version
// numbers the builder refuses.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "archive/pe_writer.h"
#include "builder/installer_identity.h"
#include "builder/pe_resource_writer.h"
#include "builder/pe_resources.h"
#include "builder/stub_check.h"
#include "builder/version_block.h"
#include "builder_fixture.h"
#include "tests/support/test_pe_image.h"

using namespace builder_test;

namespace {

const size_t kH = test_pe::kHeaderOffset;
const size_t kDirectories = kH + 24 + 96;
const size_t kSectionTable = kH + 24 + test_pe::kOptionalSize;
const size_t kCheckSum = kH + 24 + 64;
const size_t kSizeOfImage = kH + 24 + 56;

uint32_t Get32(const std::string& b, size_t at)
{
    uint32_t v = 0;
    memcpy(&v, b.data() + at, 4);
    return v;
}
void Set32(std::string& b, size_t at, uint32_t v) { memcpy(&b[at], &v, 4); }
void Put16(std::string& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

PeResource Resource(PeResourceId type, PeResourceId name, uint16_t language, std::string data)
{
    PeResource r;
    r.type = type;
    r.name = name;
    r.language = language;
    r.data = std::move(data);
    return r;
}

PeResourceId N(int n) { return PeResourceId::Number(n); }

struct Section {
    uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};
Section SectionAt(const std::string& image, int i)
{
    size_t e = kSectionTable + static_cast<size_t>(i) * 40;
    return Section{Get32(image, e + 8), Get32(image, e + 12), Get32(image, e + 16), Get32(image, e + 20)};
}

// Four sections: code, data, the resources (three small resources) and
// the base relocations (one block for the code page).
std::string ImageWithRelocations(std::string& relocations)
{
    std::string image = test_pe::MakeImage(4, 3);
    Section resources = SectionAt(image, 2), reloc = SectionAt(image, 3);
    std::string tree;
    std::string error;
    EXPECT_TRUE(BuildResourceDirectory({Resource(N(10), N(1), 0x409, "old")}, resources.virtualAddress, tree, error));
    memset(&image[resources.rawOffset], 0, resources.rawSize);
    memcpy(&image[resources.rawOffset], tree.data(), tree.size());
    Set32(image, kDirectories + 2 * 8, resources.virtualAddress);
    Set32(image, kDirectories + 2 * 8 + 4, static_cast<uint32_t>(tree.size()));
    relocations.clear();
    Put32(relocations, 0x1000);
    Put32(relocations, 12);
    Put16(relocations, 0x3010);
    Put16(relocations, 0x3020);
    memset(&image[reloc.rawOffset], 0, reloc.rawSize);
    memcpy(&image[reloc.rawOffset], relocations.data(), relocations.size());
    Set32(image, kDirectories + 5 * 8, reloc.virtualAddress);
    Set32(image, kDirectories + 5 * 8 + 4, static_cast<uint32_t>(relocations.size()));
    return image;
}

TEST(ResourceWriter, RoundTripThroughTheReaderInTheLoadersOrder)
{
    // Given out of order: named types and names, several languages, an
    // empty resource and one large enough to grow the section.
    std::vector<PeResource> given = {
        Resource(N(24), N(1), 0x409, "<assembly/>"),
        Resource(PeResourceId::Name("ZETA"), N(7), 0, "z"),
        Resource(N(3), N(2), 0x407, std::string(5000, 'b')),
        Resource(N(3), N(2), 0x409, "x"),
        Resource(N(3), PeResourceId::Name("NAMED"), 0x409, ""),
        Resource(PeResourceId::Name("ALPHA"), PeResourceId::Name("B"), 0x409, "ab"),
        Resource(N(3), N(1), 0x409, "first"),
    };
    std::string stub = MakeTestStub();
    std::string out, error;
    ASSERT_TRUE(ReplacePeResources(stub, given, out, error)) << error;

    PeResourceTable table;
    ASSERT_TRUE(ReadPeResources(out, table, error)) << error;
    const char* expected[][3] = {{"ALPHA", "B", "1033"}, {"ZETA", "7", "0"},   {"3", "NAMED", "1033"},
                                 {"3", "1", "1033"},     {"3", "2", "1031"},   {"3", "2", "1033"},
                                 {"24", "1", "1033"}};
    ASSERT_EQ(table.resources.size(), 7u);
    for (size_t i = 0; i < table.resources.size(); ++i) {
        const PeResource& r = table.resources[i];
        EXPECT_EQ(r.type.Text(), expected[i][0]) << i;
        EXPECT_EQ(r.name.Text(), expected[i][1]) << i;
        EXPECT_EQ(std::to_string(r.language), expected[i][2]) << i;
        EXPECT_EQ(r.dataRva % 8, 0u) << i;
        bool found = false;
        for (const PeResource& g : given)
            found = found || (g.type == r.type && g.name == r.name && g.language == r.language && g.data == r.data);
        EXPECT_TRUE(found) << i;
    }
    // The header follows: the section's and the directory's sizes, the
    // image size and the checksum.
    Section resources = SectionAt(out, table.sectionIndex);
    EXPECT_EQ(table.directorySize, resources.virtualSize);
    EXPECT_EQ(resources.rawSize % test_pe::kFileAlignment, 0u);
    EXPECT_EQ(out.size(), resources.rawOffset + resources.rawSize);
    EXPECT_EQ(Get32(out, kSizeOfImage),
              (resources.virtualAddress + resources.virtualSize + 0xFFF) / 0x1000 * 0x1000);
    EXPECT_EQ(Get32(out, kCheckSum), PeImageChecksum(reinterpret_cast<const uint8_t*>(out.data()),
                                                      static_cast<int32_t>(out.size()), static_cast<int32_t>(kCheckSum)));
    // The same resources give the same bytes, whatever order they come in.
    std::vector<PeResource> reversed(given.rbegin(), given.rend());
    std::string again;
    ASSERT_TRUE(ReplacePeResources(stub, reversed, again, error)) << error;
    EXPECT_TRUE(again == out);

    given.push_back(Resource(N(3), N(2), 0x409, "twice"));
    EXPECT_FALSE(ReplacePeResources(stub, given, out, error));
    EXPECT_NE(error.find("two resources share type 3, name 2 and language 1033"), std::string::npos) << error;
}

TEST(ResourceWriter, RelocationsBehindTheResourcesMoveUp)
{
    std::string relocations, error, out;
    std::string image = ImageWithRelocations(relocations);
    const Section before = SectionAt(image, 3);
    std::vector<PeResource> grown = {Resource(N(10), N(1), 0x409, std::string(9000, 'r'))};
    ASSERT_TRUE(ReplacePeResources(image, grown, out, error)) << error;

    Section resources = SectionAt(out, 2), moved = SectionAt(out, 3);
    EXPECT_GT(resources.virtualSize, 9000u);
    EXPECT_EQ(moved.virtualAddress, (resources.virtualAddress + resources.virtualSize + 0xFFF) / 0x1000 * 0x1000);
    EXPECT_EQ(moved.rawOffset, resources.rawOffset + resources.rawSize);
    EXPECT_EQ(moved.rawSize, before.rawSize);
    EXPECT_EQ(out.compare(moved.rawOffset, relocations.size(), relocations), 0);
    EXPECT_EQ(Get32(out, kDirectories + 5 * 8), moved.virtualAddress);
    EXPECT_EQ(Get32(out, kDirectories + 5 * 8 + 4), relocations.size());
    EXPECT_EQ(Get32(out, kSizeOfImage), moved.virtualAddress + 0x1000);
    // What lies before the resources is untouched.
    EXPECT_EQ(out.compare(SectionAt(out, 0).rawOffset, 2 * test_pe::kFileAlignment, image,
                          SectionAt(image, 0).rawOffset, 2 * test_pe::kFileAlignment),
              0);
    PeResourceTable table;
    ASSERT_TRUE(ReadPeResources(out, table, error)) << error;
    ASSERT_EQ(table.resources.size(), 1u);
    EXPECT_EQ(table.resources[0].data, grown[0].data);
    // The archive writer takes the result as a stub.
    PeSetupWriter setup;
    String why;
    EXPECT_TRUE(setup.Parse(String(out.data(), static_cast<int32_t>(out.size())), why)) << why.Text();

    // Images the writer refuses rather than break.
    struct Refusal {
        const char* what;
        void (*damage)(std::string&);
        const char* message;
    } refusals[] = {
        {"a section behind the resources other than the relocations",
         [](std::string& i) { Set32(i, kDirectories + 5 * 8, 0); }, "other than the base relocations"},
        {"a certificate", [](std::string& i) { Set32(i, kDirectories + 4 * 8, 0x5000); }, "certificate"},
        {"a relocation that refers to the resources",
         [](std::string& i) { Set32(i, SectionAt(i, 3).rawOffset, 0x3000); }, "base relocations"},
        {"another data directory behind the resources",
         [](std::string& i) { Set32(i, kDirectories + 6 * 8, 0x4000); }, "data directory 6"},
    };
    for (const Refusal& r : refusals) {
        std::string damaged = image;
        r.damage(damaged);
        error.clear();
        EXPECT_FALSE(ReplacePeResources(damaged, grown, out, error)) << r.what;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.what << ": " << error;
    }
}

// A bitmap icon image of `size` pixels.
std::string BitmapImage(int size)
{
    std::string image;
    Put32(image, 40);
    Put32(image, static_cast<uint32_t>(size));
    Put32(image, static_cast<uint32_t>(size * 2));
    Put16(image, 1);
    Put16(image, 32);
    image.append(24, '\0');
    image.append(static_cast<size_t>(size * size * 4), static_cast<char>(size));
    image.append(static_cast<size_t>(size * 4), '\0');
    return image;
}

std::string IconFileOf(const std::vector<std::string>& images)
{
    std::string file;
    Put16(file, 0);
    Put16(file, 1);
    Put16(file, static_cast<uint16_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const std::string& image : images) {
        uint8_t size = static_cast<uint8_t>(Get32(image, 4));
        file += std::string{static_cast<char>(size), static_cast<char>(size), 0, 0};
        Put16(file, 1);
        Put16(file, 32);
        Put32(file, static_cast<uint32_t>(image.size()));
        Put32(file, offset);
        offset += static_cast<uint32_t>(image.size());
    }
    for (const std::string& image : images)
        file += image;
    return file;
}

// A stub with the resources the real one has: its icon, a version block
// with an entry of its own and a manifest that asks for administrator
// rights (besides the stub marker).
std::string StubWithIdentity()
{
    std::string stub = MakeTestStub();
    PeResourceTable table;
    std::string error, out;
    EXPECT_TRUE(ReadPeResources(stub, table, error)) << error;
    std::vector<PeResource> resources = table.resources;
    VersionBlock block;
    SetVersionString(block, "ProductName", "Ostrivane Setup");
    SetVersionString(block, "InternalName", "setup");
    resources.push_back(Resource(N(kPeResourceVersion), N(1), 0x409, WriteVersionBlock(block)));
    resources.push_back(Resource(N(kPeResourceManifest), N(1), 0x409,
                                 "<assembly><dependency/><trustInfo><security><requestedPrivileges>"
                                 "<requestedExecutionLevel level='requireAdministrator' uiAccess='false'/>"
                                 "</requestedPrivileges></security></trustInfo></assembly>"));
    resources.push_back(Resource(N(kPeResourceIcon), N(1), 0x409, BitmapImage(16)));
    resources.push_back(Resource(N(kPeResourceIcon), N(2), 0x409, BitmapImage(32)));
    std::vector<IconImage> images(2);
    images[0].data = BitmapImage(16);
    images[1].data = BitmapImage(32);
    resources.push_back(Resource(N(kPeResourceGroupIcon), N(1), 0x409, GroupIconData(images, {1, 2})));
    EXPECT_TRUE(ReplacePeResources(stub, resources, out, error)) << error;
    return out;
}

InstallerIdentity ReadBack(const std::string& path, bool& hasLevel)
{
    InstallerIdentity identity;
    std::string error;
    EXPECT_TRUE(ReadInstallerIdentity(ReadFile(path), identity, hasLevel, error)) << error;
    return identity;
}

TEST(Identity, TheProjectsIdentityAndItsDefaultsReachTheInstaller)
{
    TempFolder folder;
    std::string stub = folder.Write("stub.exe", StubWithIdentity());
    folder.Write("payload/a.txt", "A");
    std::vector<std::string> images = {BitmapImage(16), BitmapImage(32), BitmapImage(48)};
    folder.Write("art/app.ico", IconFileOf(images));
    const std::string product = "[product]\nname = \"Widget\"\nversion = \"2.15.3\"\npublisher = \"Acme\"\n";
    const std::string file = "[[file]]\nsource = \"payload/a.txt\"\n";
    struct Case {
        const char* what;
        std::string project;
        std::vector<std::string> texts;  // in IdentityText order
        ExecutionLevel level;
        size_t icons;
    } cases[] = {
        {"defaults from [product]", product + file,
         {"Widget", "Acme", "Widget Setup", "2.15.3", "2.15.3", "Copyright (C) Acme", "widget-setup.exe"},
         kAsInvoker, 2},
        {"every key, an icon of three sizes and a recommendation",
         product + "administrator = \"recommended\"\n" +
             "[identity]\nicon = \"art/app.ico\"\nproduct_name = \"Widget Suite\"\ncompany_name = \"Acme Ltd\"\n"
             "file_description = \"Widget Suite Installer\"\nfile_version = \"2.15.3.7\"\n"
             "product_version = \"2.15\"\nlegal_copyright = \"\xC2\xA9 2025 Acme\"\noriginal_filename = \"ws.exe\"\n" +
             file,
         {"Widget Suite", "Acme Ltd", "Widget Suite Installer", "2.15.3.7", "2.15", "\xC2\xA9 2025 Acme", "ws.exe"},
         kHighestAvailable, 3},
        {"required rights, an entry left out",
         product + "administrator = \"required\"\n[identity]\nlegal_copyright = \"\"\n" + file,
         {"Widget", "Acme", "Widget Setup", "2.15.3", "2.15.3", "", "widget-setup.exe"}, kRequireAdministrator, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("project.toml", c.project);
        std::string output = folder / "widget-setup.exe";
        ToolRun run = RunTool({"build", folder / "project.toml", "--stub", stub, "-o", output});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(RunTool({"verify", output}).exitCode, 0);
        bool hasLevel = false;
        InstallerIdentity identity = ReadBack(output, hasLevel);
        for (int t = 0; t < kIdentityTextCount; ++t)
            EXPECT_EQ(identity.texts[t], c.texts[t]) << IdentityTextName(static_cast<IdentityText>(t));
        EXPECT_TRUE(hasLevel);
        EXPECT_EQ(identity.level, c.level);
        ASSERT_EQ(identity.icon.size(), c.icons);
        for (size_t i = 0; i < c.icons; ++i)
            EXPECT_TRUE(identity.icon[i].data == (c.icons == 3 ? images[i] : BitmapImage(16 << i))) << i;

        // The stub's own entries and resources stay.
        std::string built = ReadFile(output);
        PeResourceTable table;
        std::string error;
        ASSERT_TRUE(ReadPeResources(built, table, error)) << error;
        const PeResource* version = FindPeResource(table, N(kPeResourceVersion), N(1));
        ASSERT_NE(version, nullptr);
        VersionBlock block;
        ASSERT_TRUE(ParseVersionBlock(version->data, block, error)) << error;
        EXPECT_EQ(VersionString(block, "InternalName"), "setup");
        uint32_t high = 0, low = 0;
        ASSERT_TRUE(VersionNumbers(c.texts[kIdentityFileVersion], high, low));
        EXPECT_EQ(block.fixed[kFixedFileVersionHigh], high);
        EXPECT_EQ(block.fixed[kFixedFileVersionLow], low);
        const PeResource* manifest = FindPeResource(table, N(kPeResourceManifest), N(1));
        ASSERT_NE(manifest, nullptr);
        EXPECT_NE(manifest->data.find("<dependency/>"), std::string::npos);
        EXPECT_NE(FindPeResource(table, N(kPeResourceRcData), PeResourceId::Name(kStubMarkerName)), nullptr);
        size_t iconCount = 0;
        for (const PeResource& r : table.resources)
            iconCount += r.type.number == kPeResourceIcon;
        EXPECT_EQ(iconCount, c.icons);
    }
}

TEST(Identity, AStubWithoutVersionBlockOrManifestGetsBoth)
{
    TempFolder folder;
    std::string stub = folder.Write("stub.exe", MakeTestStub());
    folder.Write("payload/a.txt", "A");
    folder.Write("project.toml", "[product]\nname = \"Widget\"\n[[file]]\nsource = \"payload/a.txt\"\n");
    ToolRun run = RunTool({"build", folder / "project.toml", "--stub", stub, "-o", folder / "w.exe"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    bool hasLevel = false;
    InstallerIdentity identity = ReadBack(folder / "w.exe", hasLevel);
    EXPECT_EQ(identity.texts[kIdentityProductName], "Widget");
    EXPECT_EQ(identity.texts[kIdentityFileVersion], "");
    EXPECT_EQ(identity.texts[kIdentityOriginalFilename], "w.exe");
    EXPECT_TRUE(hasLevel);
    EXPECT_EQ(identity.level, kAsInvoker);
    EXPECT_TRUE(identity.icon.empty());
}

TEST(Identity, BadIconsAndVersionNumbersAreRefusedWithTheirLine)
{
    std::string good = IconFileOf({BitmapImage(16)});
    auto damaged = [&good](size_t at, std::string bytes) {
        std::string file = good;
        file.replace(at, bytes.size(), bytes);
        return file;
    };
    const std::string head = "[product]\nname = \"Widget\"\nversion = \"1.0\"\n";
    struct Case {
        const char* what;
        std::string ico;
        std::string identity;
        std::string product;
        std::string message;
    } cases[] = {
        {"an empty file", "", "", head, "project.toml:6: 'icon': "},
        {"a file too short for its directory", std::string("\0\0\1", 3), "", head, "too short for an icon directory"},
        {"a PNG file", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'), "", head, "does not start with an icon directory"},
        {"a cursor", damaged(2, std::string("\x02\x00", 2)), "", head, "the file is a cursor, not an icon"},
        {"no images", damaged(4, std::string("\x00\x00", 2)), "", head, "lists no images"},
        {"entries past the end", damaged(4, std::string("\xFF\x00", 2)), "", head, "run past the end of the file"},
        {"an image outside the file", damaged(6 + 12, std::string("\xFF\xFF\x00\x00", 4)), "", head,
         "image 1 lies outside the file"},
        {"an image that is no picture", damaged(22, "JUNK"), "", head, "image 1 is neither a PNG nor a bitmap"},
        {"a file version part above 65535", good, "file_version = \"1.70000\"\n", head,
         "project.toml:7: 'file_version' \"1.70000\" can't be a version number"},
        {"a product version that can't be one", good, "", "[product]\nname = \"Widget\"\nversion = \"20250101\"\n",
         "project.toml:3: 'version' \"20250101\" can't be the installer's version number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::string stub = folder.Write("stub.exe", MakeTestStub());
        folder.Write("payload/a.txt", "A");
        folder.Write("bad.ico", c.ico);
        folder.Write("project.toml", c.product + "\n[identity]\nicon = \"bad.ico\"\n" + c.identity +
                                         "[[file]]\nsource = \"payload/a.txt\"\n");
        ToolRun run = RunTool({"build", folder / "project.toml", "--stub", stub, "-o", folder / "w.exe"});
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(folder / "w.exe"));
    }
}

TEST(Identity, VersionTextsAsNumbers)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t high, low;
    } cases[] = {
        {"2.15.3", true, 0x2000F, 0x30000}, {"1.2.3.4.5", true, 0x10002, 0x30004}, {"1.0 beta", true, 0x10000, 0},
        {"3-rc1", true, 0x30000, 0},         {"", true, 0, 0},                      {"v2", true, 0, 0},
        {"65535.1", true, 0xFFFF0001, 0},    {"65536", false, 0, 0},               {"1.2.99999", false, 0, 0},
    };
    for (const Case& c : cases) {
        uint32_t high = 7, low = 7;
        EXPECT_EQ(VersionNumbers(c.text, high, low), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(high, c.high) << c.text;
            EXPECT_EQ(low, c.low) << c.text;
        }
    }
}

TEST(Identity, VersionBlockRoundTrip)
{
    VersionBlock block;
    block.fixed[kFixedFileVersionHigh] = 0x10002;
    SetVersionString(block, "ProductName", "Wid\xC3\xA9get \xF0\x9F\x93\xA6");
    SetVersionString(block, "Comments", "odd");
    SetVersionString(block, "Comments", "");
    SetVersionString(block, "FileVersion", "1.2");
    block.translations = {0x04B00409u, 0x04E40407u};
    VersionBlock read;
    std::string error;
    ASSERT_TRUE(ParseVersionBlock(WriteVersionBlock(block), read, error)) << error;
    EXPECT_EQ(read.strings, (std::vector<std::pair<std::string, std::string>>{
                                {"ProductName", "Wid\xC3\xA9get \xF0\x9F\x93\xA6"}, {"FileVersion", "1.2"}}));
    EXPECT_EQ(read.fixed[kFixedFileVersionHigh], 0x10002u);
    EXPECT_EQ(read.tableKey, "040904b0");
    EXPECT_EQ(read.translations, block.translations);
    std::string bytes = WriteVersionBlock(block);
    for (size_t cut : {size_t(0), size_t(5), bytes.size() / 2}) {
        std::string shortened = bytes;
        shortened.resize(cut);
        EXPECT_FALSE(ParseVersionBlock(shortened, read, error)) << cut;
    }
}

}  // namespace
