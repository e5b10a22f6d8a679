// The %Name% table and its expansion. Values are computed afresh at every
// expansion, and only for names that occur in the text, because the run's
// folders may change between two expansions and most texts name few
// variables.
#include "engine/path_variables.h"

#include "archive/install_script.h"
#include "core/nr_path.h"

namespace {

PathRunValuesFunction g_runValues = nullptr;

String DriveWithColon(const String& path) {
    char letter = PathDriveLetter(path, 0);
    String drive;
    if (letter != 0) {
        drive.AppendChar(letter);
        drive.AppendChar(':');
    }
    return drive;
}

String DriveLetterOnly(const String& path) {
    char letter = PathDriveLetter(path, 0);
    String drive;
    if (letter != 0) {
        drive.AppendChar(letter);
    }
    return drive;
}

typedef StandardFolders F;
typedef PathRunValues R;

String AppDataAllDir(F& f, const R&) { return f.AppDataAllDir(); }
String AppDataDir(F& f, const R&) { return f.AppDataDir(); }
String Bits(F& f, const R&) { return f.Bits(); }
String BootDrive(F& f, const R&) { return f.BootDrive(); }
String CommonDir(F& f, const R&) { return f.CommonDir(); }
String DesktopAllDir(F& f, const R&) { return f.DesktopAllDir(); }
String DesktopDir(F& f, const R&) { return f.DesktopDir(); }
String DeviceDir(F& f, const R&) { return f.DeviceDir(); }
String DocumentAllDir(F& f, const R&) { return f.DocumentAllDir(); }
String DocumentDir(F& f, const R&) { return f.DocumentDir(); }
String FavoritesAllDir(F& f, const R&) { return f.FavoritesAllDir(); }
String FavoritesDir(F& f, const R&) { return f.FavoritesDir(); }
String FontDir(F& f, const R&) { return f.FontDir(); }
String Inetpub(F& f, const R&) { return f.Inetpub(); }
String InstallDir(F&, const R& r) { return r.installFolder; }
String InstallDrive(F&, const R& r) { return DriveWithColon(r.installFolder); }
String InstallerDir(F& f, const R&) { return PathFolderPart(f.Lookup().ModulePath()); }
String InstallerDrive(F& f, const R&) { return DriveLetterOnly(f.Lookup().ModulePath()); }
String InstallerFilename(F& f, const R&) { return PathNamePart(f.Lookup().ModulePath()); }
String InstallerFilepath(F& f, const R&) { return f.Lookup().ModulePath(); }
String MediaDir(F& f, const R&) { return f.MediaDir(); }
String ProductName(F&, const R& r) { return r.productName; }
String ProgramsDir(F& f, const R&) { return f.ProgramsDir(); }
String SharedDir(F&, const R& r) { return r.sharedFolder; }
String SMProgramsAllDir(F& f, const R&) { return f.SMProgramsAllDir(); }
String SMProgramsDir(F& f, const R&) { return f.SMProgramsDir(); }
String StartMenuAllDir(F& f, const R&) { return f.StartMenuAllDir(); }
String StartMenuDir(F& f, const R&) { return f.StartMenuDir(); }
String StartupAllDir(F& f, const R&) { return f.StartupAllDir(); }
String StartupDir(F& f, const R&) { return f.StartupDir(); }
String SystemDir(F& f, const R&) { return f.SystemDir(); }
String Temp(F& f, const R&) { return f.Temp(); }
String UninstallDir(F&, const R& r) { return r.uninstallFolder; }
String Version(F&, const R& r) { return r.productVersion; }
String WinDir(F& f, const R&) { return f.WinDir(); }

}  // namespace

const PathVariable PathVariables[kPathVariableCount] = {
    {"%AppDataAllDir%", &AppDataAllDir},
    {"%AppDataDir%", &AppDataDir},
    {"%Bits%", &Bits},
    {"%BootDrive%", &BootDrive},
    {"%CommonDir%", &CommonDir},
    {"%DesktopAllDir%", &DesktopAllDir},
    {"%DesktopDir%", &DesktopDir},
    {"%DeviceDir%", &DeviceDir},
    {"%DocumentAllDir%", &DocumentAllDir},
    {"%DocumentDir%", &DocumentDir},
    {"%FavoritesAllDir%", &FavoritesAllDir},
    {"%FavoritesDir%", &FavoritesDir},
    {"%FontDir%", &FontDir},
    {"%Inetpub%", &Inetpub},
    {"%InstallDir%", &InstallDir},
    {"%InstallDrive%", &InstallDrive},
    {"%InstallerDir%", &InstallerDir},
    {"%InstallerDrive%", &InstallerDrive},
    {"%InstallerFilename%", &InstallerFilename},
    {"%InstallerFilepath%", &InstallerFilepath},
    {"%MediaDir%", &MediaDir},
    {"%ProductName%", &ProductName},
    {"%ProgramsDir%", &ProgramsDir},
    {"%SharedDir%", &SharedDir},
    {"%SMProgramsAllDir%", &SMProgramsAllDir},
    {"%SMProgramsDir%", &SMProgramsDir},
    {"%StartMenuAllDir%", &StartMenuAllDir},
    {"%StartMenuDir%", &StartMenuDir},
    {"%StartupAllDir%", &StartupAllDir},
    {"%StartupDir%", &StartupDir},
    {"%SystemDir%", &SystemDir},
    {"%Temp%", &Temp},
    {"%UninstallDir%", &UninstallDir},
    {"%Version%", &Version},
    {"%WinDir%", &WinDir},
};

void ScriptPathRunValues(PathRunValues& values) {
    const InstallScript& script = TheInstallScript();
    values.installFolder = script.installFolder;
    values.uninstallFolder = JoinPath(script.installFolder, script.uninstallSubdir);
    values.sharedFolder = script.sharedFolder;
    values.productName = script.productName;
    values.productVersion = script.productVersion;
}

PathRunValuesFunction SetPathRunValuesFunction(PathRunValuesFunction function) {
    PathRunValuesFunction previous = g_runValues != nullptr ? g_runValues : &ScriptPathRunValues;
    g_runValues = function;
    return previous;
}

PathRunValues CurrentPathRunValues() {
    PathRunValues values;
    (g_runValues != nullptr ? g_runValues : &ScriptPathRunValues)(values);
    return values;
}

bool ExpandPathVariables(String& text, PathLookup& lookup, const PathRunValues& run) {
    // Every name begins and ends with a percent sign: a text with fewer than
    // two holds none of them.
    int32_t percent = text.FindChar('%');
    if (percent >= 0 && text.FindChar('%', percent + 1) >= 0) {
        StandardFolders folders(lookup);
        for (const PathVariable& variable : PathVariables) {
            if (text.Find(variable.name, 0, kFindNoCase) < 0) {
                continue;
            }
            String value = variable.value(folders, run);
            text.ReplaceAll(variable.name, value.Text(), kFindNoCase);
        }
    }
    return lookup.ExpandEnvironment(text);
}

bool ExpandPathVariables(String& text) {
    return ExpandPathVariables(text, CurrentPathLookup(), CurrentPathRunValues());
}

String PathVariableValue(const char* name) {
    for (const PathVariable& variable : PathVariables) {
        if (String(variable.name).CompareNoCase(name) == 0) {
            StandardFolders folders(CurrentPathLookup());
            return variable.value(folders, CurrentPathRunValues());
        }
    }
    return String();
}
