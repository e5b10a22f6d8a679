#include "engine/startup.h"

#include <windows.h>
#include <ole2.h>

#include "archive/archive_report.h"
#include "archive/install_script.h"
#include "archive/installer_archive.h"
#include "archive/pe_sections.h"
#include "core/nr_fatal.h"
#include "core/nr_file.h"
#include "engine/command_line.h"
#include "engine/engine_texts.h"
#include "engine/exit_installer.h"
#include "engine/installer_host.h"
#include "engine/installer_process.h"
#include "engine/run_installation.h"
#include "engine/window_pages.h"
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

// The own executable as the process's command line names it: the quoted
// first word, or the text up to the first space; ".EXE" is added when the
// name has no extension. An empty command line gives the module file name.
String OwnPathFromCommandLine() {
    String line(GetCommandLineA());
    line.TrimLeft();
    if (line.IsEmpty()) return ModuleFileName();
    String path;
    if (line.FirstCharIs('"')) {
        int32_t close = line.FindChar('"', 1);
        path = line.Substring(1, close < 0 ? kToEnd : close - 1);
    } else {
        int32_t space = line.FindChar(' ');
        path = space < 0 ? line : line.Substring(0, space);
    }
    int32_t slash = path.FindLastChar('\\');
    if (path.FindChar('.', slash + 1) < 0) path.Append(".EXE");
    return path;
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

    String reason;
    if (!ParseCommandLine(commandLine, &process.options, &reason)) FailUsage(reason.Text());
    CopyOptionsIntoScript(process.options);
    ui.uninstalling = process.options.uninstall;

    if (process.options.uninstall) {
        if (process.options.uninstallProductName.IsEmpty()) FailUsage(kTextProductNameRequired);
        UseUninstallWindows();
        // The removal notice (UninstallNotifyAddress) is sent here once the
        // network client exists.
        if (Uninstall(process.options.uninstallProductName)) ScheduleSelfDelete();
        ExitInstaller(0);
    }

    process.ownPath = OwnPathFromCommandLine();
    DiskFile* own = new DiskFile();
    int error = own->Open(process.ownPath, kOwnFileOpenMode);
    if (error != kFileOk) {
        process.ownPath = ModuleFileName();
        error = own->Open(process.ownPath, kOwnFileOpenMode);
        if (error != kFileOk)
            Fatal(kTextCannotOpenSelf, process.ownPath.Text(), error, FileErrorText(error));
    }

    process.ownFile = own;

    PeSectionLocation section;
    int located = LocateSetupSection(ReadFileAt, own, own->Size(), &section);
    if (located == kSetupSectionMissing) Fatal("%s", kTextNoInstallationData);
    if (located != 0) ReportCorruptArchive(located);
    InstallerArchiveHost& host = TheInstallerArchiveHost();
    OpenInstallerArchive(*own, section, host);
    // The window was made while the first fields were read; now every
    // setting of the script is known.
    const InstallScript& script = TheInstallScript();
    ApplyScriptBackgroundSettings(script, TheBackgroundSettings());
    RepaintBackgroundWindow();
    ui.bannerTitle = script.bannerTitle;
    RunInstallation(host);
}
