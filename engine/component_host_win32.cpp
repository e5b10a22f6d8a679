// The component host of the file rules: what follows a successful write of
// a font, a Windows Installer package, a control-panel applet or (with the
// product option) an executable to bind.
#include <windows.h>

#include "core/nr_filestamp.h"
#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/component_registration_texts.h"
#include "engine/install_log.h"
#include "uninstall/uninstall_record.h"

namespace {

const DWORD kBindNoBoundImports = 0x1;  // BIND_NO_BOUND_IMPORTS
const uint32_t kMajorWindows9x = 4;

typedef INT(WINAPI* MsiSetInternalUiFunction)(INT, HWND*);
typedef UINT(WINAPI* MsiInstallProductFunction)(LPCSTR, LPCSTR);
typedef BOOL(WINAPI* BindImageExFunction)(DWORD, PCSTR, PCSTR, PCSTR, void*);

// MSI.DLL and its two functions, looked up once for the run.
struct PackageInstaller {
    bool looked = false;
    MsiSetInternalUiFunction setInternalUi = nullptr;
    MsiInstallProductFunction installProduct = nullptr;
};

PackageInstaller& ThePackageInstaller() {
    static PackageInstaller installer;
    if (!installer.looked) {
        installer.looked = true;
        HMODULE library = LoadLibraryA(kMsiLibrary);
        if (library != nullptr) {
            installer.setInternalUi = reinterpret_cast<MsiSetInternalUiFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, kMsiSetInternalUi)));
            installer.installProduct = reinterpret_cast<MsiInstallProductFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, kMsiInstallProduct)));
        }
        if (installer.setInternalUi == nullptr || installer.installProduct == nullptr) {
            installer.setInternalUi = nullptr;
            installer.installProduct = nullptr;
        }
    }
    return installer;
}

struct PackageCall {
    const char* path;
    INT interfaceLevel;
    UINT result;
};

void CallInstallProduct(void* context) {
    PackageCall& call = *static_cast<PackageCall*>(context);
    PackageInstaller& installer = ThePackageInstaller();
    if (installer.installProduct == nullptr) {
        call.result = kPackageNoInstaller;
        return;
    }
    // The package's own windows belong to the installer's active window
    // (its current page or the background window).
    HWND owner = GetActiveWindow();
    installer.setInternalUi(call.interfaceLevel, &owner);
    call.result = installer.installProduct(call.path, "");
}

BindImageExFunction TheBindImageEx() {
    static bool looked = false;
    static BindImageExFunction function = nullptr;
    if (!looked) {
        looked = true;
        HMODULE library = LoadLibraryA(kImagehlpLibrary);
        if (library != nullptr) {
            function = reinterpret_cast<BindImageExFunction>(
                reinterpret_cast<void*>(GetProcAddress(library, kBindImageEx)));
        }
    }
    return function;
}

struct BindCall {
    const char* path;
    DWORD flags;
    BOOL bound;
    uint32_t error;
};

void CallBindImage(void* context) {
    BindCall& call = *static_cast<BindCall*>(context);
    BindImageExFunction bind = TheBindImageEx();
    if (bind == nullptr) {
        call.error = ERROR_CALL_NOT_IMPLEMENTED;
        return;
    }
    call.bound = bind(call.flags, call.path, nullptr, nullptr, nullptr);
    call.error = call.bound ? 0 : GetLastError();
}

void WriteSystemErrorParagraph(OutputStream& log, uint32_t error) {
    String text;
    text.Format(kLogErrorParagraph, SystemErrorText(error).Text());
    log.WriteString(text);
}

}  // namespace

FileRulesHost& TheComponentHost() {
    static ComponentHost host(TheInstallLog(), FailureText(), TheUninstallRecord(),
                              TheComponentTexts());
    return host;
}

void ComponentHost::RegisterFont(const String& fontName, const String& path, bool permanent) {
    String fileName = PathNamePart(path);
    RegistryKey key;
    const char* keyPath = SystemVersion().platform == kPlatformNt ? kFontsKeyNt : kFontsKey9x;
    // Neither step is reported: a font that the system refuses is still
    // installed and still removed with the product.
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath, 0, kRegAccessReadWrite) != kRegOpenFailed) {
        key.WriteText(fontName.Text(), fileName);
    }
    // By its file name, as the fonts key names it: the system takes the
    // file from its Fonts folder, where the uninstaller removes it again.
    AddFontResourceA(fileName.Text());
    if (!permanent) AppendFontEntry(texts_.fonts, fontName, fileName);
}

void ComponentHost::InstallPackage(const String& path, uint32_t interfaceLevel) {
    String action;
    action.Format(kComponentActionFormat, kLogInstallingPackage, path.Text());
    log_.WriteString(action);
    PackageCall call = {path.Text(), INT(interfaceLevel), 0};
    if (!CallGuarded(CallInstallProduct, &call)) call.result = kPackageCrashed;
    if (call.result == 0) {
        log_.WriteString(String(kLogOkLine));
        return;
    }
    String outcome;
    outcome.Format(kLogPackageFailed, unsigned(call.result), SystemErrorText(call.result).Text());
    action.Append(outcome);
    log_.WriteString(outcome);
    failureText_.Append(action);
}

void ComponentHost::RegisterApplet(const String& valueName, const String& path) {
    String action;
    action.Format(kComponentActionFormat, kLogRegisteringApplet, valueName.Text());
    log_.WriteString(action);
    RegistryKey key;
    bool written = key.OpenPath(kAppletKeyPathText, kRegOpenOnly, kRegAccessReadWrite) != kRegOpenFailed &&
                   key.WriteText(valueName.Text(), path);
    if (!written) {
        uint32_t error = GetLastError();
        log_.WriteString(String(kLogFailedBang));
        WriteSystemErrorParagraph(log_, error);
        return;
    }
    log_.WriteString(String(kLogOkLine));
    record_.AddRegistryValue(String(kAppletKeyPathText), valueName);
}

void ComponentHost::BindExecutable(const String& path) {
    if (PathExtension(path).CompareNoCase(kExecutableExtensionText) != 0) return;
    FileStamp written;
    bool haveTime = GetFileWriteStamp(path, written);
    const VersionRecord& version = SystemVersion();
    BindCall call = {path.Text(), 0, FALSE, 0};
    if (version.platform == kPlatformWindows9x && version.major == kMajorWindows9x)
        call.flags = kBindNoBoundImports;
    if (!CallGuarded(CallBindImage, &call)) {
        call.bound = FALSE;
        call.error = kUnknownErrorCode;
    }
    // Binding rewrites the import table; the file keeps the date it was
    // given so that later version-and-date decisions see the product's.
    if (call.bound && haveTime) SetFileWriteStamp(path, written);
    String line;
    line.Format(kLogBindingFormat, path.Text());
    log_.WriteString(line);
    if (call.bound) {
        log_.WriteString(String(kLogOkLine));
    } else {
        log_.WriteString(String(kLogFailedLine));
        line.Format(kLogErrorLine, SystemErrorText(call.error).Text());
        log_.WriteString(line);
    }
}
