// System-wide steps of the uninstall run: the product's fonts, its Windows
// Firewall exceptions (programs and ports), its driver INF files, and the
// installation folder's PATH line in the boot drive's "autoexec.bat".
#include <windows.h>
#include <netfw.h>
#include <oleauto.h>

#include "core/nr_file.h"
#include "core/nr_path.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/component_registration.h"
#include "engine/path_variables.h"
#include "engine/standard_folders.h"
#include "ui/message_boxes.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_run_lists.h"
#include "uninstall/uninstall_run_state.h"
#include "uninstall/uninstall_texts.h"

namespace {

const char kAutoexecName[] = "autoexec.bat";
const char kAutoexecFailure[] =
    "Unable to modify %s.  You will need to manually %s %s %s the PATH environment variable."
    "\r\n\r\n";
const char kAutoexecRemoveWord[] = "remove";
const char kAutoexecFromWord[] = "from";
const char kDefaultBootDrive = 'C';
const int kTcpProtocol = NET_FW_IP_PROTOCOL_TCP;   // 6
const int kUdpProtocol = NET_FW_IP_PROTOCOL_UDP;   // 17
const DWORD kSetupForceDelete = 1;                 // SUOI_FORCEDELETE

const CLSID kFirewallManagerClass = {
    0x304CE942, 0x6E39, 0x40D8, {0x94, 0x3A, 0xB9, 0x13, 0xC4, 0x0C, 0x9C, 0xD4}};
const IID kFirewallManagerInterface = {
    0xF7898AF5, 0xCAC4, 0x4632, {0xA2, 0xEC, 0xDA, 0x06, 0xE5, 0x11, 0x1A, 0xF2}};

typedef BOOL(WINAPI* SetupUninstallOemInfFunction)(PCSTR, DWORD, PVOID);

// One driver removal. It runs the driver package's installer code, so it
// runs guarded: a fault ends only this line's removal.
struct DriverRemoval {
    SetupUninstallOemInfFunction uninstallInf;
    const char* name;
};

void CallUninstallInf(void* context) {
    DriverRemoval& removal = *static_cast<DriverRemoval*>(context);
    removal.uninstallInf(removal.name, kSetupForceDelete, nullptr);
}

// The current firewall profile; null when the service is out of reach.
INetFwProfile* ConnectFirewall() {
    INetFwMgr* manager = nullptr;
    if (FAILED(CoCreateInstance(kFirewallManagerClass, nullptr, CLSCTX_INPROC_SERVER,
                                kFirewallManagerInterface, reinterpret_cast<void**>(&manager))) ||
        manager == nullptr)
        return nullptr;
    INetFwPolicy* policy = nullptr;
    INetFwProfile* profile = nullptr;
    if (SUCCEEDED(manager->get_LocalPolicy(&policy)) && policy != nullptr) {
        if (FAILED(policy->get_CurrentProfile(&profile))) profile = nullptr;
        policy->Release();
    }
    manager->Release();
    return profile;
}

BSTR WideString(const String& text) {
    int n = MultiByteToWideChar(CP_ACP, 0, text.Text(), -1, nullptr, 0);
    if (n <= 0) return nullptr;
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(n - 1));
    if (result != nullptr) MultiByteToWideChar(CP_ACP, 0, text.Text(), -1, result, n);
    return result;
}

void RemoveProgramException(INetFwProfile* profile, const String& path) {
    INetFwAuthorizedApplications* applications = nullptr;
    if (FAILED(profile->get_AuthorizedApplications(&applications)) || applications == nullptr)
        return;
    BSTR name = WideString(path);
    if (name != nullptr) {
        applications->Remove(name);
        SysFreeString(name);
    }
    applications->Release();
}

void ClosePort(INetFwProfile* profile, int32_t port, int protocol) {
    INetFwOpenPorts* ports = nullptr;
    if (FAILED(profile->get_GloballyOpenPorts(&ports)) || ports == nullptr) return;
    ports->Remove(port, static_cast<NET_FW_IP_PROTOCOL>(protocol));
    ports->Release();
}

String FontListKey() {
    return String(SystemVersion().platform == kPlatformNt ? kFontListKeyNt : kFontListKey9x);
}

String BootAutoexecPath() {
    String bootDir;
    RegistryKey key;
    if (key.Open(HKEY_LOCAL_MACHINE, kBootDirKey, kRegOpenOnly, kRegAccessRead) != kRegOpenFailed)
        bootDir = key.ReadText(kBootDirValue);
    char drive = kDefaultBootDrive;
    if (bootDir.Length() >= 2 && bootDir.CharAt(1) == ':' &&
        ((bootDir.CharAt(0) >= 'A' && bootDir.CharAt(0) <= 'Z') ||
         (bootDir.CharAt(0) >= 'a' && bootDir.CharAt(0) <= 'z')))
        drive = bootDir.CharAt(0);
    String path;
    path.Format("%c:\\%s", drive, kAutoexecName);
    return path;
}

}  // namespace

void RemoveFonts(UninstallRun& run) {
    if (run.productFonts.IsEmpty()) return;
    Vector<FontPair> fonts;
    ParseFontPairs(run.productFonts, fonts);
    bool removedAny = false;
    String listKey = FontListKey();
    String fontsFolder = FontsFolder();
    for (int32_t i = 0; i < fonts.Count(); ++i) {
        const FontPair& font = fonts[i];
        if (run.Flag(kUninstallFlagAskFonts) && !run.silent) {
            String question = FormatLanguageText(LanguageText(kLangFontQuestion), font.name.Text());
            if (!AskYesNo(question.Text(), LanguageText(kLangFontCaption).Text())) continue;
        }
        removedAny = true;
        RegistryKey::DeleteValueAt(HKEY_LOCAL_MACHINE, listKey.Text(), font.name.Text());
        String file = JoinPath(fontsFolder, font.file);
        RemoveFontResourceA(file.Text());
        DeleteDiskFile(file);
    }
    run.productKey.DeleteValue(kValueProductFonts);
    if (removedAny) PostMessageA(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    WaitStatusMinimum();
}

void RemoveFirewallExceptions(UninstallRun& run) {
    const Vector<String>& lines = run.data.firewallLines;
    if (lines.Count() == 0) return;
    INetFwProfile* profile = ConnectFirewall();
    if (profile == nullptr) return;
    for (int32_t i = 0; i < lines.Count(); ++i) {
        FirewallRemoval removal;
        if (!ParseFirewallRemoval(lines[i], removal)) continue;
        if (removal.isPort) {
            if (removal.tcp) ClosePort(profile, removal.port, kTcpProtocol);
            if (removal.udp) ClosePort(profile, removal.port, kUdpProtocol);
            continue;
        }
        String program = removal.program;
        ExpandPathVariables(program);
        ResolvePath(program, run.installFolder);
        RemoveProgramException(profile, program);
    }
    profile->Release();
}

void RemoveDrivers(UninstallRun& run) {
    const Vector<String>& lines = run.data.infLines;
    if (lines.Count() == 0) return;
    HMODULE setupApi = LoadLibraryA(kSetupApiLibrary);
    if (setupApi == nullptr) return;
    SetupUninstallOemInfFunction uninstallInf = reinterpret_cast<SetupUninstallOemInfFunction>(
        reinterpret_cast<void*>(GetProcAddress(setupApi, kSetupUninstallOemInf)));
    if (uninstallInf != nullptr) {
        for (int32_t i = 0; i < lines.Count(); ++i) {
            if (lines[i].IsBlank()) continue;
            ClearFileAttributes(lines[i], kFileAttributeReadOnly);
            String name = PathNamePart(lines[i]);
            DriverRemoval removal = {uninstallInf, name.Text()};
            CallGuarded(CallUninstallInf, &removal);
        }
    }
    FreeLibrary(setupApi);
}

String RemoveAutoexecPathLine(const String& installFolder) {
    String path = BootAutoexecPath();
    String text;
    if (LoadFile(path, text) != kFileOk) {
        String message;
        message.Format(kAutoexecFailure, path.Text(), kAutoexecRemoveWord, installFolder.Text(),
                       kAutoexecFromWord);
        return message;
    }
    String line = AutoexecPathLine(ShortPath(installFolder));
    if (RemovePathLine(text, line)) SaveFile(path, text);
    return String();
}
