// The installer's own identity end to end: a project with an [identity]
// table is built by the Windows build of ostrivane, Windows' own resource
// functions read the icon, the version block and the manifest back from
// the installer (and from the uninstaller it leaves), and the installer,
// asking for no administrator rights, installs into a per-user folder and
// uninstalls again.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e_fixture.h"
#include "installer_spec.h"
#include "png_writer.h"
#include "uidriver.h"

namespace {

void Put16(std::string& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

// A 32-bit bitmap icon image of one colour: header, pixels, AND mask.
std::string BitmapImage(int size, uint32_t bgra) {
    std::string image;
    Put32(image, 40);
    Put32(image, uint32_t(size));
    Put32(image, uint32_t(size * 2));
    Put16(image, 1);
    Put16(image, 32);
    for (int i = 0; i < 6; ++i) Put32(image, 0);
    for (int i = 0; i < size * size; ++i) Put32(image, bgra);
    image.append(size_t(size) * ((size + 31) / 32 * 4), '\0');
    return image;
}

struct IconFile {
    std::vector<int> sizes;
    std::vector<std::string> images;
    std::string bytes;
};

// An icon with 16 and 32 pixel bitmaps and a 256 pixel PNG.
IconFile MakeIcon(const std::string& pngPath) {
    IconFile icon;
    icon.sizes = {16, 32, 256};
    icon.images = {BitmapImage(16, 0xFF2040C0u), BitmapImage(32, 0xFF40C020u)};
    std::vector<uint8_t> rgb(256 * 256 * 3, 0x80);
    EXPECT_TRUE(uidriver::WritePng(pngPath, 256, 256, rgb));
    icon.images.push_back(e2e::ReadFileText(pngPath));
    Put16(icon.bytes, 0);
    Put16(icon.bytes, 1);
    Put16(icon.bytes, uint16_t(icon.sizes.size()));
    uint32_t offset = uint32_t(6 + 16 * icon.sizes.size());
    for (size_t i = 0; i < icon.sizes.size(); ++i) {
        icon.bytes.push_back(char(icon.sizes[i] & 0xFF));
        icon.bytes.push_back(char(icon.sizes[i] & 0xFF));
        icon.bytes.push_back(0);
        icon.bytes.push_back(0);
        Put16(icon.bytes, 1);
        Put16(icon.bytes, 32);
        Put32(icon.bytes, uint32_t(icon.images[i].size()));
        Put32(icon.bytes, offset);
        offset += uint32_t(icon.images[i].size());
    }
    for (const std::string& image : icon.images) icon.bytes += image;
    return icon;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string VersionText(const std::vector<char>& block, const char* name) {
    char* value = nullptr;
    UINT length = 0;
    std::string query = std::string("\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return "<missing>";
    return std::string(value);
}

std::vector<char> VersionInfo(const std::string& path) {
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data())) block.clear();
    return block;
}

std::string ResourceBytes(HMODULE module, LPCSTR type, LPCSTR name) {
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return std::string();
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

struct Expected {
    const char* name;
    std::string value;
};

void ExpectVersionTexts(const std::string& path, const std::vector<Expected>& expected) {
    SCOPED_TRACE(path);
    std::vector<char> block = VersionInfo(path);
    ASSERT_FALSE(block.empty());
    for (const Expected& e : expected) EXPECT_EQ(VersionText(block, e.name), e.value) << e.name;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 4u);
    EXPECT_EQ(fixed->dwFileVersionLS, 5u << 16);
    EXPECT_EQ(fixed->dwProductVersionMS, (3u << 16) | 4u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
}

TEST(Identity, BuiltInstallerCarriesItsIdentityAndInstallsPerUser) {
#ifndef OST_BUILDER_WINE_PATH
    GTEST_SKIP() << "the Windows build of ostrivane is not part of this build (OST_BUILDER_WIN32)";
#else
    e2e::ScratchFolder scratch;
    std::string product = "OstrivaneTest Identity " + std::to_string(GetCurrentProcessId());
    std::string folder = scratch.Path() + "\\App";
    CreateDirectoryA(scratch.File("payload").c_str(), nullptr);
    WriteFile(scratch.File("payload\\readme.txt"), "Read me.\r\n");
    IconFile icon = MakeIcon(scratch.File("big.png"));
    WriteFile(scratch.File("setup.ico"), icon.bytes);
    // The uninstaller's own icon replaces the identity's icon in the
    // uninstaller only.
    const std::string uninstallerImage = BitmapImage(16, 0xFF808080u);
    std::string uninstallerIcon;
    Put16(uninstallerIcon, 0);
    Put16(uninstallerIcon, 1);
    Put16(uninstallerIcon, 1);
    uninstallerIcon += std::string("\x10\x10\x00\x00\x01\x00\x20\x00", 8);
    Put32(uninstallerIcon, uint32_t(uninstallerImage.size()));
    Put32(uninstallerIcon, 22);
    uninstallerIcon += uninstallerImage;
    WriteFile(scratch.File("uninstall.ico"), uninstallerIcon);
    WriteFile(scratch.File("project.toml"),
              "[product]\n"
              "name = '" + product + "'\n"
              "version = '3.4.5'\n"
              "publisher = 'Ostrivane Tests'\n"
              "install_folder = '" + folder + "'\n"
              "administrator = 'none'\n"
              "[identity]\n"
              "icon = 'setup.ico'\n"
              "file_description = 'Identity test installer'\n"
              "product_version = '3.4'\n"
              "legal_copyright = 'Copyright (C) 2025 Ostrivane Tests'\n"
              "[installer]\n"
              "file_times = 'none'\n"
              "[uninstall]\n"
              "subfolder = 'Uninstall'\n"
              "icon = 'uninstall.ico'\n"
              "[[file]]\n"
              "source = 'payload/readme.txt'\n");
    std::string installer = scratch.File("id-setup.exe");
    uidriver::Process build;
    ASSERT_TRUE(uidriver::Start("\"" OST_BUILDER_WINE_PATH "\" build \"" + scratch.File("project.toml") +
                                    "\" --stub \"" + e2e::StubPath() + "\" -o \"" + installer + "\"",
                                &build));
    DWORD code = 1;
    ASSERT_TRUE(uidriver::WaitExit(&build, 60000, &code));
    ASSERT_EQ(code, 0u);

    const std::vector<Expected> texts = {{"ProductName", product},
                                         {"CompanyName", "Ostrivane Tests"},
                                         {"FileDescription", "Identity test installer"},
                                         {"FileVersion", "3.4.5"},
                                         {"ProductVersion", "3.4"},
                                         {"LegalCopyright", "Copyright (C) 2025 Ostrivane Tests"},
                                         {"OriginalFilename", "id-setup.exe"}};
    ExpectVersionTexts(installer, texts);

    HMODULE module = LoadLibraryExA(installer.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    std::string manifest = ResourceBytes(module, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
    std::string group = ResourceBytes(module, MAKEINTRESOURCEA(14), MAKEINTRESOURCEA(1));
    ASSERT_FALSE(group.empty());
    EXPECT_EQ(*reinterpret_cast<const uint16_t*>(group.data() + 4), icon.sizes.size());
    // Each size the system asks for finds its own image.
    for (size_t i = 0; i < icon.sizes.size(); ++i) {
        int id = LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(&group[0]), TRUE, icon.sizes[i], icon.sizes[i],
                                             LR_DEFAULTCOLOR);
        ASSERT_NE(id, 0) << icon.sizes[i];
        EXPECT_TRUE(ResourceBytes(module, MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(id)) == icon.images[i])
            << icon.sizes[i];
    }
    HICON small = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(small, nullptr);
    if (small) DestroyIcon(small);
    FreeLibrary(module);

    // Without administrator rights, into a folder of the user's own.
    e2e::Outcome run = e2e::Run("\"" + installer + "\" /a", 0, 60000);
    std::string quietUninstall = e2e::UninstallValue(product, "QuietUninstallString");
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(e2e::ReadFileText(folder + "\\readme.txt"), "Read me.\r\n");
    // The uninstaller is the installer without its payload: the same
    // identity, with the uninstaller's own icon put in at installation.
    std::string uninstaller = folder + "\\Uninstall\\Uninstall.exe";
    ExpectVersionTexts(uninstaller, texts);
    HMODULE copy = LoadLibraryExA(uninstaller.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(copy, nullptr);
    std::string copyGroup = ResourceBytes(copy, MAKEINTRESOURCEA(14), MAKEINTRESOURCEA(1));
    ASSERT_GE(copyGroup.size(), 6u);
    EXPECT_EQ(*reinterpret_cast<const uint16_t*>(copyGroup.data() + 4), 1u);
    int copyId = LookupIconIdFromDirectoryEx(reinterpret_cast<BYTE*>(&copyGroup[0]), TRUE, 16, 16, LR_DEFAULTCOLOR);
    EXPECT_TRUE(ResourceBytes(copy, MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(copyId)) == uninstallerImage);
    manifest = ResourceBytes(copy, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1));
    EXPECT_NE(manifest.find("requestedExecutionLevel level=\"asInvoker\""), std::string::npos) << manifest;
    FreeLibrary(copy);

    ASSERT_FALSE(quietUninstall.empty());
    e2e::Outcome uninstall = e2e::Run(quietUninstall, 0, 60000);
    EXPECT_EQ(uninstall.exitCode, 0u);
    for (int i = 0; i < 100 && e2e::FolderExists(folder); ++i) Sleep(100);
    EXPECT_FALSE(e2e::FolderExists(folder));
    e2e::DeleteUninstallKey(product);
#endif
}

}  // namespace
