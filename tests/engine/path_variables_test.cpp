// Path variables over a scripted lookup: every variable's value when the
// shell answers, when only the registry does and when neither does (the
// fixed places), names in any letter case, replacement order, unknown
// names, and the environment step.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/path_variables.h"
#include "engine/standard_folders.h"

namespace {

// Converts ASCII letters and leaves other characters alone. FakeLookup looks up environment names
// through it, so keys put into that map must already be in lower case.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Counterpart of Lower, used to spell the variable names in capitals.
std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

// Sources held in maps; registry values are keyed "HKCU\\<value path>" or
// "HKLM\\<value path>".
class FakeLookup : public PathLookup {
public:
    // Keyed by the shell's folder number. A number without an entry gives an empty string, which
    // stands for a source that doesn't answer.
    std::map<int, std::string> shell;
    std::map<std::string, std::string> registry;
    std::map<std::string, std::string> environment;  // names in lower case
    // These defaults describe a working 64-bit system, so a test sets just the sources it is
    // about.
    std::string windows = "C:\\Windows";
    std::string system = "C:\\Windows\\System32";
    std::string temp = "C:\\Temp\\";
    std::string module = "C:\\Setup\\setup.exe";
    bool is64 = true;
    bool nt = true;
    // Makes the environment step fail, to show what happens to text the table has already
    // replaced.
    bool expandFails = false;

    String ShellFolder(int n) override {
        auto it = shell.find(n);
        return String(it == shell.end() ? "" : it->second.c_str());
    }
    String RegistryText(bool currentUser, const char* valuePath) override {
        // The key is the root's short name and the value path joined, so the same path under the
        // other root is a separate entry.
        auto it = registry.find(std::string(currentUser ? "HKCU\\" : "HKLM\\") + valuePath);
        return String(it == registry.end() ? "" : it->second.c_str());
    }
    String WindowsFolder() override { return String(windows.c_str()); }
    String SystemFolder() override { return String(system.c_str()); }
    String TempPath() override { return String(temp.c_str()); }
    bool Is64BitSystem() override { return is64; }
    bool IsNtFamily() override { return nt; }
    String EnvironmentValue(const char* name) override {
        auto it = environment.find(Lower(name));
        return String(it == environment.end() ? "" : it->second.c_str());
    }
    // %NAME% of a known variable is replaced; anything else stays.
    bool ExpandEnvironment(String& text) override {
        // Leaves before the text is touched, so a failed step changes nothing.
        if (expandFails) return false;
        std::string in = text.Text(), out;
        size_t pos = 0;
        while (pos < in.size()) {
            size_t open = in.find('%', pos);
            // Without an opening sign there is no closing one to look for, and the single check
            // below then covers both cases by copying the rest unchanged.
            size_t close = open == std::string::npos ? open : in.find('%', open + 1);
            if (close == std::string::npos) {
                out += in.substr(pos);
                break;
            }
            out += in.substr(pos, open - pos);
            auto it = environment.find(Lower(in.substr(open + 1, close - open - 1)));
            if (it != environment.end()) {
                // The value is appended and the scan goes on behind the closing sign, so percent
                // signs inside a value are not expanded again.
                out += it->second;
                pos = close + 1;
            } else {
                // For an unknown name just the opening sign is copied and the scan resumes right
                // after it, because the closing sign may open the next name. With systemroot set
                // to C:\W, "50%%SystemRoot%" first yields the empty name between the two signs,
                // emits "50%", then finds SystemRoot and ends as "50%C:\W".
                out += '%';
                pos = open + 1;
            }
        }
        text = out.c_str();
        return true;
    }
    String ModulePath() override { return String(module.c_str()); }
};

// The three prefixes end in a backslash, so a value name can be appended directly.
const char kUser[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const char kMachine[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
const char kCurrentVersion[] = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\";

// Most values lie on drive R: while the shell's lie on C:, so an expected path shows which source
// supplied it. With "Common Startup" at R:\all\Menu\Programs\Startup, dropping one component gives
// the common programs folder and dropping two gives the common start menu.
void FillRegistry(FakeLookup& f) {
    std::string u = kUser, m = kMachine, cv = kCurrentVersion;
    f.registry[u + "AppData"] = "R:\\u\\AppData\\";  // loses the backslash
    f.registry[u + "Desktop"] = "R:\\u\\Desktop";
    f.registry[u + "Personal"] = "R:\\u\\Docs";
    f.registry[u + "Favorites"] = "R:\\u\\Favs";
    f.registry[u + "Fonts"] = "R:\\Fonts\\";
    f.registry[u + "Programs"] = "R:\\u\\Menu\\Programs";
    f.registry[u + "Start Menu"] = "R:\\u\\Menu";
    f.registry[u + "Startup"] = "R:\\u\\Menu\\Programs\\Startup";
    f.registry[m + "Common AppData"] = "R:\\all\\AppData";
    f.registry[m + "Common Desktop"] = "R:\\";  // three characters: kept whole
    f.registry[m + "Common Documents"] = "R:\\all\\Docs";
    f.registry[m + "Common Favorites"] = "R:\\all\\Favs";
    // No "Common Programs" and no "Common Start Menu": both come from
    // "Common Startup".
    f.registry[m + "Common Startup"] = "R:\\all\\Menu\\Programs\\Startup";
    f.registry[cv + "ProgramFilesDir"] = "R:\\Programs";
    f.registry[cv + "CommonFilesDir"] = "R:\\Common";
    // The part before the semicolon counts, and its %systemroot% is filled in from the environment
    // below, giving C:\Windows\inf.
    f.registry[cv + "DevicePath"] = "%systemroot%\\inf;R:\\drivers";
    f.registry[cv + "MediaPath"] = "R:\\Media";
    // Lower case and with a backslash on purpose: the boot drive is expected as "R:".
    f.registry[cv + "Setup\\BootDir"] = "r:\\";
    // The web root is one level below the folder wanted. With SystemDrive set to W: it becomes
    // W:\web\wwwroot, and without its last component W:\web.
    f.registry["HKLM\\SOFTWARE\\Microsoft\\INetStp\\PathWWWRoot"] = "%SystemDrive%\\web\\wwwroot\\";
    f.environment["systemroot"] = "C:\\Windows";
    f.environment["systemdrive"] = "W:";
}

void FillShell(FakeLookup& f) {
    // The keys are the shell's own folder numbers, such as 38 for the program files folder. There
    // is no entry for the media, device or web folders, so those variables come from the registry
    // even when the shell answers.
    f.shell = {
        {2, "C:\\u\\Menu\\Programs"}, {5, "C:\\u\\Docs"},
        {6, "C:\\u\\Favs"},           {7, "C:\\u\\Menu\\Programs\\Startup"},
        {11, "C:\\u\\Menu"},          {16, "C:\\u\\Desktop"},
        {20, "C:\\Windows\\Fonts"},   {22, "C:\\all\\Menu"},
        {23, "C:\\all\\Menu\\Programs"}, {24, "C:\\all\\Menu\\Programs\\Startup"},
        {25, "C:\\all\\Desktop"},     {26, "C:\\u\\AppData"},
        {31, "C:\\all\\Favs"},        {35, "C:\\all\\AppData"},
        {38, "C:\\Program Files"},    {43, "C:\\Program Files\\Common Files"},
        {46, "C:\\all\\Docs"},
    };
}

// Nothing answers: no shell, no registry, no system folder, no temporary
// folder, an old-family 32-bit system, a network installer.
void FillNothing(FakeLookup& f) {
    // The Windows folder keeps its default, since many of the fixed places are built on it, such
    // as C:\Windows\System when the system folder is empty.
    f.system = "";
    f.temp = "";
    f.is64 = false;
    f.nt = false;
    // A network path has no drive letter, so the installer's drive must come out empty while its
    // folder is still found.
    f.module = "\\\\server\\share\\setup.exe";
}

// Values that belong to the run and not to the system. The uninstall folder is derived from the
// install folder, so both follow when a test uses a network path.
PathRunValues RunValues(const char* installFolder) {
    PathRunValues r;
    r.installFolder = installFolder;
    r.uninstallFolder = (std::string(installFolder) + "\\Uninstall").c_str();
    r.sharedFolder = "C:\\Shared";
    r.productName = "Prod";
    r.productVersion = "1.2";
    return r;
}

// Expected value of one variable in the three situations. Rows are matched to PathVariables by
// index, so they must stand in the same order.
struct Row {
    const char* name;
    const char* shell;     // shell and registry answer
    const char* registry;  // only the registry answers
    const char* nothing;   // fixed places
};

// Two drive variables differ in form: the install drive comes with its colon, "D:", and the
// installer's drive without, "C". Both are empty for a network path. The boot drive is "R:" in the
// first column too, because it is read from the registry even when the shell answers.
const Row kRows[] = {
    {"%AppDataAllDir%", "C:\\all\\AppData", "R:\\all\\AppData", "c:\\Program Files\\Common Files"},
    {"%AppDataDir%", "C:\\u\\AppData", "R:\\u\\AppData", "c:\\Program Files\\Common Files"},
    {"%Bits%", "64", "64", "32"},
    {"%BootDrive%", "R:", "R:", "C:"},
    {"%CommonDir%", "C:\\Program Files\\Common Files", "R:\\Common", "c:\\Program Files\\Common Files"},
    {"%DesktopAllDir%", "C:\\all\\Desktop", "R:\\", "C:\\Windows\\Desktop"},
    {"%DesktopDir%", "C:\\u\\Desktop", "R:\\u\\Desktop", "C:\\Windows\\Desktop"},
    {"%DeviceDir%", "C:\\Windows\\inf", "C:\\Windows\\inf", "C:\\Windows\\INF"},
    {"%DocumentAllDir%", "C:\\all\\Docs", "R:\\all\\Docs", "c:\\My Documents"},
    {"%DocumentDir%", "C:\\u\\Docs", "R:\\u\\Docs", "c:\\My Documents"},
    {"%FavoritesAllDir%", "C:\\all\\Favs", "R:\\all\\Favs", "C:\\Windows\\Favorites"},
    {"%FavoritesDir%", "C:\\u\\Favs", "R:\\u\\Favs", "C:\\Windows\\Favorites"},
    {"%FontDir%", "C:\\Windows\\Fonts", "R:\\Fonts", "C:\\Windows\\Fonts"},
    {"%Inetpub%", "W:\\web", "W:\\web", "c:\\Inetpub"},
    {"%InstallDir%", "D:\\App", "D:\\App", "\\\\srv\\App"},
    {"%InstallDrive%", "D:", "D:", ""},
    {"%InstallerDir%", "C:\\Setup", "C:\\Setup", "\\\\server\\share"},
    {"%InstallerDrive%", "C", "C", ""},
    {"%InstallerFilename%", "setup.exe", "setup.exe", "setup.exe"},
    {"%InstallerFilepath%", "C:\\Setup\\setup.exe", "C:\\Setup\\setup.exe", "\\\\server\\share\\setup.exe"},
    {"%MediaDir%", "R:\\Media", "R:\\Media", "C:\\Windows\\Media"},
    {"%ProductName%", "Prod", "Prod", "Prod"},
    {"%ProgramsDir%", "C:\\Program Files", "R:\\Programs", "c:\\Program Files"},
    {"%SharedDir%", "C:\\Shared", "C:\\Shared", "C:\\Shared"},
    {"%SMProgramsAllDir%", "C:\\all\\Menu\\Programs", "R:\\all\\Menu\\Programs", "C:\\Windows\\Start Menu\\Programs"},
    {"%SMProgramsDir%", "C:\\u\\Menu\\Programs", "R:\\u\\Menu\\Programs", "C:\\Windows\\Start Menu\\Programs"},
    {"%StartMenuAllDir%", "C:\\all\\Menu", "R:\\all\\Menu", "C:\\Windows\\Start Menu"},
    {"%StartMenuDir%", "C:\\u\\Menu", "R:\\u\\Menu", "C:\\Windows\\Start Menu"},
    {"%StartupAllDir%", "C:\\all\\Menu\\Programs\\Startup", "R:\\all\\Menu\\Programs\\Startup",
     "C:\\Windows\\Start Menu\\Programs\\StartUp"},
    {"%StartupDir%", "C:\\u\\Menu\\Programs\\Startup", "R:\\u\\Menu\\Programs\\Startup",
     "C:\\Windows\\Start Menu\\Programs\\StartUp"},
    {"%SystemDir%", "C:\\Windows\\System32", "C:\\Windows\\System32", "C:\\Windows\\System"},
    {"%Temp%", "C:\\Temp", "C:\\Temp", "c:\\temp"},
    {"%UninstallDir%", "D:\\App\\Uninstall", "D:\\App\\Uninstall", "\\\\srv\\App\\Uninstall"},
    {"%Version%", "1.2", "1.2", "1.2"},
    {"%WinDir%", "C:\\Windows", "C:\\Windows", "C:\\Windows"},
};

// Runs one expansion on a copy of the text and returns the result. The success flag is handed out
// just to callers that pass a pointer for it.
std::string Expand(const std::string& text, FakeLookup& lookup, const PathRunValues& run,
                   bool* ok = nullptr) {
    String s(text.c_str());
    bool result = ExpandPathVariables(s, lookup, run);
    if (ok != nullptr) *ok = result;
    return s.Text();
}

TEST(PathVariables, EveryVariableInEverySourceSituationAndLetterCase) {
    // Must come before the loop, which indexes kRows up to kPathVariableCount. A variable added to
    // one table alone stops the test here and does not read past the end.
    ASSERT_EQ(sizeof kRows / sizeof kRows[0], static_cast<size_t>(kPathVariableCount));
    FakeLookup shell, registry, nothing;
    FillRegistry(shell);
    // The registry is filled as well, so the first column proves that the shell is preferred and
    // not merely that it is the one source left.
    FillShell(shell);
    FillRegistry(registry);
    FillNothing(nothing);
    PathRunValues run = RunValues("D:\\App"), networkRun = RunValues("\\\\srv\\App");
    for (int i = 0; i < kPathVariableCount; ++i) {
        const Row& row = kRows[i];
        SCOPED_TRACE(row.name);
        // Checks that both tables are in the same order before the values of this row are
        // compared.
        EXPECT_STREQ(PathVariables[i].name, row.name);
        for (const std::string& name : {std::string(row.name), Lower(row.name), Upper(row.name)}) {
            // The angle brackets show that the surrounding text survives and make an empty value
            // visible as "<>".
            std::string text = "<" + name + ">";
            EXPECT_EQ(Expand(text, shell, run), std::string("<") + row.shell + ">");
            EXPECT_EQ(Expand(text, registry, run), std::string("<") + row.registry + ">");
            EXPECT_EQ(Expand(text, nothing, networkRun), std::string("<") + row.nothing + ">");
        }
    }
}

TEST(PathVariables, ReplacementOrderAndRepeats) {
    FakeLookup f;
    PathRunValues run = RunValues("D:\\App");
    // A value naming a later variable is expanded by it; one naming an
    // earlier variable or itself is left as it is.
    run.installFolder = "%WinDir%\\App";
    // The product name comes before the version in the table, so its turn is over when this value
    // is inserted and the name stays in the text.
    run.productVersion = "%ProductName%";
    run.sharedFolder = "S:\\%sharedDIR%";
    // InstallDir first gives "%WinDir%\App". WinDir is the last row of the table, so it is still
    // replaced afterwards.
    EXPECT_EQ(Expand("%InstallDir%", f, run), "C:\\Windows\\App");
    EXPECT_EQ(Expand("%Version%", f, run), "%ProductName%");
    EXPECT_EQ(Expand("%SharedDir%", f, run), "S:\\%sharedDIR%");
    // Every occurrence, adjacent ones and mixed cases included.
    EXPECT_EQ(Expand("%Bits%%bits%-%BITS%", f, run), "6464-64");
    // The temporary folder comes from the lookup as "C:\Temp\" and loses its backslash, otherwise
    // the result would hold two in a row.
    EXPECT_EQ(Expand("%Temp%\\a.txt", f, run), "C:\\Temp\\a.txt");
}

TEST(PathVariables, UnknownNamesAndStrayPercentSignsStay) {
    FakeLookup f;
    PathRunValues run = RunValues("D:\\App");
    EXPECT_EQ(Expand("%NoSuchFolder%\\x", f, run), "%NoSuchFolder%\\x");
    // The last name has no closing sign and so matches nothing, and the sign after 100 must not
    // pair up with it.
    EXPECT_EQ(Expand("100% %WinDir", f, run), "100% %WinDir");
    // The table looks for the whole name with both its signs, so the extra sign before it is left
    // alone.
    EXPECT_EQ(Expand("50%%WinDir%", f, run), "50%C:\\Windows");
    EXPECT_EQ(Expand("", f, run), "");
}

TEST(PathVariables, EnvironmentStepAfterTheTable) {
    FakeLookup f;
    f.environment["systemroot"] = "C:\\WINNT";
    f.environment["foldername"] = "%WinDir%";  // too late for the table
    PathRunValues run = RunValues("%SystemRoot%\\App");
    bool ok = false;
    // The install folder turns into "%SystemRoot%\App" in the table step and is completed from the
    // environment. FolderName is unknown to the table, and the "%WinDir%" it brings from the
    // environment stays because the table is already done.
    EXPECT_EQ(Expand("%InstallDir%;%SystemRoot%;%FolderName%", f, run, &ok),
              "C:\\WINNT\\App;C:\\WINNT;%WinDir%");
    EXPECT_TRUE(ok);
    // A failed environment step keeps the table's replacements.
    f.expandFails = true;
    // WinDir is replaced by the table, SystemRoot would need the environment, and the false result
    // tells the caller that the second step did not happen.
    EXPECT_EQ(Expand("%WinDir%\\%SystemRoot%", f, run, &ok), "C:\\Windows\\%SystemRoot%");
    EXPECT_FALSE(ok);
}

struct BootCase {
    const char* bootDir;
    const char* drive;
};

// A letter followed by a colon is accepted and given back in upper case without the rest. An empty
// value, a digit, a letter without a colon and a network path all fall back to "C:".
TEST(StandardFolders, BootDriveTable) {
    const BootCase cases[] = {
        {"d:\\", "D:"}, {"E:", "E:"}, {"", "C:"}, {"1:\\", "C:"}, {"D", "C:"}, {"\\\\s\\x", "C:"},
    };
    for (const BootCase& c : cases) {
        FakeLookup f;
        f.registry["HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Setup\\BootDir"] = c.bootDir;
        EXPECT_STREQ(StandardFolders(f).BootDrive().Text(), c.drive) << c.bootDir;
    }
}

TEST(StandardFolders, RegistryValueDetails) {
    std::string cv = kCurrentVersion;
    FakeLookup f;
    // Only the part before the first ";" counts, and only the first
    // %SystemRoot%; an unset SystemRoot is left for the environment.
    f.registry[cv + "DevicePath"] = "%SYSTEMROOT%\\inf\\%SystemRoot%;x";
    f.environment["systemroot"] = "C:\\W";
    // The first name is found in spite of its capitals and becomes C:\W, the second stays as
    // written, and ";x" is cut off.
    EXPECT_STREQ(StandardFolders(f).DeviceDir().Text(), "C:\\W\\inf\\%SystemRoot%");
    f.environment.clear();
    f.registry[cv + "DevicePath"] = "%SystemRoot%\\inf";
    // With no SystemRoot in the environment the name must stay in the text and not turn into an
    // empty string, which would leave "\inf".
    EXPECT_STREQ(StandardFolders(f).DeviceDir().Text(), "%SystemRoot%\\inf");
    f.registry[cv + "DevicePath"] = ";D:\\drivers";
    // The part before the semicolon is empty, which counts as no answer, so the fixed folder below
    // the Windows folder is used.
    EXPECT_STREQ(StandardFolders(f).DeviceDir().Text(), "C:\\Windows\\INF");
    // The user-editable list stands in when "Shell Folders" lacks a value.
    f.registry["HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders\\Personal"] =
        "%USERPROFILE%\\Documents\\";
    f.environment["userprofile"] = "C:\\users\\me";
    EXPECT_STREQ(StandardFolders(f).DocumentDir().Text(), "C:\\users\\me\\Documents");
    // A root-level temporary folder still loses its backslash.
    f.temp = "C:\\";
    // This differs from the registry folders, where a three-character root such as the "R:\" in
    // FillRegistry keeps its backslash.
    EXPECT_STREQ(StandardFolders(f).Temp().Text(), "C:");
}

// Kept outside the test because the function that supplies the run values is passed as a plain
// function and cannot carry state of its own.
int g_runCalls = 0;
void CountingRunValues(PathRunValues& values) {
    ++g_runCalls;
    // A different answer on the second call shows how often the function is asked.
    values.installFolder = g_runCalls == 1 ? "D:\\First" : "E:\\Second";
}

TEST(PathVariables, ProcessWideLookupAndRunValuesAreAskedAtEachExpansion) {
    FakeLookup f;
    FillShell(f);
    // Both setters return the previous value, which is kept so that the end of the test can put it
    // back.
    PathLookup* oldLookup = SetPathLookup(&f);
    PathRunValuesFunction oldRun = SetPathRunValuesFunction(&CountingRunValues);
    g_runCalls = 0;
    String a("%InstallDrive%%InstallDir%"), b("%InstallDir%");
    EXPECT_TRUE(ExpandPathVariables(a));
    EXPECT_TRUE(ExpandPathVariables(b));
    // Both variables come from the same answer, so the values are fetched once for the whole
    // expansion. Asking for each variable would have mixed in the second folder.
    EXPECT_STREQ(a.Text(), "D:D:\\First");
    // The next expansion asks again and sees the new folder, so nothing is kept from one call to
    // the next.
    EXPECT_STREQ(b.Text(), "E:\\Second");
    EXPECT_STREQ(PathVariableValue("%programsdir%").Text(), "C:\\Program Files");
    // An unknown name gives an empty string here, while an expansion would leave it in the text.
    EXPECT_STREQ(PathVariableValue("%Nope%").Text(), "");
    EXPECT_STREQ(ProgramFilesFolder().Text(), "C:\\Program Files");
    EXPECT_STREQ(StartupFolder(true).Text(), "C:\\all\\Menu\\Programs\\Startup");
    // The lookup set above is a local object, so it must be taken out before the test returns. The
    // checks before this line do not stop the test when they fail, so the restoring is reached
    // either way.
    SetPathRunValuesFunction(oldRun);
    // Null selects the system lookup, which the last check confirms.
    SetPathLookup(oldLookup == &SystemPathLookup() ? nullptr : oldLookup);
    EXPECT_EQ(&CurrentPathLookup(), &SystemPathLookup());
}

}  // namespace
