// Standard folders of the target computer: program files, common files,
// application data, desktop, documents, favourites, fonts, Start menu,
// Programs and Startup (for the current user and for all users), the
// system, device, media and temporary folders, the boot drive and the web
// root's parent. Each folder is asked of the shell first, then of the
// registry's shell-folder list, and falls back to a fixed place, so that it
// is known on every Windows version the installer supports.
//
// The raw sources sit behind `PathLookup`: the installer uses the system's
// (SystemPathLookup), tests pass their own. `StandardFolders` holds the
// fallback chains over a lookup; the free functions at the end answer for
// the process's current lookup.
#pragma once

#include "core/nr_string.h"

// The raw sources of the standard folders. Every call answers afresh; an
// empty text means the source has nothing.
class PathLookup {
public:
    virtual ~PathLookup() {}
    // The special folder with the system's folder number, not created when
    // missing; empty when the shell lacks the call or has no such folder.
    virtual String ShellFolder(int folderNumber) = 0;
    // A text value under HKEY_CURRENT_USER (currentUser) or
    // HKEY_LOCAL_MACHINE, named by its value path ("Key\\...\\Name").
    virtual String RegistryText(bool currentUser, const char* valuePath) = 0;
    // GetWindowsDirectoryA, GetSystemDirectoryA, GetTempPathA as reported.
    virtual String WindowsFolder() = 0;
    virtual String SystemFolder() = 0;
    virtual String TempPath() = 0;
    virtual bool Is64BitSystem() = 0;
    virtual bool IsNtFamily() = 0;
    // The value of one environment variable; empty when unset.
    virtual String EnvironmentValue(const char* name) = 0;
    // Replaces %NAME% references by the environment's values; false (text
    // unchanged) when the system call fails.
    virtual bool ExpandEnvironment(String& text) = 0;
    // The running program's full module path (GetModuleFileNameA).
    virtual String ModulePath() = 0;
};

// The lookup of the running system (the native build has no shell and no
// registry, so its folders come from the fixed places).
PathLookup& SystemPathLookup();
// The lookup the process-wide functions use; the system's unless a test
// installed its own. SetPathLookup(null) restores the system's; the
// previous one is returned.
PathLookup& CurrentPathLookup();
PathLookup* SetPathLookup(PathLookup* lookup);

// The fallback chains. Method names follow the path variables they serve
// (ProgramsDir is %ProgramsDir%, ...). Nothing is cached: each call asks the
// lookup again.
class StandardFolders {
public:
    explicit StandardFolders(PathLookup& lookup) : lookup_(lookup) {}

    PathLookup& Lookup() { return lookup_; }

    String AppDataAllDir();
    String AppDataDir();
    String Bits();
    String BootDrive();
    String CommonDir();
    String DesktopAllDir();
    String DesktopDir();
    String DeviceDir();
    String DocumentAllDir();
    String DocumentDir();
    String FavoritesAllDir();
    String FavoritesDir();
    String FontDir();
    String Inetpub();
    String MediaDir();
    String ProgramsDir();
    String SMProgramsAllDir();
    String SMProgramsDir();
    String StartMenuAllDir();
    String StartMenuDir();
    String StartupAllDir();
    String StartupDir();
    String SystemDir();
    String Temp();
    String WinDir();

    // A value of the "Shell Folders" key of the current user or of all
    // users, a trailing backslash removed from values longer than 3
    // characters; empty when there is none.
    String RegistryShellFolder(bool allUsers, const char* name);
    // A value of HKEY_LOCAL_MACHINE "Software\\Microsoft\\Windows\\CurrentVersion".
    String CurrentVersionValue(const char* name);

private:
    // Shell folder, then the registry shell folder; empty when both fail.
    String ShellThenRegistry(int folderNumber, bool allUsers, const char* name);

    PathLookup& lookup_;
};

// The text without its last folder name and the backslash before it; empty
// when the text has no backslash.
String ParentFolder(const String& path);

// The standard folders used without expansion, for the current lookup.
String ProgramFilesFolder();          // %ProgramsDir%
String CommonFilesFolder();           // %CommonDir%
String CommonAppDataFolder();         // %AppDataAllDir%
String DesktopFolder(bool allUsers);  // %DesktopDir%, %DesktopAllDir%
String ProgramsMenuFolder(bool allUsers);  // %SMProgramsDir%, %SMProgramsAllDir%
String StartupFolder(bool allUsers);  // %StartupDir%, %StartupAllDir%
String SystemFolder();                // %SystemDir%
String FontsFolder();                 // %FontDir%
