#include "uninstall/uninstall_run.h"

#include <windows.h>
#include <shlobj.h>

#include "archive/install_script.h"
#include "core/nr_directory.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/batch_files.h"
#include "engine/exit_installer.h"
#include "engine/reboot_operations.h"
#include "engine/standard_folders.h"
#include "ui/message_boxes.h"
#include "ui/ui_texts.h"
#include "uninstall/shared_files.h"
#include "uninstall/uninstall_data.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_record.h"
#include "uninstall/uninstall_run_state.h"
#include "uninstall/uninstall_texts.h"

namespace {

// What outlives the run for start-up (removal notice, self-deletion).
struct RunSummary {
    String notifyUrl;
    String displayVersion;
    String installFolder;
    String uninstallSubdir;
    String uninstallCommand;
};

RunSummary& Summary() {
    static RunSummary summary;
    return summary;
}

UninstallRestartCall g_restartCall = &ShutdownSystem;

String ProductKeyPath(const String& productName) {
    return JoinPath(String(kUninstallListKey), productName);
}

void ShowStartError(const char* format, const char* argument) {
    String text;
    text.Format(format, argument);
    ShowError(text.Text());
}

// A fresh record and no texts of an earlier run in this process.
void ResetRunState(InstallScript& script) {
    TheUninstallRecord().Reset();
    script.uninstall = true;
    script.productFlags = 0;
    script.languages.Clear();
    script.texts.Clear();
    script.textCount = 0;
    script.currentLanguage = 0;
}

// The start checks: the product key, opened for reading and writing, and the
// names that the run needs before anything else.
bool OpenProductKey(UninstallRun& run) {
    InstallScript& script = TheInstallScript();
    String keyPath = ProductKeyPath(run.productName);
    RegistryKey probe;
    if (run.productName.IsBlank() ||
        probe.Open(HKEY_LOCAL_MACHINE, keyPath.Text(), kRegOpenOnly, kRegAccessAll) ==
            kRegOpenFailed) {
        if (!run.productName.IsBlank() && GetLastError() == ERROR_ACCESS_DENIED)
            ShowError(kUninstallTextAccessDenied);
        else
            ShowStartError(kUninstallTextNotInstalled, run.productName.Text());
        return false;
    }
    probe.Close();
    if (run.productKey.Open(HKEY_LOCAL_MACHINE, keyPath.Text(), kRegOpenOnly,
                            kRegAccessReadWrite) == kRegOpenFailed) {
        ShowStartError(kUninstallTextNoAccess, script.productNameOverride.Text());
        return false;
    }
    run.displayName = run.productKey.ReadText(kValueDisplayName);
    if (run.displayName.IsBlank()) run.displayName = run.productName;
    script.productName = run.displayName;
    run.installFolder = run.productKey.ReadText(kValueInstallLocation);
    if (run.installFolder.IsBlank()) {
        ShowStartError(kUninstallTextCorrupt, run.displayName.Text());
        return false;
    }
    return true;
}

// The option word and the settings of the run's windows.
void ReadSettings(UninstallRun& run, UninstallAppearance& appearance, void** redirection) {
    InstallScript& script = TheInstallScript();
    RegistryKey& key = run.productKey;
    script.productFlags = static_cast<uint64_t>(key.ReadText(kValueProductFlags, "0").ToInt64());
    run.silent = IsSilentRun();
    if (run.Flag(kUninstallFlagNoRedirection) && !DisableFsRedirection(redirection))
        script.SetProductFlag(kUninstallFlagNoRedirection, false);

    appearance.displayTitle = key.ReadText(kValueDisplayTitle);
    appearance.titleSize = key.ReadReal(kValueTitleSize, 1.0);
    appearance.titleColour = static_cast<uint32_t>(
        key.ReadInt(kValueTitleColor, static_cast<int32_t>(GetSysColor(COLOR_WINDOWTEXT))));
    appearance.titleShadow = key.ReadInt(kValueTitleShadow, 1);
    appearance.topColour = static_cast<uint32_t>(
        key.ReadInt(kValueTopColor, static_cast<int32_t>(GetSysColor(COLOR_WINDOW))));
    appearance.bottomColour = static_cast<uint32_t>(key.ReadInt(kValueBottomColor, 0));
    appearance.monoColour = key.ReadBool(kValueMonoColor, true);
    appearance.titlePosition = key.ReadInt(kValueTitlePosition, 0);
    appearance.titleFont = key.ReadText(kValueTitleFont);
    appearance.taskbarText = key.ReadText(kValueTaskbarText);
    appearance.fullScreen = run.Flag(kUninstallFlagFullScreen);

    run.displayVersion = key.ReadText(kValueDisplayVersion);
    run.uninstallSubdir = key.ReadText(kValueUninstallSubdir);
    run.uninstallFolder = UninstallFolder(run.installFolder, run.uninstallSubdir);
    run.productFonts = key.ReadText(kValueProductFonts);
    run.shortcutMode = key.ReadInt(kValueShortcutMode, 0);
    run.notifyUrl = key.ReadText(kValueNotifyUrl);
    // The path variables of firewall lines and batches name this product's
    // folders and version.
    script.installFolder = run.installFolder;
    script.uninstallSubdir = run.uninstallSubdir;
    script.productVersion = run.displayVersion;
    if (run.Flag(kUninstallFlagPicture)) {
        appearance.picturePath = JoinPath(run.uninstallFolder, String(kBackgroundPictureName));
        appearance.transparentColour = key.ReadInt(kValueBitmapTpi, -1);
        appearance.stretchMode = key.ReadInt(kValueStretchMode, 0);
        appearance.pictureSize = key.ReadInt(kValueBitmapSize, 0);
    }
}

// "Uninstall.DAT" with its texts (language 0) and lists.
bool LoadRecord(UninstallRun& run) {
    InstallScript& script = TheInstallScript();
    UninstallRecord& record = TheUninstallRecord();
    record.SetFolder(run.uninstallFolder);
    String path = UninstallDataPath(run.uninstallFolder);
    int code = LoadUninstallData(path, run.data, record, script);
    if (code != kFileOk) {
        String text;
        text.Format(kUninstallTextNotLoaded, run.displayName.Text(), path.Text(), code,
                    FileErrorText(code));
        ShowError(text.Text());
        return false;
    }
    script.currentLanguage = 0;
    run.deletedFiles = HashTable<bool, String>(run.data.fileLines.Count());
    return true;
}

// Running copies of the product, the confirmation, the progress page.
void PrepareRemoval(UninstallRun& run) {
    InstallScript& script = TheInstallScript();
    const Vector<AutoCloseRule>& rules = TheUninstallRecord().autoCloseRules;
    CloseProgramWindows(rules, kClosePhaseUninstallRequest);
    if (!run.silent &&
        !AskYesNo(LanguageText(kLangUninstallConfirm).Text(), LanguageText(kLangUninstallTitle).Text()))
        ExitInstaller(1);
    CloseProgramWindows(rules, kClosePhaseUninstallAsk);
    for (int i = 0; i < kScriptPageStyles; ++i) script.pageStyles[i] = kUninstallPageStyle;
    if (run.Flag(kUninstallFlagProgressPage)) {
        UninstallPageTexts texts;
        texts.caption = LanguageText(kLangUninstallTitle);
        texts.bannerTitle = TheUninstallRecord().bannerTitle;
        texts.bannerSecondLine = LanguageText(kLangUninstallTitle);
        texts.heading = LanguageText(kLangProgressHeading);
        texts.cancelLabel = LanguageText(kLangCancel);
        texts.pageStyle = kUninstallPageStyle;
        TheUninstallProgress().ShowPage(texts);
    }
}

void RunKeyBatch(UninstallRun& run, const char* valueName, ScriptBatch kind) {
    String commands = run.productKey.ReadText(valueName);
    if (commands.IsEmpty()) return;
    RunBatchOfKind(kind, run.installFolder, commands);
    run.productKey.DeleteValue(valueName);
}

void NotifyDesktopChanged(const UninstallRun& run) {
    String desktop = DesktopFolder(run.shortcutMode == 1);
    if (!desktop.IsEmpty()) SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHA, desktop.Text(), nullptr);
}

// Only when nothing failed: the record, the PATH line, the second
// batch and the product key go.
void FinishCleanRun(UninstallRun& run) {
    DeleteDiskFile(UninstallDataPath(run.uninstallFolder));
    if (run.Flag(kUninstallFlagPathLine)) {
        String message = RemoveAutoexecPathLine(run.installFolder);
        if (!message.IsEmpty() && !run.silent) ShowError(message.Text());
    }
    RunKeyBatch(run, kValueUninstallBatch2, kBatchUninstall2);
    run.productKey.Close();
    RegistryKey::DeleteKeyAt(HKEY_LOCAL_MACHINE, ProductKeyPath(run.productName).Text());
}

// The failure summary, or the completion box and the restart.
bool Report(UninstallRun& run) {
    if (!run.failureText.IsEmpty()) {
        if (!run.silent) {
            String text = FormatLanguageText(LanguageText(kLangUninstallFailureSummary),
                                             run.failureText.Text());
            ShowMessage(text.Text(), LanguageText(kLangUninstallFailureCaption).Text(),
                        kBoxOk | kBoxIconExclamation, nullptr);
        }
        return false;
    }
    if (!run.silent)
        ShowMessage(LanguageText(kLangUninstallDone).Text(), LanguageText(kLangUninstallDoneCaption).Text(),
                    kBoxOk | kBoxIconInformation, nullptr);
    if (run.Flag(kUninstallFlagRestart)) {
        bool restart = run.silent || AskYesNo(LanguageText(kLangRestartQuestion).Text(),
                                              LanguageText(kLangUninstallFailureCaption).Text());
        // No force option: the system then ends only programs that hang,
        // and the others may still save their work.
        if (restart) g_restartCall(kShutdownRestart, 0, kShutdownReasonInstallation);
    }
    return true;
}

}  // namespace

bool Uninstall(const String& productName) {
    InstallScript& script = TheInstallScript();
    ResetRunState(script);
    Summary() = RunSummary();
    UninstallRun run;
    run.productName = productName;
    run.silent = IsSilentRun();

    if (!OpenProductKey(run)) return false;
    UninstallAppearance appearance;
    void* redirection = nullptr;
    ReadSettings(run, appearance, &redirection);
    Summary().notifyUrl = run.notifyUrl;
    Summary().displayVersion = run.displayVersion;
    Summary().installFolder = run.installFolder;
    Summary().uninstallSubdir = run.uninstallSubdir;
    Summary().uninstallCommand = run.productKey.ReadText(kValueUninstallString);
    if (!run.Flag(kUninstallFlagNoBackground)) TheUninstallProgress().ShowBackground(appearance);
    if (!LoadRecord(run)) {
        if (run.Flag(kUninstallFlagNoRedirection)) RevertFsRedirection(redirection);
        return false;
    }
    PrepareRemoval(run);

    run.sharedPath = run.productKey.ReadText(kValueSharedPath);
    script.sharedFolder = run.sharedPath;
    RunKeyBatch(run, kValueUninstallBatch1, kBatchUninstall1);
    ShowStatusText(kLangStatusStart);
    ShowProgressPosition(kProgressAfterFirstBatch);

    RestoreAssociations(run);
    ShowStatusText(kLangStatusFonts);
    ShowProgressPosition(kProgressBeforeFonts);
    RemoveFonts(run);

    ShowStatusText(kLangStatusFiles);
    ShowProgressPosition(kProgressBeforeSharedFiles);
    if (!run.Flag(kUninstallFlagKeepLog))
        DeleteDiskFile(JoinPath(run.uninstallFolder, String(kInstallLogName)));
    RemoveSharedFiles(run);

    ShowProgressPosition(kProgressBeforeFiles);
    RemoveListedFiles(run);
    ShowProgressPosition(kProgressAfterFiles);
    DropPendingOperations(run.deletedFiles, nullptr);
    RemoveListedFolders(run);
    DeleteThumbsIn(run.installFolder);
    DeleteThumbsIn(run.uninstallFolder);
    SaveUninstallRecord(TheUninstallRecord(), script);
    ClearUninstallFileList();
    RemoveStartMenuFolders(run);
    WaitStatusMinimum();

    ShowStatusText(kLangStatusRegistry);
    ShowProgressPosition(kProgressBeforeRegistry);
    RemoveRegistryValues(run);
    RemoveProductRegistry(run);
    RemoveFirewallExceptions(run);
    RemoveDrivers(run);
    DeleteWholeInstallFolder(run);
    ShowProgressPosition(kProgressAfterFolderDeletion);
    if (!run.sharedPath.IsBlank()) RemoveEmptyDirectory(run.sharedPath);

    if (run.failureText.IsEmpty()) FinishCleanRun(run);
    run.productKey.Close();
    NotifyDesktopChanged(run);
    if (run.Flag(kUninstallFlagNoRedirection)) RevertFsRedirection(redirection);
    ShowProgressPosition(kProgressEnd);
    if (run.Flag(kUninstallFlagProgressPage)) {
        WaitStatusMinimum();
        TheUninstallProgress().ClosePage();
    }
    return Report(run);
}

UninstallRestartCall SetUninstallRestartCall(UninstallRestartCall call) {
    UninstallRestartCall before = g_restartCall;
    g_restartCall = call != nullptr ? call : &ShutdownSystem;
    return before;
}

const String& UninstallNotifyAddress() { return Summary().notifyUrl; }
const String& UninstallDisplayVersion() { return Summary().displayVersion; }
const String& UninstallInstallFolder() { return Summary().installFolder; }
const String& UninstallSubfolder() { return Summary().uninstallSubdir; }
const String& UninstallCommand() { return Summary().uninstallCommand; }
