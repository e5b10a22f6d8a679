// Choosing the installation folder: the registry-sourced default, the
// earlier installation with its must-uninstall and reinstall questions, the
// command line, the default, and the folder loop's twelve tests; then the
// Start-menu folder.
#include <windows.h>

#include "archive/product_flags.h"
#include "archive/setup_archive.h"
#include "core/nr_directory.h"
#include "core/nr_drive.h"
#include "core/nr_file.h"
#include "core/nr_format.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/installer_pages.h"
#include "engine/path_variables.h"
#include "engine/run_checks.h"
#include "engine/run_texts.h"
#include "engine/version_compare.h"
#include "ui/message_boxes.h"

namespace {

const int kDefaultClusterSize = 4096;

String Lang(int id) { return LanguageText(id); }

// A language text filled with ready-made texts (never used as a printf format).
String LangWith(int id, const String& a, const String& b = String(), const String& c = String()) {
    const String args[] = {a, b, c};
    return FillTextPattern(LanguageText(id), args, 3);
}

bool StartsWithRegistryRoot(const String& folder) {
    return folder.BeginsWith("HKLM\\") || folder.BeginsWith("HKCU\\");
}

// "HKLM\Key\Name" -> the value, read through the bracketed path form.
String ReadRegistryFolder(const String& folder) {
    String path("\\");
    path.Append(folder);
    return RegistryKey::ReadAtPath(path.Text());
}

int32_t ClusterSize(const String& folder) {
    char letter = PathDriveLetter(folder);
    if (!letter) return kDefaultClusterSize;
    char root[4] = {letter, ':', '\\', 0};
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)) return kDefaultClusterSize;
    int64_t size = int64_t(sectorsPerCluster) * bytesPerSector;
    return size > 0 && size < 0x7FFFFFFF ? int32_t(size) : kDefaultClusterSize;
}

String ParentOf(const String& folder) {
    int32_t slash = folder.FindLastChar('\\');
    return slash > 2 ? folder.Substring(0, slash) : String();
}

// Creates the folder with its parents and remembers the highest one that
// did not exist before.
bool MakeInstallFolder(RunState& state, const String& folder) {
    String top;
    if (!MakeFolderWithParents(folder, top)) return false;
    state.createdFolderTop = top;
    return true;
}

// A cancel in the folder choice leaves the machine as it was: the folders it
// created go again while they are empty.
[[noreturn]] void CancelFolderChoice(const RunState& state) {
    RemoveCreatedFolders(state.installFolder, state.createdFolderTop);
    CancelRun();
}

// The must-uninstall page: the earlier product must go first. Either answer
// ends the run.
[[noreturn]] void RequireUninstallFirst(const InstallScript& script, RunState& state) {
    state.automatic = false;
    TheInstallScript().automatic = false;
    RegistryKey key;
    String command;
    String path(kUninstallKey);
    path.AppendChar('\\');
    path.Append(script.uninstallKeyName);
    if (key.Open(HKEY_LOCAL_MACHINE, path.Text(), kRegOpenOnly, kRegAccessRead) != kRegOpenFailed) {
        command = key.ReadText(kValueQuietUninstallString);
        if (command.IsEmpty()) command = key.ReadText(kValueUninstallString);
    }
    if (command.IsEmpty()) {
        ShowError(Lang(kLangNoUninstallCommand).Text());
        StopRun();
    }
    ThePages().ShowMustUninstall(command);
    StopRun();
}

// The versions are compared when the script asks for it and both are known.
bool VersionsCompared(const InstallScript& script, const RunState& state) {
    return script.ProductFlag(kFlagCompareVersionsOnReinstall) && !state.installedVersion.IsEmpty() &&
           !script.productVersion.IsEmpty();
}

// The earlier installation holds the same version or an older one (an
// upgrade). This is a fact about the two versions, not an answer: it is
// settled whether or not the reinstall question is shown, so that an
// automatic run, or one without the question, runs the same batches as an
// interactive one.
void ClassifyEarlierVersion(const InstallScript& script, RunState& state) {
    if (!state.reinstall || !VersionsCompared(script, state)) return;
    int order = CompareVersions(state.installedVersion, script.productVersion);
    state.sameVersion = order == 0;
    state.upgrade = order < 0;
}

void AskAboutReinstall(const InstallScript& script, RunState& state) {
    if (state.automatic || script.ProductFlag(kFlagNoReinstallQuestion)) return;
    int message = kLangReinstall;
    if (VersionsCompared(script, state)) {
        message = state.sameVersion ? kLangReinstallSameVersion
                  : state.upgrade   ? kLangReinstallUpgrade
                                    : kLangReinstallNewerInstalled;
    }
    String question = Lang(message);
    question.AppendTexts("\r\n", state.earlierFolder.Text(), "\r\n\r\n", nullptr);
    question.Append(Lang(kLangReinstallQuestion));
    if (!AskYesNo(question.Text(), Lang(kLangReinstallCaption).Text())) StopRunCancelled();
    if (script.ProductFlag(kFlagAskBeforeUpgradingOld) && !state.installedVersion.IsEmpty() &&
        (script.lowestUpgradableVersion.IsEmpty() ||
         CompareVersions(state.installedVersion, script.lowestUpgradableVersion) < 0)) {
        if (!AskOkCancel(Lang(kLangUpgradeOldVersion).Text(), Lang(kLangWarningCaption).Text())) StopRunCancelled();
    }
}

// One pass of the folder tests; false when the page must be shown again.
// Without the page (`asking` false) the two questions are left out: nobody
// is there to answer them.
bool FolderPasses(const InstallScript& script, RunState& state, const String& folder, bool asking) {
    if (!IsValidPath(folder) || !IsAbsolutePath(folder)) {
        ShowErrorF(kTextPathError, Lang(kLangInvalidPath).Text(), folder.Text());
        return false;
    }
    char letter = PathDriveLetter(folder);
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter) {
        char root[4] = {letter, ':', '\\', 0};
        if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) {
            ShowError(LangWith(kLangUnknownDrive, String(&letter, 1)).Text());
            return false;
        }
    }
    if (script.ProductFlag(kFlagRefuseNetworkFolders) &&
        (folder.BeginsWith("\\\\") || (letter && IsNetworkDrive(letter)))) {
        ShowError(Lang(kLangNetworkFolder).Text());
        return false;
    }
    if (folder.Length() <= 3) {
        ShowError(Lang(kLangPathTooShort).Text());
        return false;
    }
    String programFiles = ProgramFilesFolder();
    if (!programFiles.IsEmpty() && folder.CompareNoCase(programFiles) == 0) {
        ShowError(LangWith(kLangProgramFilesFolder, programFiles).Text());
        return false;
    }
    if (letter) {
        char root[4] = {letter, ':', '\\', 0};
        UINT type = GetDriveTypeA(root);
        if (type == DRIVE_CDROM || (script.ProductFlag(kFlagRefuseRemovableFolders) && type == DRIVE_REMOVABLE)) {
            ShowError(LangWith(kLangRemovableDrive, String(&letter, 1)).Text());
            return false;
        }
    }
    state.requiredSize = RequiredInstallSize(folder);
    state.requiredSizeKnown = true;
    if (asking && !state.reinstall && letter) {
        int64_t freeBytes = DiskFreeBytes(folder);
        if (freeBytes >= 0 && state.requiredSize > freeBytes) {
            String text = LangWith(kLangNotEnoughSpace, String::FromInt64(state.requiredSize), String(&letter, 1),
                                   String::FromInt64(freeBytes));
            if (!AskYesNo(text.Text(), Lang(kLangWarningCaption).Text())) return false;
        }
    }
    HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    bool exists = DirectoryExists(folder);
    SetCursor(previous);
    if (asking && script.ProductFlag(kFlagConfirmInstallFolder)) {
        String text = LangWith(exists ? kLangFolderExists : kLangFolderNew, folder);
        if (!AskYesNo(text.Text(), Lang(kLangConfirmFolderCaption).Text())) return false;
    }
    if (!exists && !MakeInstallFolder(state, folder)) {
        String text = Lang(kLangCreateFolderFailed);
        text.AppendTexts("\r\n", folder.Text(), "\r\n\r\n", nullptr);
        text.Append(SystemErrorText(GetLastError()));
        ShowError(text.Text());
        return false;
    }
    // The temporary name is made in the folder itself (no fallback to the
    // temp folder), which proves that the folder takes new files.
    String probe = TemporaryFileName(folder, String(), kTempNoFallback);
    if (probe.IsEmpty()) {
        ShowError(LangWith(kLangFolderNotWritable, folder).Text());
        RemoveCreatedFolders(folder, state.createdFolderTop);
        state.createdFolderTop = String();
        return false;
    }
    DeleteFileA(probe.Text());
    return true;
}

void RunFolderLoop(const InstallScript& script, RunState& state) {
    String folder = state.installFolder;
    for (;;) {
        if (!ThePages().ShowInstallFolderPage(folder)) CancelRun();
        String candidate = folder;
        candidate.Trim();
        if (candidate.IsEmpty()) continue;
        if (FolderPasses(script, state, candidate, true)) {
            state.installFolder = candidate;
            return;
        }
    }
}

}  // namespace

bool MakeFolderWithParents(const String& folder, String& createdTop) {
    String top;
    for (String f = folder; !f.IsEmpty() && !DirectoryExists(f); f = ParentOf(f)) top = f;
    if (!MakeDirectory(folder)) return false;
    createdTop = top;
    return true;
}

void RemoveCreatedFolders(const String& folder, const String& createdTop) {
    if (createdTop.IsEmpty() || createdTop.Length() <= 3) return;
    String f = folder;
    if (f.LastCharIs('\\')) f.EraseLast(1);
    while (f.Length() >= createdTop.Length() && RemoveEmptyDirectory(f)) f = ParentOf(f);
}

void ListCreatedParents(const String& folder, const String& createdTop, Vector<String>& parents) {
    if (createdTop.IsEmpty()) return;
    for (String f = ParentOf(folder); !f.IsEmpty() && f.Length() >= createdTop.Length(); f = ParentOf(f))
        parents.Add(f);
}

int64_t RequiredInstallSize(const String& folder) {
    const SetupArchive& archive = TheSetupArchive();
    int64_t cluster = ClusterSize(folder);
    int64_t total = archive.ImageLength();
    const Vector<int32_t>& sizes = archive.FileSizes();
    for (int32_t i = 0; i < sizes.Count(); ++i) total += (int64_t(sizes[i]) + cluster - 1) / cluster * cluster;
    return total;
}

void SettleInstallationFolder(InstallScript& script, RunState& state) {
    ClassifyEarlierVersion(script, state);
    if (StartsWithRegistryRoot(script.installFolder)) {
        String folder = ReadRegistryFolder(script.installFolder);
        if (folder.IsEmpty()) {
            ShowErrorF(kTextNoInstallFolderFromRegistry, script.installFolder.Text());
            StopRun();
        }
        if (!DirectoryExists(folder)) {
            ShowErrorF(kTextRegistryFolderMissing, folder.Text(), script.installFolder.Text());
            StopRun();
        }
        state.installFolder = folder;
        return;
    }
    if (script.ProductFlag(kFlagCanUninstall) && state.reinstall) {
        if (script.ProductFlag(kFlagMustUninstallOlder) &&
            (script.mustUninstallVersion.IsEmpty() ||
             CompareVersions(state.installedVersion, script.mustUninstallVersion) < 0))
            RequireUninstallFirst(script, state);
        AskAboutReinstall(script, state);
        state.installFolder = state.earlierFolder;
        return;
    }
    state.installFolder = script.installDirOverride.IsEmpty() ? script.installFolder : script.installDirOverride;
    if (!state.automatic && script.ProductFlag(kFlagInstallFolderPage)) {
        RunFolderLoop(script, state);
        return;
    }
    // Without the page the folder (from the command line or the script) gets
    // the same tests; a folder the page would refuse ends the run before
    // anything is changed, with the refusal shown as errors are in this
    // mode, so that nothing lands in a relative folder, a drive root or on
    // a drive that does not exist.
    String folder = state.installFolder;
    folder.Trim();
    if (!FolderPasses(script, state, folder, false)) StopRun();
    state.installFolder = folder;
}

void SettleStartMenuFolder(InstallScript& script, RunState& state) {
    if (state.reinstall) {
        if (!state.earlierStartMenuFolder.IsEmpty()) script.startMenuFolder = state.earlierStartMenuFolder;
        return;
    }
    if (!state.automatic && script.ProductFlag(kFlagStartMenuFolderPage)) {
        if (!ThePages().ShowStartMenuPage(script.startMenuFolder)) CancelFolderChoice(state);
    }
}
