// The fallback chains of the standard folders: shell folder, then the
// registry's shell-folder list, then a fixed place (often another standard
// folder joined with a name).
#include "engine/standard_folders.h"

#include "core/nr_path.h"

namespace {

// --- Registry keys and values ---
const char kShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\";
// The user-editable list, whose values may hold environment variables; it
// is asked when "Shell Folders" lacks a value.
const char kUserShellFoldersKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders\\";
const char kCurrentVersionKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\";
const char kBootDirPath[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Setup\\BootDir";
const char kWebRootPath[] = "SOFTWARE\\Microsoft\\INetStp\\PathWWWRoot";
const char kSystemRootVariable[] = "%SystemRoot%";
const char kSystemRootName[] = "SystemRoot";

const char kValueCommonAppData[] = "Common AppData";
const char kValueAppData[] = "AppData";
const char kValueCommonFilesDir[] = "CommonFilesDir";
const char kValueCommonDesktop[] = "Common Desktop";
const char kValueDesktop[] = "Desktop";
const char kValueDevicePath[] = "DevicePath";
const char kValueCommonDocuments[] = "Common Documents";
const char kValuePersonal[] = "Personal";
const char kValueCommonFavorites[] = "Common Favorites";
const char kValueFavorites[] = "Favorites";
const char kValueFonts[] = "Fonts";
const char kValueMediaPath[] = "MediaPath";
const char kValueProgramFilesDir[] = "ProgramFilesDir";
const char kValueCommonPrograms[] = "Common Programs";
const char kValueCommonStartup[] = "Common Startup";
const char kValuePrograms[] = "Programs";
const char kValueCommonStartMenu[] = "Common Start Menu";
const char kValueStartMenu[] = "Start Menu";
const char kValueStartup[] = "Startup";

// --- Fixed places ---
const char kNameCommonFiles[] = "Common Files";
const char kNameDesktop[] = "Desktop";
const char kNameInf[] = "INF";
const char kNameFavorites[] = "Favorites";
const char kNameFonts[] = "Fonts";
const char kNameMedia[] = "Media";
const char kNamePrograms[] = "Programs";
const char kNameStartMenu[] = "Start Menu";
const char kNameStartUp[] = "StartUp";
const char kNameSystemNt[] = "System32";
const char kNameSystemOld[] = "System";
const char kFixedDocuments[] = "c:\\My Documents";
const char kFixedWebRoot[] = "c:\\Inetpub\\wwwroot";
const char kFixedProgramFiles[] = "c:\\Program Files";
const char kFixedTemp[] = "c:\\temp";
const char kBits64[] = "64";
const char kBits32[] = "32";
const char kDefaultBootLetter = 'C';

// --- Shell folder numbers ---
const int kShellPrograms = 2;
const int kShellPersonal = 5;
const int kShellFavorites = 6;
const int kShellStartup = 7;
const int kShellStartMenu = 11;
const int kShellDesktop = 16;
const int kShellFonts = 20;
const int kShellCommonStartMenu = 22;
const int kShellCommonPrograms = 23;
const int kShellCommonStartup = 24;
const int kShellCommonDesktop = 25;
const int kShellAppData = 26;
const int kShellCommonFavorites = 31;
const int kShellCommonAppData = 35;
const int kShellProgramFiles = 38;
const int kShellCommonFiles = 43;
const int kShellCommonDocuments = 46;

PathLookup* g_lookup = nullptr;

String Join(const String& folder, const char* name) { return JoinPath(folder, String(name)); }

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

PathLookup& CurrentPathLookup() { return g_lookup != nullptr ? *g_lookup : SystemPathLookup(); }

PathLookup* SetPathLookup(PathLookup* lookup) {
    PathLookup* previous = g_lookup != nullptr ? g_lookup : &SystemPathLookup();
    g_lookup = lookup;
    return previous;
}

String ParentFolder(const String& path) {
    int32_t slash = path.FindLastChar('\\');
    if (slash < 0) {
        return String();
    }
    return path.Substring(0, slash);
}

String StandardFolders::RegistryShellFolder(bool allUsers, const char* name) {
    String value = lookup_.RegistryText(!allUsers, (String(kShellFoldersKey) + name).Text());
    if (value.IsEmpty()) {
        value = lookup_.RegistryText(!allUsers, (String(kUserShellFoldersKey) + name).Text());
        // On failure the value stays as read.
        lookup_.ExpandEnvironment(value);
    }
    if (value.Length() > 3) {
        value.RemoveSuffix("\\");
    }
    return value;
}

String StandardFolders::CurrentVersionValue(const char* name) {
    return lookup_.RegistryText(false, (String(kCurrentVersionKey) + name).Text());
}

String StandardFolders::ShellThenRegistry(int folderNumber, bool allUsers, const char* name) {
    String folder = lookup_.ShellFolder(folderNumber);
    if (folder.IsEmpty()) {
        folder = RegistryShellFolder(allUsers, name);
    }
    return folder;
}

String StandardFolders::AppDataAllDir() {
    String folder = ShellThenRegistry(kShellCommonAppData, true, kValueCommonAppData);
    return folder.IsEmpty() ? CommonDir() : folder;
}

String StandardFolders::AppDataDir() {
    String folder = ShellThenRegistry(kShellAppData, false, kValueAppData);
    return folder.IsEmpty() ? CommonDir() : folder;
}

String StandardFolders::Bits() { return String(lookup_.Is64BitSystem() ? kBits64 : kBits32); }

String StandardFolders::BootDrive() {
    String bootDir = lookup_.RegistryText(false, kBootDirPath);
    char letter = kDefaultBootLetter;
    if (bootDir.CharAt(1) == ':' && IsAsciiLetter(bootDir.CharAt(0))) {
        letter = bootDir.CharAt(0);
        if (letter >= 'a' && letter <= 'z') {
            letter = static_cast<char>(letter - 'a' + 'A');
        }
    }
    String drive;
    drive.AppendChar(letter);
    drive.AppendChar(':');
    return drive;
}

String StandardFolders::CommonDir() {
    String folder = lookup_.ShellFolder(kShellCommonFiles);
    if (folder.IsEmpty()) {
        folder = CurrentVersionValue(kValueCommonFilesDir);
    }
    return folder.IsEmpty() ? Join(ProgramsDir(), kNameCommonFiles) : folder;
}

String StandardFolders::DesktopAllDir() {
    String folder = ShellThenRegistry(kShellCommonDesktop, true, kValueCommonDesktop);
    return folder.IsEmpty() ? DesktopDir() : folder;
}

String StandardFolders::DesktopDir() {
    String folder = ShellThenRegistry(kShellDesktop, false, kValueDesktop);
    return folder.IsEmpty() ? Join(WinDir(), kNameDesktop) : folder;
}

String StandardFolders::DeviceDir() {
    String folder = CurrentVersionValue(kValueDevicePath);
    int32_t semicolon = folder.FindChar(';');
    if (semicolon >= 0) {
        folder.EraseFrom(semicolon);
    }
    int32_t at = folder.Find(kSystemRootVariable, 0, kFindNoCase);
    if (at >= 0) {
        // An unset variable is left for the environment step rather than
        // dropped, which would leave a path relative to the drive root.
        String systemRoot = lookup_.EnvironmentValue(kSystemRootName);
        if (!systemRoot.IsEmpty()) {
            folder.ReplaceRange(at, static_cast<int32_t>(sizeof kSystemRootVariable - 1),
                                systemRoot.Text(), systemRoot.Length());
        }
    }
    return folder.IsEmpty() ? Join(WinDir(), kNameInf) : folder;
}

String StandardFolders::DocumentAllDir() {
    String folder = ShellThenRegistry(kShellCommonDocuments, true, kValueCommonDocuments);
    return folder.IsEmpty() ? DocumentDir() : folder;
}

String StandardFolders::DocumentDir() {
    String folder = ShellThenRegistry(kShellPersonal, false, kValuePersonal);
    return folder.IsEmpty() ? String(kFixedDocuments) : folder;
}

String StandardFolders::FavoritesAllDir() {
    String folder = ShellThenRegistry(kShellCommonFavorites, true, kValueCommonFavorites);
    return folder.IsEmpty() ? FavoritesDir() : folder;
}

String StandardFolders::FavoritesDir() {
    String folder = ShellThenRegistry(kShellFavorites, false, kValueFavorites);
    return folder.IsEmpty() ? Join(WinDir(), kNameFavorites) : folder;
}

String StandardFolders::FontDir() {
    String folder = ShellThenRegistry(kShellFonts, false, kValueFonts);
    return folder.IsEmpty() ? Join(WinDir(), kNameFonts) : folder;
}

String StandardFolders::Inetpub() {
    String root = lookup_.RegistryText(false, kWebRootPath);
    // On failure the value stays as read.
    lookup_.ExpandEnvironment(root);
    if (root.IsEmpty()) {
        root = kFixedWebRoot;
    }
    root.RemoveSuffix("\\");
    int32_t slash = root.FindLastChar('\\');
    if (slash >= 0) {
        root.EraseFrom(slash);
    }
    return root;
}

String StandardFolders::MediaDir() {
    String folder = CurrentVersionValue(kValueMediaPath);
    return folder.IsEmpty() ? Join(WinDir(), kNameMedia) : folder;
}

String StandardFolders::ProgramsDir() {
    String folder = lookup_.ShellFolder(kShellProgramFiles);
    if (folder.IsEmpty()) {
        folder = CurrentVersionValue(kValueProgramFilesDir);
    }
    return folder.IsEmpty() ? String(kFixedProgramFiles) : folder;
}

String StandardFolders::SMProgramsAllDir() {
    String folder = ShellThenRegistry(kShellCommonPrograms, true, kValueCommonPrograms);
    if (folder.IsEmpty()) {
        folder = ParentFolder(RegistryShellFolder(true, kValueCommonStartup));
    }
    return folder.IsEmpty() ? SMProgramsDir() : folder;
}

String StandardFolders::SMProgramsDir() {
    String folder = ShellThenRegistry(kShellPrograms, false, kValuePrograms);
    return folder.IsEmpty() ? Join(StartMenuDir(), kNamePrograms) : folder;
}

String StandardFolders::StartMenuAllDir() {
    String folder = ShellThenRegistry(kShellCommonStartMenu, true, kValueCommonStartMenu);
    if (folder.IsEmpty()) {
        folder = ParentFolder(ParentFolder(RegistryShellFolder(true, kValueCommonStartup)));
    }
    return folder.IsEmpty() ? StartMenuDir() : folder;
}

String StandardFolders::StartMenuDir() {
    String folder = ShellThenRegistry(kShellStartMenu, false, kValueStartMenu);
    return folder.IsEmpty() ? Join(WinDir(), kNameStartMenu) : folder;
}

String StandardFolders::StartupAllDir() {
    String folder = ShellThenRegistry(kShellCommonStartup, true, kValueCommonStartup);
    return folder.IsEmpty() ? StartupDir() : folder;
}

String StandardFolders::StartupDir() {
    String folder = ShellThenRegistry(kShellStartup, false, kValueStartup);
    return folder.IsEmpty() ? Join(SMProgramsDir(), kNameStartUp) : folder;
}

String StandardFolders::SystemDir() {
    String folder = lookup_.SystemFolder();
    if (folder.IsEmpty()) {
        folder = Join(WinDir(), lookup_.IsNtFamily() ? kNameSystemNt : kNameSystemOld);
    }
    return folder;
}

String StandardFolders::Temp() {
    String folder = lookup_.TempPath();
    if (folder.IsEmpty()) {
        folder = kFixedTemp;
    }
    folder.RemoveSuffix("\\");
    return folder;
}

String StandardFolders::WinDir() { return lookup_.WindowsFolder(); }

String ProgramFilesFolder() { return StandardFolders(CurrentPathLookup()).ProgramsDir(); }

String CommonFilesFolder() { return StandardFolders(CurrentPathLookup()).CommonDir(); }

String CommonAppDataFolder() { return StandardFolders(CurrentPathLookup()).AppDataAllDir(); }

String DesktopFolder(bool allUsers) {
    StandardFolders folders(CurrentPathLookup());
    return allUsers ? folders.DesktopAllDir() : folders.DesktopDir();
}

String ProgramsMenuFolder(bool allUsers) {
    StandardFolders folders(CurrentPathLookup());
    return allUsers ? folders.SMProgramsAllDir() : folders.SMProgramsDir();
}

String StartupFolder(bool allUsers) {
    StandardFolders folders(CurrentPathLookup());
    return allUsers ? folders.StartupAllDir() : folders.StartupDir();
}

String SystemFolder() { return StandardFolders(CurrentPathLookup()).SystemDir(); }

String FontsFolder() { return StandardFolders(CurrentPathLookup()).FontDir(); }
