// Path variables on the running system (the test prefix of a 64-bit Wine):
// every variable against the prefix's known folders, once through the shell
// and once with the shell taken away so that the registry's shell-folder
// lists answer; the environment step; registry reads that leave nothing
// behind.
#include <windows.h>
#include <shlwapi.h>

#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/path_variables.h"
#include "engine/standard_folders.h"

namespace {

// Gives an empty string both for an unset variable and for one that does not fit. For a buffer
// that is too small the call returns the size it needs, so a count of MAX_PATH or more must not be
// taken as text.
std::string Environment(const char* name) {
    char buffer[MAX_PATH + 1] = {};
    DWORD n = GetEnvironmentVariableA(name, buffer, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(buffer) : std::string();
}

// The build folder as the test program sees it under Wine (drive Z: is /).
std::string BinaryFolder() {
    // The build folder has forward slashes; they are turned round below so that the result can be
    // compared with the module path Windows reports.
    std::string path = "Z:" + std::string(OST_BINARY_DIR);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// The system's lookup without its shell: every shell folder then comes
// from the registry.
class WithoutShell : public PathLookup {
public:
    // An empty answer for each number is what makes the caller go on to the registry. The other
    // methods pass straight through to the real system, so the shell is the one difference between
    // the two lookups.
    String ShellFolder(int) override { return String(); }
    String RegistryText(bool u, const char* p) override { return system_.RegistryText(u, p); }
    String WindowsFolder() override { return system_.WindowsFolder(); }
    String SystemFolder() override { return system_.SystemFolder(); }
    String TempPath() override { return system_.TempPath(); }
    bool Is64BitSystem() override { return system_.Is64BitSystem(); }
    bool IsNtFamily() override { return system_.IsNtFamily(); }
    String EnvironmentValue(const char* n) override { return system_.EnvironmentValue(n); }
    bool ExpandEnvironment(String& t) override { return system_.ExpandEnvironment(t); }
    String ModulePath() override { return system_.ModulePath(); }

private:
    // A reference to the process-wide lookup, which this class does not own.
    PathLookup& system_ = SystemPathLookup();
};

// Fixed values that are compared as text, so the folders need not exist.
PathRunValues TestRun() {
    PathRunValues run;
    run.installFolder = "D:\\Apps\\Prod";
    run.uninstallFolder = "D:\\Apps\\Prod\\Uninstall";
    run.sharedFolder = "C:\\Program Files (x86)\\Common Files\\Shared";
    run.productName = "Prod";
    run.productVersion = "2.0.1";
    return run;
}

// The value is a std::string because many of them are put together from the profile path, while
// the names are literals.
struct Expected {
    const char* name;
    std::string value;
};

class PathVariablesSystem : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so an unexpected profile gives one
    // clear message and not a long list of wrong folders.
    void SetUp() override {
        profile_ = Environment("USERPROFILE");
        // Wine puts the profile below C:\users, named after the user.
        ASSERT_EQ(profile_, "C:\\users\\" + Environment("USERNAME"));
    }

    // Must list the variables in the order of PathVariables, since the test walks both by the same
    // index. One value per variable is enough, because the shell and the registry are expected to
    // agree on this system.
    std::vector<Expected> Table() const {
        const std::string p = profile_;
        // The start menu folders are built up from these two roots, one for the user and one for
        // all users, so a different layout needs changing in one place.
        const std::string menu = p + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu";
        const std::string allMenu = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
        const std::string bin = BinaryFolder();
        return {
            {"%AppDataAllDir%", "C:\\ProgramData"},
            {"%AppDataDir%", p + "\\AppData\\Roaming"},
            {"%Bits%", "64"},
            {"%BootDrive%", "C:"},
            {"%CommonDir%", "C:\\Program Files (x86)\\Common Files"},
            {"%DesktopAllDir%", "C:\\users\\Public\\Desktop"},
            {"%DesktopDir%", p + "\\Desktop"},
            {"%DeviceDir%", "C:\\windows\\INF"},  // no "DevicePath" in the prefix
            {"%DocumentAllDir%", "C:\\users\\Public\\Documents"},
            {"%DocumentDir%", p + "\\Documents"},
            {"%FavoritesAllDir%", p + "\\Favorites"},
            {"%FavoritesDir%", p + "\\Favorites"},
            {"%FontDir%", "C:\\windows\\Fonts"},
            {"%Inetpub%", "c:\\Inetpub"},  // no web server
            {"%InstallDir%", "D:\\Apps\\Prod"},
            {"%InstallDrive%", "D:"},
            {"%InstallerDir%", bin},
            {"%InstallerDrive%", "Z"},
            {"%InstallerFilename%", "test_engine.exe"},
            {"%InstallerFilepath%", bin + "\\test_engine.exe"},
            {"%MediaDir%", "C:\\windows\\Media"},  // no "MediaPath" either
            {"%ProductName%", "Prod"},
            {"%ProgramsDir%", "C:\\Program Files (x86)"},
            {"%SharedDir%", "C:\\Program Files (x86)\\Common Files\\Shared"},
            {"%SMProgramsAllDir%", allMenu + "\\Programs"},
            {"%SMProgramsDir%", menu + "\\Programs"},
            {"%StartMenuAllDir%", allMenu},
            {"%StartMenuDir%", menu},
            {"%StartupAllDir%", allMenu + "\\Programs\\StartUp"},
            {"%StartupDir%", menu + "\\Programs\\StartUp"},
            {"%SystemDir%", "C:\\windows\\system32"},
            {"%Temp%", p + "\\Temp"},
            {"%UninstallDir%", "D:\\Apps\\Prod\\Uninstall"},
            {"%Version%", "2.0.1"},
            {"%WinDir%", "C:\\windows"},
        };
    }

    std::string profile_;
};

TEST_F(PathVariablesSystem, EveryVariableFromShellAndFromRegistry) {
    std::vector<Expected> table = Table();
    // Guards the indexing below, which uses kPathVariableCount for both tables.
    ASSERT_EQ(table.size(), static_cast<size_t>(kPathVariableCount));
    WithoutShell withoutShell;
    PathRunValues run = TestRun();
    for (int i = 0; i < kPathVariableCount; ++i) {
        SCOPED_TRACE(table[i].name);
        // Fatal, because once the order differs each later row would be compared with the wrong
        // variable.
        ASSERT_STREQ(PathVariables[i].name, table[i].name);
        // The brackets and the tail show that text on both sides of the variable is left as it
        // was.
        std::string text = std::string("[") + table[i].name + "]\\x";
        std::string want = "[" + table[i].value + "]\\x";
        // Expansion works in place, so each lookup gets its own copy of the text.
        String viaShell(text.c_str()), viaRegistry(text.c_str());
        EXPECT_TRUE(ExpandPathVariables(viaShell, SystemPathLookup(), run));
        EXPECT_TRUE(ExpandPathVariables(viaRegistry, withoutShell, run));
        EXPECT_EQ(std::string(viaShell.Text()), want);
        EXPECT_EQ(std::string(viaRegistry.Text()), want);
    }
}

TEST_F(PathVariablesSystem, EnvironmentStepLetterCaseAndUnknownNames) {
    PathRunValues run = TestRun();
    // The install folder itself needs the environment step, so the test covers a table value that
    // is finished by the real system.
    run.installFolder = "%SystemRoot%\\Prod";
    // Names are matched in any letter case in both steps. "%installdir%" and "%TEMP%" belong to
    // the table, "%SYSTEMROOT%" to the environment, and the last two are known to neither and must
    // come back unchanged.
    String text("%installdir%|%SYSTEMROOT%\\x|%TEMP%\\a.txt|%Ost_No_Such_Variable%|%NoSuchDir%");
    EXPECT_TRUE(ExpandPathVariables(text, SystemPathLookup(), run));
    EXPECT_EQ(std::string(text.Text()), "C:\\windows\\Prod|C:\\windows\\x|" + profile_ +
                                            "\\Temp\\a.txt|%Ost_No_Such_Variable%|%NoSuchDir%");
}

TEST_F(PathVariablesSystem, StandardFolderOperations) {
    // The shell answers by itself, and nothing for a number it doesn't know.
    EXPECT_STREQ(SystemPathLookup().ShellFolder(38).Text(), "C:\\Program Files (x86)");
    EXPECT_STREQ(SystemPathLookup().ShellFolder(0x7E).Text(), "");
    // These functions take no lookup and so use the one installed for the process, here the
    // system's. Where there is a bool argument, true selects the folder for all users and false
    // the one in the user's profile.
    EXPECT_STREQ(ProgramFilesFolder().Text(), "C:\\Program Files (x86)");
    EXPECT_STREQ(CommonFilesFolder().Text(), "C:\\Program Files (x86)\\Common Files");
    EXPECT_STREQ(CommonAppDataFolder().Text(), "C:\\ProgramData");
    EXPECT_EQ(std::string(DesktopFolder(false).Text()), profile_ + "\\Desktop");
    EXPECT_STREQ(DesktopFolder(true).Text(), "C:\\users\\Public\\Desktop");
    EXPECT_STREQ(ProgramsMenuFolder(true).Text(),
                 "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs");
    EXPECT_EQ(std::string(StartupFolder(false).Text()),
              profile_ + "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp");
    EXPECT_STREQ(SystemFolder().Text(), "C:\\windows\\system32");
    EXPECT_STREQ(FontsFolder().Text(), "C:\\windows\\Fonts");
}

TEST(PathLookupRegistry, ReadsValuesAndCreatesNoKeys) {
    char base[128];
    // Process number and tick count make the key name differ from run to run, so leftovers of an
    // aborted run or a second run at the same time do not disturb this one.
    snprintf(base, sizeof base, "Software\\OstrivaneTest\\pathvars_%lu_%lu", GetCurrentProcessId(),
             GetTickCount());
    HKEY key;
    std::string sub = std::string(base) + "\\Folders";
    // Creates the missing parent keys along with the last one. It has to succeed, because the
    // handle is used right below.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, sub.c_str(), 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const char value[] = "X:\\Somewhere\\";
    // The size includes the terminating null, which belongs to the data of a REG_SZ value.
    RegSetValueExA(key, "Place", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value);
    RegCloseKey(key);

    PathLookup& lookup = SystemPathLookup();
    // The closing backslash is still there: this lookup hands back the stored text, and trimming
    // is left to the code that turns it into a folder.
    EXPECT_STREQ(lookup.RegistryText(true, (sub + "\\Place").c_str()).Text(), "X:\\Somewhere\\");
    // The same path under the machine root was not created, so an answer here would mean the wrong
    // root was read.
    EXPECT_STREQ(lookup.RegistryText(false, (sub + "\\Place").c_str()).Text(), "");
    std::string missing = std::string(base) + "\\Missing";
    // This read has to come before the check below, which then shows that asking for a value in a
    // missing key did not create the key.
    EXPECT_STREQ(lookup.RegistryText(true, (missing + "\\Place").c_str()).Text(), "");
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, missing.c_str(), 0, KEY_READ, &key));

    // Removes the key made for this run together with the subkey below it, which a plain key
    // deletion would refuse.
    SHDeleteKeyA(HKEY_CURRENT_USER, base);
}

}  // namespace
