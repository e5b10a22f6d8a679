// The uninstall key's value table: order, kinds and contents for a script
// with everything set, what is deleted instead for a script with everything
// empty, and the single rules (version split, size, plain colour, picture
// values, extra values).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/product_flags.h"
#include "engine/uninstall_key_values.h"

namespace {

std::string Std(const String& s) { return std::string(s.Data() ? s.Data() : "", size_t(s.Length())); }

UninstallValue Extra(const char* name, uint8_t kind, const char* data) {
    UninstallValue v;
    v.name = name;
    v.kind = kind;
    v.data = data;
    return v;
}

bool ExpandInstallDir(String& text) {
    text.ReplaceAll("%InstallDir%", "C:\\Apps\\Hello");
    return true;
}

InstallScript FullScript() {
    InstallScript s;
    s.productFlags = (1ull << kFlagCanUninstall) | (1ull << kFlagKeepBackgroundPicture) | (1ull << 63);
    s.productName = "Hello";
    s.uninstallKeyName = "HelloKey";
    s.productVersion = "2.15.3";
    s.publisher = "Example Ltd";
    s.productRegistryKey = "Example\\Hello";
    s.startMenuFolder = "Example\\Hello";
    s.sharedFolder = "C:\\Program Files\\Common Files\\Example";
    s.batches[kBatchUninstall1] = "echo one";
    s.batches[kBatchUninstall2] = "echo two";
    s.uninstallSubdir = "uninst";
    s.shortcutMode = 1;
    s.endTexts[kEndNotifyUrl] = "http://example.com/bye?v=%version%";
    s.displayTitle = "Hello Setup";
    s.titleColour = 0xFFFEF7;
    s.titleSize = 1.5;
    s.topColour = 0x102030;
    s.bottomColour = 0x405060;
    s.titleShadow = 2;
    s.titlePosition = 5;
    s.titleFont = "Arial Bold";
    s.taskbarText = "Hello taskbar";
    s.backgroundPicture = String("\x28\0\0\0", 4);
    s.pictureSize = 50;
    s.transparentColour = 7;
    s.stretchMode = 3;
    s.uninstallValues.Add(Extra("Comments", 1, "in %InstallDir%"));
    s.uninstallValues.Add(Extra("HelpLink", 2, "%ProgramFiles%\\help.htm"));
    s.uninstallValues.Add(Extra("\\HKCU\\Software\\Example\\Mode", 4, "3"));
    return s;
}

UninstallKeyFacts FullFacts() {
    UninstallKeyFacts f;
    f.uninstallerPath = "C:\\Apps\\Hello\\uninst\\uninstall.exe";
    f.installSource = "D:\\setup.exe";
    f.installFolder = "C:\\Apps\\Hello";
    f.requiredSize = 5 * 1024 * 1024 + 1023;
    f.fontsText = "\"Hello Sans\" \"hello.ttf\" ";
    f.sharedFilesText = "\"C:\\Windows\\System32\\h.dll^\"";
    f.defaultTitle = "Default title";
    f.installDate = "3/7/24 1:02:03p";
    f.expandPathVariables = ExpandInstallDir;
    return f;
}

struct Row {
    const char* name;
    UninstallValueKind kind;
    const char* text;     // texts
    uint32_t number;      // numbers
    bool deletes;
};

void ExpectRows(const Vector<UninstallKeyValue>& values, const std::vector<Row>& rows) {
    ASSERT_EQ(values.Count(), int32_t(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        const UninstallKeyValue& v = values[int32_t(i)];
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Std(v.name), r.name);
        EXPECT_EQ(v.kind, r.kind);
        EXPECT_EQ(v.Deletes(), r.deletes);
        if (r.deletes) continue;
        if (r.kind == kUninstallValueNumber) {
            EXPECT_EQ(v.number, r.number);
        } else {
            EXPECT_EQ(Std(v.text), r.text);
        }
    }
}

const UninstallValueKind T = kUninstallValueText;
const UninstallValueKind X = kUninstallValueExpandText;
const UninstallValueKind N = kUninstallValueNumber;

TEST(UninstallKeyValues, EverythingSetInWritingOrder) {
    Vector<UninstallKeyValue> values;
    BuildUninstallKeyValues(FullScript(), FullFacts(), values);
    ExpectRows(values, {
        {"UninstallString", T, "\"C:\\Apps\\Hello\\uninst\\uninstall.exe\" /u:\"HelloKey\"", 0, false},
        {"QuietUninstallString", T, "\"C:\\Apps\\Hello\\uninst\\uninstall.exe\" /a /u:\"HelloKey\"", 0, false},
        {"DisplayName", T, "Hello", 0, false},
        {"InstallSource", T, "D:\\setup.exe", 0, false},
        {"DisplayVersion", T, "2.15.3", 0, false},
        {"Publisher", T, "Example Ltd", 0, false},
        {"VersionMajor", N, "", 2, false},
        {"VersionMinor", N, "", 15, false},
        {"ProductRegistry", T, "Example\\Hello", 0, false},
        {"ProductStartMenu", T, "Example\\Hello", 0, false},
        {"SharedPath", T, "C:\\Program Files\\Common Files\\Example", 0, false},
        {"ProductFonts", T, "\"Hello Sans\" \"hello.ttf\" ", 0, false},
        // Bit 63 set: the word is written as a negative number.
        {"ProductFlags", T, "-9223372036854743036", 0, false},
        {"UninstallBatch1", T, "echo one", 0, false},
        {"UninstallBatch2", T, "echo two", 0, false},
        {"SharedFiles", T, "\"C:\\Windows\\System32\\h.dll^\"", 0, false},
        {"UninstallSubdir", T, "uninst", 0, false},
        {"ShortcutMode", N, "", 1, false},
        {"NotifyURL", T, "http://example.com/bye?v=%version%", 0, false},
        {"EstimatedSize", N, "", 5120, false},
        {"DisplayTitle", T, "Hello Setup", 0, false},
        {"TitleColor", N, "", 0xFFFEF7, false},
        {"TitleSize", T, "1.5", 0, false},
        {"TopColor", N, "", 0x102030, false},
        {"BottomColor", N, "", 0x405060, false},
        {"MonoColor", N, "", 0, false},
        {"TitleShadow", N, "", 2, false},
        {"TitlePosition", N, "", 5, false},
        {"TitleFont", T, "Arial Bold", 0, false},
        {"TaskbarText", T, "Hello taskbar", 0, false},
        {"BitmapSize", N, "", 50, false},
        {"BitmapTPI", N, "", 7, false},
        {"StretchMode", N, "", 3, false},
        {"Comments", T, "in C:\\Apps\\Hello", 0, false},
        {"HelpLink", X, "%ProgramFiles%\\help.htm", 0, false},
        {"Mode", N, "", 3, false},
        {"InstallLocation", T, "C:\\Apps\\Hello", 0, false},
        {"InstallDate", T, "3/7/24 1:02:03p", 0, false},
    });
    // The extra value with a path goes to its own key; the others stay in
    // the product's key and keep the script's names for failure reports.
    EXPECT_EQ(Std(values[33].keyPath), "");
    EXPECT_EQ(Std(values[35].keyPath), "\\HKCU\\Software\\Example\\");
    EXPECT_EQ(Std(values[35].scriptName), "\\HKCU\\Software\\Example\\Mode");
    EXPECT_EQ(values[35].group, kUninstallGroupExtra);
    EXPECT_EQ(values[36].group, kUninstallGroupClosing);
    EXPECT_EQ(values[32].group, kUninstallGroupFixed);
    // Only the uninstall command is checked by reading it back.
    for (int32_t i = 0; i < values.Count(); ++i) EXPECT_EQ(values[i].readBack, i == 0) << i;
}

TEST(UninstallKeyValues, EverythingEmptyDeletesTheOptionalValues) {
    InstallScript s;
    s.uninstallKeyName = "Bare";
    s.transparentColour = 5;  // no picture: still deleted
    s.stretchMode = 2;
    s.uninstallValues.Add(Extra("EmptyText", 1, ""));
    s.uninstallValues.Add(Extra("ZeroNumber", 4, "0"));
    UninstallKeyFacts f;
    f.uninstallerPath = "C:\\u.exe";
    f.requiredSize = 1023;  // under one kilobyte
    Vector<UninstallKeyValue> values;
    BuildUninstallKeyValues(s, f, values);
    // No dot in the (empty) version: neither version number appears.
    ExpectRows(values, {
        {"UninstallString", T, "\"C:\\u.exe\" /u:\"Bare\"", 0, false},
        {"QuietUninstallString", T, "\"C:\\u.exe\" /a /u:\"Bare\"", 0, false},
        {"DisplayName", T, "", 0, false},
        {"InstallSource", T, "", 0, false},
        {"DisplayVersion", T, "", 0, true},
        {"Publisher", T, "", 0, true},
        {"ProductRegistry", T, "", 0, true},
        {"ProductStartMenu", T, "", 0, true},
        {"SharedPath", T, "", 0, true},
        {"ProductFonts", T, "", 0, true},
        {"ProductFlags", T, "0", 0, false},
        {"UninstallBatch1", T, "", 0, true},
        {"UninstallBatch2", T, "", 0, true},
        {"SharedFiles", T, "", 0, true},
        {"UninstallSubdir", T, "", 0, true},
        {"ShortcutMode", N, "", 0, true},
        {"NotifyURL", T, "", 0, true},
        {"EstimatedSize", N, "", 0, true},
        {"DisplayTitle", T, "", 0, false},
        {"TitleColor", N, "", 0, false},
        {"TitleSize", T, "0", 0, false},
        {"TopColor", N, "", 0, false},
        // Equal top and bottom colours: one plain colour.
        {"BottomColor", N, "", 0, true},
        {"MonoColor", N, "", 1, false},
        {"TitleShadow", N, "", 0, false},
        {"TitlePosition", N, "", 0, false},
        {"TitleFont", T, "", 0, false},
        {"TaskbarText", T, "", 0, false},
        {"BitmapSize", N, "", 0, true},
        {"BitmapTPI", N, "", 0, true},
        {"StretchMode", N, "", 0, true},
        {"EmptyText", T, "", 0, true},
        {"ZeroNumber", N, "", 0, true},
        {"InstallLocation", T, "", 0, false},
        {"InstallDate", T, "", 0, false},
    });
}

const UninstallKeyValue* Find(const Vector<UninstallKeyValue>& values, const char* name) {
    for (int32_t i = 0; i < values.Count(); ++i)
        if (values[i].name == name) return &values[i];
    return nullptr;
}

TEST(UninstallKeyValues, SingleRules) {
    struct Case {
        const char* what;
        void (*change)(InstallScript&, UninstallKeyFacts&);
        const char* name;
        bool present;
        bool deletes;
        uint32_t number;
        const char* text;
    };
    const Case cases[] = {
        {"no dot: no major", [](InstallScript& s, UninstallKeyFacts&) { s.productVersion = "7"; }, "VersionMajor",
         false, false, 0, nullptr},
        {"one dot", [](InstallScript& s, UninstallKeyFacts&) { s.productVersion = "10.0"; }, "VersionMinor",
         true, false, 0, nullptr},
        {"letters after the dot", [](InstallScript& s, UninstallKeyFacts&) { s.productVersion = "3.beta"; },
         "VersionMajor", true, false, 3, nullptr},
        {"exactly one kilobyte", [](InstallScript&, UninstallKeyFacts& f) { f.requiredSize = 1024; },
         "EstimatedSize", true, false, 1, nullptr},
        {"too large for 32 bits", [](InstallScript&, UninstallKeyFacts& f) { f.requiredSize = 1024ll << 32; },
         "EstimatedSize", true, true, 0, nullptr},
        {"largest that fits",
         [](InstallScript&, UninstallKeyFacts& f) { f.requiredSize = 0xFFFFFFFFll * 1024; }, "EstimatedSize",
         true, false, 0xFFFFFFFFu, nullptr},
        {"plain colour", [](InstallScript& s, UninstallKeyFacts&) { s.bottomColour = s.topColour; },
         "BottomColor", true, true, 0, nullptr},
        {"plain colour flag", [](InstallScript& s, UninstallKeyFacts&) { s.bottomColour = s.topColour; },
         "MonoColor", true, false, 1, nullptr},
        {"picture without bit 15",
         [](InstallScript& s, UninstallKeyFacts&) { s.SetProductFlag(kFlagKeepBackgroundPicture, false); },
         "BitmapSize", true, true, 0, nullptr},
        {"picture without bit 15 keeps its index",
         [](InstallScript& s, UninstallKeyFacts&) { s.SetProductFlag(kFlagKeepBackgroundPicture, false); },
         "BitmapTPI", true, false, 7, nullptr},
        {"no transparent colour", [](InstallScript& s, UninstallKeyFacts&) { s.transparentColour = -1; },
         "BitmapTPI", true, true, 0, nullptr},
        {"size 0 is still written", [](InstallScript& s, UninstallKeyFacts&) { s.pictureSize = 0; },
         "BitmapSize", true, false, 0, nullptr},
        {"default title", [](InstallScript& s, UninstallKeyFacts&) { s.displayTitle = ""; }, "DisplayTitle",
         true, false, 0, "Default title"},
        {"fraction in the title size", [](InstallScript& s, UninstallKeyFacts&) { s.titleSize = 0.25; },
         "TitleSize", true, false, 0, "0.25"},
        {"any other kind is text",
         [](InstallScript& s, UninstallKeyFacts&) { s.uninstallValues.Add(Extra("Odd", 9, "12")); }, "Odd",
         true, false, 0, "12"},
        {"value below a root",
         [](InstallScript& s, UninstallKeyFacts&) { s.uninstallValues.Add(Extra("\\HKCU\\Top", 1, "x")); },
         "Top", true, false, 0, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallScript s = FullScript();
        UninstallKeyFacts f = FullFacts();
        c.change(s, f);
        Vector<UninstallKeyValue> values;
        BuildUninstallKeyValues(s, f, values);
        const UninstallKeyValue* v = Find(values, c.name);
        ASSERT_EQ(v != nullptr, c.present);
        if (!v) continue;
        EXPECT_EQ(v->Deletes(), c.deletes);
        if (c.deletes) continue;
        if (c.text) {
            EXPECT_EQ(Std(v->text), c.text);
        } else {
            EXPECT_EQ(v->number, c.number);
        }
    }
}

TEST(UninstallKeyValues, ExtraValueBelowARootKeepsTheRootAsKeyPath) {
    UninstallKeyFacts f;
    UninstallKeyValue v = ExtraUninstallValue(Extra("\\HKLM\\Name", 2, "%x%"), f);
    EXPECT_EQ(Std(v.keyPath), "\\HKLM\\");
    EXPECT_EQ(Std(v.name), "Name");
    EXPECT_EQ(v.kind, kUninstallValueExpandText);
    EXPECT_EQ(Std(v.text), "%x%");  // no expansion function: left as it is
}

}  // namespace
