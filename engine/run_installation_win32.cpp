#include "engine/run_installation.h"

#include <windows.h>
#include <shlobj.h>

#include "archive/archive_host.h"
#include "archive/install_script.h"
#include "archive/installer_archive.h"
#include "archive/product_flags.h"
#include "archive/setup_archive.h"
#include "core/nr_directory.h"
#include "core/nr_drive.h"
#include "core/nr_fatal.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_process.h"
#include "core/nr_sysinfo.h"
#include "engine/batch_files.h"
#include "engine/component_registration.h"
#include "engine/exit_installer.h"
#include "engine/file_installation.h"
#include "engine/install_log.h"
#include "engine/installer_host.h"
#include "engine/installer_pages.h"
#include "engine/installer_process.h"
#include "engine/path_variables.h"
#include "engine/reboot_operations.h"
#include "engine/registry_entries.h"
#include "engine/restore_point.h"
#include "engine/restore_point_text.h"
#include "engine/run_checks.h"
#include "engine/run_state.h"
#include "engine/run_texts.h"
#include "engine/shortcuts.h"
#include "engine/uninstall_registration.h"
#include "net/removal_notice.h"
#include "ui/message_boxes.h"
#include "uninstall/self_delete.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_record.h"

namespace {

const uint32_t kRestartReasonPlannedInstallation = 0x80040002u;
const int kShutdownRestart = 2;
const char kFolderLineMark = '~';

void Status(int id) {
    ThePages().SetStatusText(id);
    MarkStatusTime();
}

void LogText(const char* text) { TheInstallLog().WriteText(text); }

// Creates a folder with its parents and notes the highest one it made in
// `createdTop`; a failure is logged, not shown.
void CreateRunFolder(const String& folder, const char* failureText, String& createdTop) {
    if (folder.IsEmpty() || DirectoryExists(folder) || MakeFolderWithParents(folder, createdTop)) return;
    uint32_t error = GetLastError();
    String line(failureText);
    line.AppendTexts(folder.Text(), kTextFolderFailedSeparator, nullptr);
    line.Append(SystemErrorText(error));
    line.Append("\r\n");
    LogText(line.Text());
}

void MakeRestorePoint(InstallScript& script) {
    if (!script.InstallOption(kOptionRestorePoint)) return;
    Status(kLangStatusRestorePoint);
    LogText(kTextCreatingRestorePoint);
    String description = RestorePointDescription(script.productName, script.productVersion);
    String error;
    if (BeginRestorePoint(description, error)) {
        LogText("OK\r\n");
    } else {
        LogText("FAILED\r\n");
        LogText(error.Text());
        LogText("\r\n\r\n");
        script.installOptions &= ~(1u << kOptionRestorePoint);
    }
    ThePages().ClearFileLine();
}

void RunPreparationBatches(const InstallScript& script, const RunState& state) {
    RunScriptBatch(kBatchPreInstallation, state.installFolder);
    if (state.upgrade) RunScriptBatch(kBatchUpgrade, state.installFolder);
    if (state.reinstall && (state.sameVersion || !script.InstallOption(kOptionReinstallBatchSameVersionOnly)))
        RunScriptBatch(kBatchReinstall, state.installFolder);
}

// The parents of the installation folder that this installation created
// are listed for the uninstaller, which removes them once they are empty;
// parents that were there before stay. A reinstallation writes
// "Uninstall.DAT" afresh and creates no parents, so it keeps those the
// earlier installation listed.
void RecordCreatedParents(const RunState& state) {
    Vector<String> parents;
    ListCreatedParents(state.installFolder, state.createdFolderTop, parents);
    if (state.reinstall) {
        UninstallData earlier;
        UninstallRecord scratchRecord;
        InstallScript scratchScript;
        if (LoadUninstallData(UninstallDataPath(state.uninstallFolder), earlier, scratchRecord, scratchScript) ==
            kFileOk) {
            Vector<String> listed;
            for (int32_t i = 0; i < earlier.fileLines.Count(); ++i) {
                if (earlier.fileLines[i].FirstCharIs(kFolderLineMark)) listed.Add(earlier.fileLines[i].Substring(1));
            }
            Vector<String> earlierParents = ParentsOfInstallFolder(listed, state.installFolder);
            for (int32_t i = 0; i < earlierParents.Count(); ++i) parents.Add(earlierParents[i]);
        }
    }
    for (int32_t i = 0; i < parents.Count(); ++i) AddUninstallPath(parents[i], kPathKindFolder);
}

// A fatal stop once folders were made (damaged file data found while the
// files are taken): before the error is shown, the folders this run created
// go again while they are empty.
void RemoveRunFoldersOnFatal(const char*) {
    const InstallScript& script = TheInstallScript();
    const RunState& state = TheRunState();
    RemoveCreatedFolders(script.sharedFolder, state.createdSharedTop);
    RemoveCreatedFolders(state.uninstallFolder, state.createdUninstallTop);
    RemoveCreatedFolders(state.installFolder, state.createdFolderTop);
}

void Prepare(InstallScript& script, RunState& state) {
    AddFatalCallback(RemoveRunFoldersOnFatal);
    ThePages().ShowProgressPage();
    TheInstallLog().Open();
    MakeRestorePoint(script);
    ThePages().SetProgress(1);
    state.uninstallFolder = UninstallFolder(state.installFolder, script.uninstallSubdir);
    TheInstallLog().SetRunFolders(state.installFolder, state.uninstallFolder);
    TheUninstallRecord().SetFolder(state.uninstallFolder);
    TheInstallLog().SetReplacedVersion(state.installedVersion);
    GrantRunFolderRights(state.installFolder);
    RecordCreatedParents(state);
    if (!script.uninstallSubdir.IsEmpty())
        CreateRunFolder(state.uninstallFolder, kTextUninstallFolderFailed, state.createdUninstallTop);
    if (!script.sharedFolder.IsEmpty()) {
        CreateRunFolder(script.sharedFolder, kTextSharedFolderFailed, state.createdSharedTop);
        if (script.ProductFlag(kFlagGrantSharedFolderRights)) GrantRunFolderRights(script.sharedFolder);
    }
    if (!state.requiredSizeKnown) {
        state.requiredSize = RequiredInstallSize(state.installFolder);
        state.requiredSizeKnown = true;
    }
    char letter = PathDriveLetter(state.installFolder);
    if (script.ProductFlag(kFlagRemovableNotRegistered) && letter && IsRemovableDrive(letter))
        script.SetProductFlag(kFlagCanUninstall, false);
    RunPreparationBatches(script, state);
    Status(kLangStatusInstalling);
    ThePages().SetProgress(2);
}

void Install(InstallScript& script, RunState& state, ArchiveHost& host) {
    InstallerProcess& process = TheInstallerProcess();
    AssembleInstallerFileData(*process.ownFile, host);  // 3 to 21, then 26
    ApplyDeletionList(script, state);                     // 27
    ThePages().SetProgress(27);
    InstallArchiveFiles(script, state);                   // 28 to 89
    ThePages().SetProgress(91);
    // Fonts, pending-operations cleanup (92), use counts, then (93) COM
    // components, type libraries and drivers.
    UninstallComponentTexts componentTexts;
    RegisterComponents(script, state, TheInstalledFileLists(), componentTexts);
    Status(kLangStatusShortcuts);
    ThePages().SetProgress(95);
    InstallShortcuts(script, state, TheInstalledFileLists());
    ThePages().SetProgress(97);
    if (script.ProductFlag(kFlagKeepBackgroundPicture)) SaveUninstallerPicture(script, state);
    SaveInstallFolderDocuments(script, state);
    ThePages().SetProgress(98);
    InstallRegistryEntries(script, state);  // product keys, associations, firewall, PATH
    ThePages().SetProgress(99);
    if (script.ProductFlag(kFlagCanUninstall)) RegisterUninstaller(script, state, componentTexts);
}

// Removes a run folder when it is empty (never a drive root).
void RemoveIfEmpty(String folder) {
    if (folder.LastCharIs('\\')) folder.EraseLast(1);
    if (folder.Length() > 3) RemoveEmptyDirectory(folder);
}

void NotifyDesktopChanged(const InstallScript& script) {
    char desktop[MAX_PATH] = {};
    int which = script.shortcutMode == 1 ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY;
    if (SHGetSpecialFolderPathA(nullptr, desktop, which, FALSE))
        SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, desktop, nullptr);
}

void Launch(const InstallScript& script, RunState& state) {
    const String& runAfter = TheInstallerProcess().options.runAfter;
    if (FailureText().IsEmpty() && !runAfter.IsEmpty()) {
        String folder = CommandLineProgramFolder(runAfter.Text());
        const char* workingFolder = !folder.IsEmpty() && DirectoryExists(folder) ? folder.Text() : nullptr;
        uint32_t result = RunProgram(runAfter.Text(), 0, workingFolder);
        if (result == kRunNotStarted) {
            String text(kTextLaunchFailed);
            text.AppendTexts(runAfter.Text(), "\r\n", nullptr);
            text.Append(SystemErrorText(GetLastError()));
            AppendWhenFree(TheInstallLog().LogFilePath(), text);
        }
    }
    if (state.openFirstDocument) {
        String document = script.endTexts[kEndFirstDocument];
        ExpandPathVariables(document);
        ShellOpen(document.Text(), nullptr, nullptr, nullptr, kShowNormal);
    }
    if (state.runProgram) {
        String program = script.endTexts[kEndProgram];
        ExpandPathVariables(program);
        RunProgram(program.Text(), 0, nullptr);
    }
    if (state.viewLog) ShowLog();
    if (state.openSecondDocument) {
        String document = script.endTexts[kEndSecondDocument];
        ExpandPathVariables(document);
        ShellOpen(document.Text(), nullptr, nullptr, nullptr, kShowNormal);
    }
}

void Finish(InstallScript& script, RunState& state) {
    if (script.ProductFlag(kFlagLeaveRebootMarker)) WriteRestartMarker(state.installFolder);
    WaitForStatusMinimum();
    Status(kLangStatusFinishing);
    ThePages().SetProgress(100);
    if (script.ProductFlag(kFlagCanUninstall) && !SaveUninstallRecord())
        AppendFailure(UninstallDataPath(state.uninstallFolder).Text());
    RunScriptBatch(kBatchPostInstallation, state.installFolder);

    const String& notice = state.upgrade     ? script.endTexts[kEndNoticeUpgrade]
                           : state.reinstall ? script.endTexts[kEndNoticeReinstall]
                                             : script.endTexts[kEndNoticeNewInstall];
    StartRemovalNotice(notice, script.productVersion);

    NotifyDesktopChanged(script);
    if (script.InstallOption(kOptionRestorePoint) && !CommitRestorePoint()) LogText(kTextRestorePointCommitFailed);
    WaitForStatusMinimum();
    ThePages().CloseProgressPage();
    const String& runAfter = TheInstallerProcess().options.runAfter;
    if (!runAfter.IsEmpty()) {
        String line;
        line.Format(kTextLaunchOnExit, runAfter.Text());
        LogText(line.Text());
    }
    FinishLog(state.reinstall, true, FailureText());

    bool restartNeeded = script.ProductFlag(kFlagRestartNeeded) || RestartRequired();
    NoteInstallationOutcome(!FailureText().IsEmpty() ? kInstallationFailed
                            : restartNeeded          ? kInstallationRestartNeeded
                                                     : kInstallationInstalled);
    if (restartNeeded) {
        if (state.automatic && !script.ProductFlag(kFlagAskBeforeRestartWhenAutomatic))
            state.restarting = true;
        else
            state.restarting = AskYesNo(LanguageText(kLangRestartQuestion).Text(),
                                        LanguageText(kLangWarningCaption).Text());
    }
    RunScriptBatch(kBatchInstallationExit, state.installFolder);
    RemoveIfEmpty(script.sharedFolder);
    RemoveIfEmpty(state.uninstallFolder);
    RemoveIfEmpty(state.installFolder);
    if (script.ProductFlag(kFlag64BitProduct)) RevertFsRedirection(TheInstallerArchiveHost().RedirectionOldValue());
    if (state.restarting) {
        ShutdownSystem(kShutdownRestart, 0, kRestartReasonPlannedInstallation);
        ExitInstaller(1);
    }
    Launch(script, state);
}

// The path variables of this installation follow the run state once the
// folders are settled.
void RunPathValues(PathRunValues& values) {
    const InstallScript& script = TheInstallScript();
    const RunState& state = TheRunState();
    values.installFolder = state.installFolder.IsEmpty() ? script.installFolder : state.installFolder;
    values.uninstallFolder = state.uninstallFolder.IsEmpty()
                                 ? UninstallFolder(values.installFolder, script.uninstallSubdir)
                                 : state.uninstallFolder;
    values.sharedFolder = script.sharedFolder;
    values.productName = script.productName;
    values.productVersion = script.productVersion;
}

}  // namespace

void MarkStatusTime() { TheRunState().statusTime = GetTickCount(); }

void WaitForStatusMinimum() {
    RunState& state = TheRunState();
    int minimum = TheInstallScript().minStepTime;
    if (state.automatic) return;
    for (int i = 0; i < minimum; ++i) {
        MSG msg;
        bool ending = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_DESTROY || msg.message == WM_QUIT) ending = true;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (ending || GetTickCount() - state.statusTime >= uint32_t(minimum)) return;
        Sleep(50);
    }
}

void RunInstallation(ArchiveHost& host) {
    InstallScript& script = TheInstallScript();
    RunState& state = TheRunState();
    state.automatic = script.automatic;
    state.product64Bit = script.product64BitRequested;

    SetPathRunValuesFunction(RunPathValues);
    CheckFirewallText(script);  // a damaged line stops the run before anything changes

    RunPreliminaryChecks(script, state);
    SettleInstallationFolder(script, state);
    SettleStartMenuFolder(script, state);
    Prepare(script, state);
    Install(script, state, host);
    Finish(script, state);
    ExitInstaller(1);
}
