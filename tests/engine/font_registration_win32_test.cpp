// Font registration under Wine: the font resource is added by its file
// name, the way the fonts key names it, so the system takes the file from
// its Fonts folder. A real TrueType file for the test is taken from a font
// the system already has (GetFontData of a whole font gives its file), its
// faces renamed.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_stream.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/component_registration_texts.h"
#include "tests/engine/engine_io_fixture.h"
#include "uninstall/uninstall_record.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

String FontsFolder() {
    char buffer[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_FONTS, TRUE)) return String();
    return String(buffer);
}

// The whole file of a TrueType font the system has; empty when none.
std::string SomeTrueTypeFile() {
    const char* faces[] = {"Tahoma", "Arial", "Times New Roman", "DejaVu Sans", "Liberation Sans"};
    HDC dc = CreateCompatibleDC(nullptr);
    std::string file;
    for (const char* face : faces) {
        HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_TT_ONLY_PRECIS, 0, 0, 0,
                                 face);
        HGDIOBJ old = SelectObject(dc, font);
        DWORD size = GetFontData(dc, 0, 0, nullptr, 0);
        if (size != GDI_ERROR && size > 0) {
            file.resize(size);
            if (GetFontData(dc, 0, 0, &file[0], size) != size) file.clear();
        }
        SelectObject(dc, old);
        DeleteObject(font);
        if (!file.empty()) break;
    }
    DeleteDC(dc);
    return file;
}

uint32_t BigEndian(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | uint8_t(b[at + i]);
    return v;
}

// Renames every face of a TrueType file (the letters of its name table
// rotated by 13), so that the system takes it for a font it does not have
// yet: a copy of a loaded font would count as that font again.
bool RenameFaces(std::string& font) {
    if (font.size() < 12) return false;
    uint32_t version = BigEndian(font, 0, 4);
    if (version != 0x00010000u && version != 0x74727565u) return false;
    uint32_t tables = BigEndian(font, 4, 2);
    for (uint32_t i = 0; i < tables; ++i) {
        size_t record = 12 + size_t(i) * 16;
        if (record + 16 > font.size()) return false;
        if (font.compare(record, 4, "name") != 0) continue;
        size_t offset = BigEndian(font, record + 8, 4), length = BigEndian(font, record + 12, 4);
        if (offset + length > font.size() || length < 6) return false;
        size_t storage = offset + BigEndian(font, offset + 4, 2);
        for (size_t at = storage; at < offset + length; ++at) {
            char& c = font[at];
            if (c >= 'a' && c <= 'z') c = char('a' + (c - 'a' + 13) % 26);
            else if (c >= 'A' && c <= 'Z') c = char('A' + (c - 'A' + 13) % 26);
        }
        return true;
    }
    return false;
}

// A file of its own in the Fonts folder, deleted (and its resource
// unloaded) afterwards.
class FontsFolderFile {
public:
    explicit FontsFolderFile(const String& name) : name_(name), path_(JoinPath(FontsFolder(), name)) {}
    ~FontsFolderFile() {
        for (int i = 0; i < 10 && (RemoveFontResourceA(name_.Text()) || RemoveFontResourceA(path_.Text())); ++i) {
        }
        DeleteFileA(path_.Text());
    }
    const String& Path() const { return path_; }

private:
    String name_;
    String path_;
};

TEST(ComponentHostFonts, ResourceIsTheFileOfThatNameInTheFontsFolder) {
    ASSERT_FALSE(FontsFolder().IsEmpty());
    std::string font = SomeTrueTypeFile();
    if (font.empty() || !RenameFaces(font)) GTEST_SKIP() << "no TrueType font to copy";
    String fileName;
    fileName.Format("ostrivane-font-%lu-%lu.ttf", GetCurrentProcessId(), GetTickCount());
    FontsFolderFile inFonts(fileName);
    ASSERT_EQ(SaveFile(inFonts.Path(), String(font.data(), int32_t(font.size()))), 0);
    // The same name elsewhere holds no font: the path handed over only
    // names the file, the Fonts folder's copy is the one loaded.
    EngineScratchFolder folder;
    String elsewhere = JoinPath(folder.Path(), fileName);
    ASSERT_EQ(SaveFile(elsewhere, String("not a font")), 0);

    String name;
    name.Format("Ostrivane Test Font %lu", GetCurrentProcessId());
    MemoryStream log;
    String failures;
    UninstallRecord record;
    ComponentTexts texts;
    ComponentHost host(log, failures, record, texts);
    host.RegisterFont(name, elsewhere, false);

    const char* fontsKey = SystemVersion().platform == kPlatformNt ? kFontsKeyNt : kFontsKey9x;
    RegistryKey key;
    ASSERT_NE(key.Open(RegistryRootHandle(kRootLocalMachine), fontsKey, kRegOpenOnly, kRegAccessRead),
              kRegOpenFailed);
    EXPECT_EQ(Std(key.ReadText(name.Text())), Std(fileName));
    key.CloseAll();
    RegistryKey::DeleteValueAt(RegistryRootHandle(kRootLocalMachine), fontsKey, name.Text());
    // Loaded exactly once, by the name that finds it in the Fonts folder
    // (the form the resource was added under is the one that removes it).
    EXPECT_TRUE(RemoveFontResourceA(fileName.Text()));
    EXPECT_FALSE(RemoveFontResourceA(fileName.Text()));
    EXPECT_TRUE(log.Buffer().IsEmpty());
    EXPECT_TRUE(failures.IsEmpty());
}

}  // namespace
