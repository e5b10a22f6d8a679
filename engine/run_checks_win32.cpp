#include "engine/run_checks.h"

#include <windows.h>

#include "archive/product_flags.h"
#include "core/nr_file.h"
#include "core/nr_format.h"
#include "core/nr_registry.h"
#include "core/nr_sysinfo.h"
#include "engine/admin_requirement.h"
#include "engine/exit_installer.h"
#include "engine/installer_pages.h"
#include "engine/run_texts.h"
#include "ui/message_boxes.h"
#include "uninstall/uninstall_record.h"

namespace {

const char kMutexName[] = "Ostrivane GCS";
const uint32_t kOsNameShortNoServicePack = 0x1 | 0x2;

String Lang(int id) { return LanguageText(id); }

// A language text filled with ready-made texts (never used as a printf format).
String LangWith(int id, const String& a, const String& b = String(), const String& c = String()) {
    const String args[] = {a, b, c};
    return FillTextPattern(LanguageText(id), args, 3);
}

// An uninstall subkey's values; false when the key does not open.
bool ReadUninstallKey(const String& name, uint32_t access, RegistryKey& key) {
    if (name.IsEmpty()) return false;
    String path(kUninstallKey);
    path.AppendChar('\\');
    path.Append(name);
    return key.Open(HKEY_LOCAL_MACHINE, path.Text(), kRegOpenOnly, access) != kRegOpenFailed;
}

void CheckLanguage(InstallScript& script, RunState& state) {
    if (script.LanguageCount() > 1 && !state.automatic) {
        int chosen = ThePages().ShowLanguagePage(script.currentLanguage);
        if (chosen == kPageCancelled) StopRunCancelled();
        script.currentLanguage = chosen;
    }
    ThePages().RefreshBackground();
}

void Check64BitProduct(RunState& state) {
    if (!state.product64Bit || IsWow64()) return;
    if (!state.automatic) ShowError(Lang(kLang64BitOnly).Text());
    StopRun();
}

void CheckExcludedSystems(const InstallScript& script) {
    if ((script.excludedSystems & OsFamilyBit()) == 0) return;
    String system = OsName(kOsNameShortNoServicePack);
    ShowError(LangWith(kLangExcludedSystem, system).Text());
    StopRun();
}

void CheckAdministrator(const InstallScript& script) {
    AdminRequirement requirement = AdminRequirementOf(script.adminRequirement);
    if (requirement == kAdminNotNeeded || IsAdministrator()) return;
    if (requirement == kAdminRequired) {
        ShowError(Lang(kLangAdminRequired).Text());
        StopRun();
    }
    if (!AskOkCancel(Lang(kLangAdminRecommended).Text(), Lang(kLangWarningCaption).Text())) StopRunCancelled();
}

void CheckMasterProduct(InstallScript& script) {
    if (!script.ProductFlag(kFlagMasterProduct)) return;
    if (script.masterProductKey.IsEmpty()) script.masterProductKey = script.productName;
    if (script.masterMissingMessage.IsEmpty()) script.masterMissingMessage = script.productName;
    RegistryKey key;
    bool installed = false;
    String masterFolder;
    if (ReadUninstallKey(script.masterProductKey, kRegAccessRead, key)) {
        installed = !key.ReadText(kValueUninstallString).IsEmpty() ||
                    !key.ReadText(kValueQuietUninstallString).IsEmpty();
        if (installed) masterFolder = key.ReadText(kValueInstallLocation);
    }
    bool fromMaster = script.installFolder.Equals(kMasterFolderMarker);
    if (!installed || (fromMaster && masterFolder.IsEmpty())) {
        ShowError(LangWith(kLangMasterMissing, script.masterMissingMessage).Text());
        StopRun();
    }
    if (fromMaster) script.installFolder = masterFolder;
}

// The lock is held until the process ends: the handle is never closed.
void TakeSingleInstanceLock(const InstallScript& script) {
    if (!script.ProductFlag(kFlagSingleInstance)) return;
    HANDLE mutex = CreateMutexA(nullptr, FALSE, kMutexName);
    if (!mutex) return;
    DWORD wait = WaitForSingleObject(mutex, 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) return;
    ShowError(Lang(kLangAlreadyRunning).Text());
    StopRun();
}

void FindEarlierInstallation(const InstallScript& script, RunState& state) {
    if (!script.ProductFlag(kFlagCanUninstall)) return;
    RegistryKey key;
    if (ReadUninstallKey(script.uninstallKeyName, kRegAccessReadWrite, key)) {
        state.earlierFolder = key.ReadText(kValueInstallLocation);
        state.installedVersion = key.ReadText(kValueDisplayVersion);
        state.earlierSharedFiles = key.ReadText(kValueSharedFiles);
        state.earlierStartMenuFolder = key.ReadText(kValueProductStartMenu);
    }
    if (state.earlierFolder.IsEmpty() && !script.earlierFolderLocation.IsEmpty())
        state.earlierFolder = RegistryKey::ReadAtPath(script.earlierFolderLocation.Text());
    state.reinstall = !state.earlierFolder.IsEmpty() && DirectoryExists(state.earlierFolder);
}

void ShowIntroductionPages(const InstallScript& script, const RunState& state) {
    if (script.ProductFlag(kFlagGreetingWhenAutomatic) ||
        (!state.automatic && !script.ProductFlag(kFlagNoGreeting))) {
        if (!ThePages().ShowGreeting(Lang(kLangGreeting), Lang(kLangSetupCaption),
                                     script.pageStyles[kStyleGreeting]))
            StopRunCancelled();
    }
    if (state.automatic) return;
    for (int list = 0; list < 2; ++list) {
        bool licence = list == 0;
        const Vector<String>& texts = licence ? script.licenceTexts : script.readmeTexts;
        for (int i = -1; i < texts.Count(); ++i) {
            String text = i < 0 ? Lang(licence ? kLangLicence : kLangReadme)
                                : ReplaceTextPlaceholders(script, texts[i]);
            if (text.IsEmpty()) continue;
            if (ThePages().ShowTextPage(text, licence) == kPageCancelled) StopRunCancelled();
        }
    }
}

void ApplyCloseWindowRules(InstallScript& script) {
    if (script.autoCloseRules.Count() == 0) return;
    CloseProgramWindows(1);
    // Only the rules the uninstaller uses are kept for the uninstall data.
    for (int32_t i = script.autoCloseRules.Count() - 1; i >= 0; --i)
        if ((script.autoCloseRules[i].phases & 2) == 0) script.autoCloseRules.RemoveAt(i);
    ThePages().RefreshBackground();
}

// The uninstall data carries the banner title and the uninstaller's rules.
void HandOverToUninstallRecord(const InstallScript& script) { TheUninstallRecord().TakeScriptSettings(script); }

}  // namespace

void StopRun() { ExitInstaller(1); }

void StopRunCancelled() {
    NoteInstallationOutcome(kInstallationCancelled);
    ExitInstaller(1);
}

bool IsAdministrator() {
    typedef BOOL(WINAPI * IsUserAnAdminFunction)();
    HMODULE shell = LoadLibraryA("shell32.dll");
    IsUserAnAdminFunction isAdmin =
        shell ? reinterpret_cast<IsUserAnAdminFunction>(reinterpret_cast<void*>(GetProcAddress(shell, "IsUserAnAdmin")))
              : nullptr;
    return isAdmin ? isAdmin() != FALSE : true;
}

void RunPreliminaryChecks(InstallScript& script, RunState& state) {
    CheckLanguage(script, state);
    Check64BitProduct(state);
    CheckExcludedSystems(script);
    CheckAdministrator(script);
    CheckMasterProduct(script);
    TakeSingleInstanceLock(script);
    FindEarlierInstallation(script, state);
    ShowIntroductionPages(script, state);
    ApplyCloseWindowRules(script);
    HandOverToUninstallRecord(script);
}
