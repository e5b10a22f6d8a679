#include "engine/startup.h"

#include <windows.h>
#include <ole2.h>

#include "archive/archive_report.h"
#include "archive/install_script.h"
#include "archive/installer_archive.h"
#include "archive/pe_sections.h"
#include "archive/setup_format.h"
#include "core/nr_fatal.h"
#include "core/nr_file.h"
#include "crash/installer_crash.h"
#include "engine/command_line.h"
#include "engine/engine_texts.h"
#include "engine/exit_installer.h"
#include "engine/installer_host.h"
#include "engine/installer_process.h"
#include "engine/run_installation.h"
#include "engine/run_texts.h"
#include "engine/window_pages.h"
#include "net/removal_notice.h"
#include "ui/background_window.h"
#include "ui/message_boxes.h"
#include "ui/ui_session.h"
#include "uninstall/self_delete.h"
#include "uninstall/uninstall_run.h"
#include "uninstall/uninstall_windows.h"

namespace {

const int kModuleNameCapacity = 500;
const uint32_t kOwnFileOpenMode = kOpenExisting | kOpenNoWrite | kOpenShareRead;  // 0x111

String ModuleFileName() {
    char buffer[kModuleNameCapacity] = {};
    GetModuleFileNameA(nullptr, buffer, sizeof buffer - 1);
    return String(buffer);
}

String ModuleNamePart() {
    String path = ModuleFileName();
    int32_t slash = path.FindLastChar('\\');
    return slash >= 0 ? path.Substring(slash + 1) : path;
}

[[noreturn]] void FailUsage(const char* reason) {
    String module = ModuleNamePart();
    Fatal("%s", FormatUsageText(reason, module.Text()).Text());
}

void EnableTakeOwnershipPrivilege() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, kTakeOwnershipPrivilege, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
}

// The own executable, opened for reading under the path the command line
// names, else under the module file name; and the options, the text after
// that path. A program that starts the installer with its application name
// may give the path unquoted with spaces in it: the first open then fails,
// and the options follow the module's path rather than the first word (the
// C runtime's `runtimeTail`, used when the line does not start with that
// path). On failure the file is null and `error` holds the second open's
// result.
DiskFile* OpenOwnFile(const char* runtimeTail, String* ownPath, String* options, int* error) {
    String line(GetCommandLineA());
    line.TrimLeft();
    int32_t optionsAt = -1;
    *ownPath = line.IsEmpty() ? ModuleFileName() : OwnPathFromCommandLine(line, &optionsAt);
    DiskFile* file = new DiskFile();
    *error = file->Open(*ownPath, kOwnFileOpenMode);
    if (*error != kFileOk) {
        *ownPath = ModuleFileName();
        optionsAt = OptionsAfterPath(line, *ownPath);
        *error = file->Open(*ownPath, kOwnFileOpenMode);
    }
    *options = optionsAt >= 0 ? line.Substring(optionsAt) : String(runtimeTail ? runtimeTail : "");
    if (*error == kFileOk) return file;
    delete file;
    return nullptr;
}

bool ReadFileAt(void* context, int64_t offset, void* buffer, int32_t count) {
    DiskFile* file = static_cast<DiskFile*>(context);
    return file->Seek64(offset) && file->Read(buffer, count);
}

void CopyOptionsIntoScript(const CommandLineOptions& options) {
    InstallScript& script = TheInstallScript();
    script.automatic = options.automatic;
    script.uninstall = options.uninstall;
    script.installDirOverride = options.installDirectory;
    script.productNameOverride = options.productName;
}

}  // namespace

InstallerProcess& TheInstallerProcess() {
    static InstallerProcess process;
    return process;
}

void RunInstaller(void* instance, const char* commandLine) {
    SetApplicationName(OST_APPLICATION_NAME);
    InstallInstallerCrashHandler(instance);
    OleInitialize(nullptr);
    EnableTakeOwnershipPrivilege();
    SetFatalDisplayHook(FatalError);

    InstallerProcess& process = TheInstallerProcess();
    process.instance = instance;
    process.smallIcon = LoadImageA(static_cast<HINSTANCE>(instance), MAKEINTRESOURCEA(1), IMAGE_ICON,
                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0);

    process.commandLine = GetCommandLineA();
    UiSession& ui = TheUiSession();
    ui.instance = instance;
    ui.smallIcon = process.smallIcon;
    UseWindowPages();

    // The own file is found first: the options are the text after its path.
    String optionsText;
    int openError = kFileOk;
    DiskFile* own = OpenOwnFile(commandLine, &process.ownPath, &optionsText, &openError);
    String reason;
    if (!ParseCommandLine(optionsText.Text(), &process.options, &reason)) FailUsage(reason.Text());
    CopyOptionsIntoScript(process.options);
    ui.uninstalling = process.options.uninstall;

    if (process.options.uninstall) {
        if (process.options.uninstallProductName.IsEmpty()) FailUsage(kTextProductNameRequired);
        UseUninstallWindows();
        delete own;  // the uninstall road does not read its own file
        if (Uninstall(process.options.uninstallProductName)) {
            StartRemovalNotice(UninstallNotifyAddress(), UninstallDisplayVersion());
            ScheduleSelfDelete();
        }
        ExitInstaller(0);
    }

    if (!own) Fatal(kTextCannotOpenSelf, process.ownPath.Text(), openError, FileErrorText(openError));
    process.ownFile = own;

    PeSectionLocation section;
    int located = LocateSetupSection(ReadFileAt, own, own->Size(), &section);
    if (located == kSetupSectionMissing) Fatal("%s", kTextNoInstallationData);
    // Raw data that starts beyond the end of the file can still be seeked
    // to, and the section is read from the mapped image: the fault shows
    // when the head is read after the script (code 35, in the script's
    // words).
    if (located == kCorruptSeekRawData && own->Seek64(section.pointerToRawData)) located = 0;
    if (located != 0) ReportCorruptArchive(located);
    InstallerArchiveHost& host = TheInstallerArchiveHost();
    OpenInstallerArchive(*own, section, host);
    // The window was made while the first fields were read; now every
    // setting of the script is known.
    const InstallScript& script = TheInstallScript();
    ApplyScriptBackgroundSettings(script, TheBackgroundSettings());
    SetBackgroundDefaultTitle(LanguageText(kLangBackgroundTitle));
    ui.bannerTitle = script.bannerTitle;
    RunInstallation(host);
}
